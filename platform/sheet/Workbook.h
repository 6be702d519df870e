// An .xls workbook (BIFF8) held in memory as sheets of text cells.
//
// Load reads the container once and takes its workbook stream apart record by record; the
// cells of the sheets asked for are read from those records (numbers, dates, booleans, errors
// and the last computed values of formulas become text, see Biff8Book::Cells), and the other
// sheets are listed by name only. The stream that is read is the stream that is written again:
// "Workbook", or "Book" in a file that holds no "Workbook"; a stale "Book" beside a "Workbook" is
// kept as it is and never read. Save writes only the sheets that changed, and the new ones, as
// text cells: every other sheet keeps its records byte for byte (formulas, numbers, formats,
// merged cells, comments, charts, records this layer does not know), the workbook keeps its
// fonts, formats, styles, names and its other streams. A file that cannot be read (a password,
// an older Excel format, a damaged container or damaged records, not a workbook at all) is
// refused by Load, and one whose records cannot all be placed again by Save, each with a text
// naming the file and the reason. Save writes a new file beside the old one and renames it
// over, so a failed save leaves the file as it was; a file that Load refused is never replaced.
#pragma once

#include "platform/sheet/WorkbookSheet.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Workbook {
public:
    // What one sheet of the file form can hold.
    static constexpr int kMaxColumns = 256;
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxCellChars = 255;
    static constexpr int kMaxNameChars = 31;

    Workbook();
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Reads path into sheets, with the cells of every sheet. A missing or empty file gives a
    // workbook without sheets. false, with error naming the file and the reason, when it exists
    // but cannot be read.
    bool Load(const std::string& path);
    // The same, with the cells only of the sheets named in cellsOf (without regard to ASCII
    // letter case). The other sheets come without rows; Save keeps them as they are unless rows
    // are given to them, which then replace their cells.
    bool Load(const std::string& path, const std::vector<std::string>& cellsOf);
    // Writes to path the sheets that differ from what Load read and the sheets added after them (a
    // new workbook without sheets gets one empty sheet "Sheet1"); a loaded workbook in which
    // nothing changed is not written. The loaded sheets stay first, in their order. false with
    // error naming the file when a written sheet breaks a limit (names: 1 to 31 characters, none
    // of []:*?/\ and unique without regard to letter case; rows, columns and characters as
    // above), when the workbook cannot be kept as described above (a sheet whose cells were not
    // read cannot be renamed), when the last Load failed, or when writing failed.
    bool Save(const std::string& path);

    // The sheet named name without regard to ASCII letter case, as spreadsheet programs match
    // sheet names; nullptr when there is none.
    WorkbookSheet* Find(std::string_view name);
    const std::string& error() const { return error_; }

    std::vector<WorkbookSheet> sheets;

private:
    struct Source;
    bool Read(const std::string& path, const std::vector<std::string>* cellsOf);
    bool Check(const std::vector<const WorkbookSheet*>& written, const std::string& path,
               std::string& error) const;

    bool loaded_ = true;
    std::unique_ptr<Source> source_;
    std::string error_;
};
