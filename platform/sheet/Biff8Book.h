// The Workbook stream of a BIFF8 file taken apart so that it can be written again with some
// sheets replaced or added and everything else kept: the records of the workbook globals, one
// substream (BOF to EOF) per sheet entry and the shared string table.
//
// Compose copies the globals record for record, changing only what the new sheets require: the
// sheet entries (positions, new entries), the shared strings (existing strings keep their
// numbers and records, new ones are appended), the string index (EXTSST, rebuilt), the count of
// the workbook's own sheets in its SUPBOOK and the sheet ids (TABID). A kept sheet's substream
// is copied byte for byte; only the stream positions in its row index (INDEX) move with it.
//
// Cells reads the cell values of one sheet from its records, as text, so that a caller reads
// only the sheets it needs from the same records it writes back.
#pragma once

#include "platform/sheet/WorkbookSheet.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Biff8Book {
public:
    struct Sheet {
        std::string name;       // UTF-8
        std::uint8_t state = 0; // 0 visible, 1 hidden, 2 very hidden
        std::uint8_t type = 0;  // 0 worksheet; others are charts, macro sheets, modules
        std::size_t start = 0, end = 0;
        std::vector<std::size_t> indexRecords; // INDEX records, from start
        std::string entry;                     // the data of its BOUNDSHEET record
    };
    // One sheet of the stream Compose writes: a sheet of this book kept as it is (written null),
    // a sheet of this book replaced by cells (both set), or a new sheet (source -1).
    struct Out {
        int source = -1;
        const WorkbookSheet* written = nullptr;
    };

    // Why Parse failed.
    enum class Fault { None, NotBiff8, Protected, Damaged };

    // The globals of a new workbook, without sheets.
    Biff8Book();
    // Takes the stream apart. false with why and fault when it is not a BIFF8 workbook whose
    // records can be read (the book then holds nothing). A stream that can be read but whose
    // records cannot all be placed again (records outside its sheets) is taken apart; Compose
    // then refuses with that reason.
    bool Parse(std::string stream, std::string& why);
    Fault fault() const { return fault_; }
    const std::vector<Sheet>& sheets() const { return sheets_; }
    // The cells of sheets()[sheet] as text, row by row, each row without its trailing empty
    // cells and the sheet without its trailing empty rows: shared strings, texts, numbers by
    // their cell format (CellText), booleans as TRUE or FALSE, errors as the workbook shows them
    // (#DIV/0!) and the last computed value of a formula. Records of a chart embedded in the
    // sheet are not its cells; a sheet that is not a worksheet (charts, macros) has none. false
    // with why when a cell record cannot be read.
    bool Cells(std::size_t sheet, std::vector<std::vector<std::string>>& rows, std::string& why) const;
    // The stream with the sheets of out in that order. false with why when the change cannot be
    // made without losing something (a sheet of this book left out, a chart replaced by cells).
    bool Compose(const std::vector<Out>& out, std::string& stream, std::string& why) const;

private:
    struct Rec {
        std::uint16_t type;
        std::string data;
    };
    struct SharedString {
        std::u16string text; // empty for a string with formatting runs or phonetic data
        bool plain = true;
        std::size_t record = 0, offset = 0; // SST record (0) or CONTINUE (1...), offset in its data
    };
    bool ParseSharedStrings(std::string& why);
    std::string NumberText(double value, unsigned xf) const;

    std::string stream_;
    std::vector<Rec> globals_;
    std::vector<Sheet> sheets_;
    std::size_t sst_ = 0, sstEnd_ = 0; // records of the string table in globals_; equal when none
    std::vector<SharedString> strings_;
    std::uint16_t cellXf_ = 0;
    bool hasCellXf_ = false;
    std::uint16_t activeSheet_ = 0;
    Fault fault_ = Fault::None;
    std::string keepError_;                   // why Compose refuses a stream that was read
    std::vector<std::uint16_t> xfFormats_;    // number format of each cell format
    std::map<unsigned, std::string> formats_; // format codes of the FORMAT records
    bool date1904_ = false;
};
