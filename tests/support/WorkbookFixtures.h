// Workbooks the tests make from the committed ones (tests/platform/sheet/data) and from records
// written here: the cases no spreadsheet program at hand writes on request.
#pragma once

#include "platform/sheet/Biff8Writer.h"
#include "platform/sheet/CompoundDocument.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace workbookfixtures {

inline std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string U16(unsigned v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
inline std::string U32(std::uint32_t v) {
    return U16(v & 0xFFFF) + U16(v >> 16);
}
inline std::string Rec(std::uint16_t type, const std::string& data) {
    return Biff8Writer::Record(type, data);
}
// Row, column and cell format of a cell record.
inline std::string At(unsigned row, unsigned col, unsigned xf = 15) {
    return U16(row) + U16(col) + U16(xf);
}
// A string with a 16-bit count: 8-bit characters, or UTF-16 when wide.
inline std::string Str(const std::string& latin1) {
    return U16(static_cast<unsigned>(latin1.size())) + '\0' + latin1;
}
inline std::string WideStr(const std::u16string& text) {
    std::string out = U16(static_cast<unsigned>(text.size())) + '\x01';
    for (char16_t c : text)
        out += U16(c);
    return out;
}

inline std::string Dbl(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return U32(static_cast<std::uint32_t>(bits)) + U32(static_cast<std::uint32_t>(bits >> 32));
}
// A formula cell (no tokens) whose last value is the eight bytes given.
inline std::string Formula(unsigned row, unsigned col, const std::string& value) {
    return Rec(0x0006, At(row, col) + value + U16(0) + U32(0) + U16(0));
}
inline std::string FormulaOf(char kind, char value) {
    return std::string{kind, 0, value, 0, 0, 0, '\xFF', '\xFF'};
}

// Cells in every record form a worksheet holds, rows 0 to 8, and a chart embedded after them
// whose records are not the sheet's; AllCellRows is what they read as.
inline std::string AllCellRecords() {
    std::string cells;
    cells += Rec(0x0204, At(0, 0) + Str("abc"));                                     // LABEL
    cells += Rec(0x0204, At(0, 1) + WideStr(u"中文"));                               // LABEL, UTF-16
    cells += Rec(0x00D6, At(0, 2) + Str("rich") + U16(1) + U16(0) + U16(0));         // RSTRING, one run
    cells += Rec(0x00BD, U16(1) + U16(0) + U16(15) + U32(1 << 2 | 2) +               // MULRK: 1,
                             U16(15) + U32(static_cast<std::uint32_t>(-5 * 4) | 2) + // -5,
                             U16(15) + U32(123 << 2 | 3) + U16(15) + U32(0x3FE00000) + U16(3)); // 1.23, 0.5
    cells += Rec(0x0203, At(2, 0) + Dbl(0.1));                                                  // NUMBER
    cells += Rec(0x0203, At(2, 1) + Dbl(1e20));
    cells += Rec(0x027E, At(2, 2) + U32(0x40080000));            // RK: 3.0
    cells += Rec(0x0205, At(3, 0) + std::string("\x01\x00", 2)); // BOOLERR
    cells += Rec(0x0205, At(3, 1) + std::string("\x00\x00", 2));
    cells += Rec(0x0205, At(3, 2) + std::string("\x07\x01", 2));
    cells += Formula(4, 0, Dbl(7.5));
    cells += Formula(4, 1, FormulaOf(0, 0));
    cells += Rec(0x04BC, std::string(10, '\0')); // a shared formula between a formula and its text
    cells += Rec(0x0207, WideStr(u"公式"));
    cells += Formula(4, 2, FormulaOf(1, 1));
    cells += Formula(4, 3, FormulaOf(2, 0x2A));
    cells += Formula(4, 4, FormulaOf(3, 0));
    // A formula's text whose characters go on, wide, in a CONTINUE record.
    cells += Formula(5, 0, FormulaOf(0, 0));
    cells += Rec(0x0207, U16(4) + '\0' + "ab");
    cells += Rec(0x003C, "\x01" + U16(u'中') + U16(u'文'));
    cells += Rec(0x00BE, U16(6) + U16(0) + U16(15) + U16(15) + U16(15) + U16(15) + U16(3)); // MULBLANK
    cells += Rec(0x0201, At(7, 1));                                                         // BLANK
    cells += Rec(0x0204, At(8, 0) + Str("end"));
    cells += Rec(0x0809, U16(0x0600) + U16(0x0020) + std::string(12, '\0'));
    cells += Rec(0x0204, At(9, 0) + Str("inside the chart"));
    cells += Rec(0x000A, "");
    return cells;
}
inline std::vector<std::vector<std::string>> AllCellRows() {
    return {{"abc", "中文", "rich"},
            {"1", "-5", "1.23", "0.5"},
            {"0.1", "1e+20", "3"},
            {"TRUE", "FALSE", "#DIV/0!"},
            {"7.5", "公式", "TRUE", "#N/A"},
            {"ab中文"},
            {},
            {},
            {"end"}};
}

// A Workbook stream of a new workbook's globals and one worksheet "S" whose records between its
// BOF and EOF are cells.
inline std::string StreamWithSheet(const std::string& cells) {
    std::string globals = Biff8Writer::NewGlobals();
    globals.resize(globals.size() - 4); // its EOF
    const std::string entryTail = std::string("\x00\x00\x01\x00", 4) + "S";
    const std::size_t start = globals.size() + 4 + 4 + entryTail.size() + 4;
    globals += Rec(0x0085, U32(static_cast<std::uint32_t>(start)) + entryTail) + Rec(0x000A, "");
    const std::string bof = U16(0x0600) + U16(0x0010) + U16(0x0DBB) + U16(0x07CC) + U32(0) + U32(6);
    return globals + Rec(0x0809, bof) + cells + Rec(0x000A, "");
}

// Writes a compound document holding streams (name, bytes) in that order.
inline bool WriteContainer(const std::string& path,
                           const std::vector<std::pair<std::string, std::string>>& streams) {
    CompoundDocument document;
    for (const auto& [name, data] : streams)
        document.root.children.push_back({name, false, {}, data, {}});
    std::FILE* f = std::fopen(path.c_str(), "wb");
    return f && document.Write(f, path);
}

// The committed workbook at from, written to path with a stale "Book" stream (the Excel 5.0
// stream of stale) listed before its "Workbook".
inline bool WithStaleBook(const std::string& from, const std::string& stale, const std::string& path) {
    CompoundDocument document, old;
    if (!document.Read(from) || !old.Read(stale) || !old.Stream("Book") || !document.Stream("Workbook"))
        return false;
    document.root.children.insert(document.root.children.begin(), *old.Stream("Book"));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    return f && document.Write(f, path);
}

// The committed workbook at from, written to path as a password-protected file marks itself: a
// FILEPASS record (RC4, as Excel 97 writes it) right after the globals' BOF, the sheet entries
// moved by its length. The records after it stay in the clear; a reader stops at the marker.
inline bool WithPasswordMarker(const std::string& from, const std::string& path) {
    CompoundDocument document;
    if (!document.Read(from) || !document.Stream("Workbook"))
        return false;
    std::string& s = document.Stream("Workbook")->data;
    const std::string filePass = Rec(0x002F, U16(1) + U16(1) + U16(1) + std::string(48, '\x5A'));
    for (std::size_t pos = 0; pos + 4 <= s.size();) {
        const unsigned type = static_cast<unsigned char>(s[pos]) | static_cast<unsigned char>(s[pos + 1])
                                                                       << 8;
        const unsigned length =
            static_cast<unsigned char>(s[pos + 2]) | static_cast<unsigned char>(s[pos + 3]) << 8;
        if (type == 0x0085) {
            std::uint32_t at = 0;
            for (int i = 3; i >= 0; --i)
                at = at << 8 | static_cast<unsigned char>(s[pos + 4 + static_cast<std::size_t>(i)]);
            s.replace(pos + 4, 4, U32(at + static_cast<std::uint32_t>(filePass.size())));
        }
        if (type == 0x000A)
            break;
        pos += 4 + length;
    }
    const std::size_t afterBof =
        4 + (static_cast<unsigned char>(s[2]) | static_cast<unsigned char>(s[3]) << 8);
    s.insert(afterBof, filePass);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    return f && document.Write(f, path);
}

} // namespace workbookfixtures
