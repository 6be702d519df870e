// An .xls workbook (BIFF8) held in memory as sheets of text cells.
//
// Load reads any workbook FreeXL understands, ours and other programs'; number and date cells
// become text. It also keeps the file as it is. Save writes only the sheets that changed, and the
// new ones, as text cells: every other sheet keeps its records byte for byte (formulas, numbers,
// formats, merged cells, comments, records this layer does not know), the workbook keeps its
// fonts, formats, styles, names and its other streams. A workbook whose records cannot be kept
// that way (an older file form, a password, records outside its sheets) is refused with a text
// naming the file. Save writes a new file beside the old one and renames it over, so a failed
// save leaves the file as it was. A file that exists but cannot be read as a workbook is never
// replaced: Load fails and the workbook stays unloaded, so that Save refuses too.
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

    // Reads path into sheets. A missing or empty file gives a workbook without sheets. false, with
    // error naming the file, when it exists but is not a workbook that can be read.
    bool Load(const std::string& path);
    // Writes to path the sheets that differ from what Load read and the sheets added after them (a
    // new workbook without sheets gets one empty sheet "Sheet1"); a loaded workbook in which
    // nothing changed is not written. The loaded sheets stay first, in their order. false with
    // error when a written sheet breaks a limit (names: 1 to 31 characters, none of []:*?/\ and
    // unique without regard to letter case), when the workbook cannot be kept as described above,
    // when the last Load failed, or when writing failed.
    bool Save(const std::string& path);

    // The sheet named name without regard to ASCII letter case, as spreadsheet programs match
    // sheet names; nullptr when there is none.
    WorkbookSheet* Find(std::string_view name);
    const std::string& error() const { return error_; }

    std::vector<WorkbookSheet> sheets;

private:
    struct Source;
    bool Check(const std::vector<const WorkbookSheet*>& written, std::string& error) const;

    bool loaded_ = true;
    std::unique_ptr<Source> source_;
    std::string error_;
};
