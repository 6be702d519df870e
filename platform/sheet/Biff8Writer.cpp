/*
 * Builds the pieces of a BIFF8 workbook stream as byte strings: the globals of a new workbook, the
 * data of shared string records and the substream of a worksheet. Each record is first gathered in
 * a Bytes buffer, little-endian, and then appended with its type and length in front. Cell text
 * does not go into the worksheet itself; a cell carries a string number obtained from the caller's
 * index function, while AppendStrings lays out the texts those numbers refer to. No state is kept
 * between calls.
 */
#include "platform/sheet/Biff8Writer.h"

#include <algorithm>
#include <cstdint>

namespace {

// Record types written.
constexpr std::uint16_t kBof = 0x0809, kEof = 0x000A, kCodePage = 0x0042, kWindow1 = 0x003D, kFont = 0x0031,
                        kXf = 0x00E0, kStyle = 0x0293, kDimension = 0x0200, kLabelSst = 0x00FD,
                        kWindow2 = 0x023E;
constexpr std::size_t kMaxRecordData = Biff8Writer::kMaxRecordData;
constexpr std::uint16_t kCellXf = Biff8Writer::kNewCellXf;

class Bytes {
public:
    void u8(unsigned v) { s.push_back(static_cast<char>(v & 0xFF)); }
    // Low byte first, whatever the byte order of the machine: 0x0809 is stored as 09 08. u8 masks
    // its argument, so the higher bits need no clearing here.
    void u16(unsigned v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void utf16(std::u16string_view text) {
        for (char16_t c : text)
            u16(c);
    }
    std::size_t size() const { return s.size(); }
    std::string s;
};

// The members call this as ::Record, because inside them the bare name finds Biff8Writer::Record,
// which returns the bytes instead of appending them.
void Record(Bytes& out, std::uint16_t type, const Bytes& data) {
    out.s += Biff8Writer::Record(type, data.s);
}

Bytes Bof(unsigned kind) {
    Bytes b;
    b.u16(0x0600); // BIFF8
    b.u16(kind);   // 0x0005 workbook globals, 0x0010 worksheet
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(0x00000006);
    return b;
}

// A font name as a short string of UTF-16 characters.
void ShortString(Bytes& b, std::u16string_view text) {
    // The count is a single byte of UTF-16 units, so a text may have at most 255. The 0x01 after
    // it marks two-byte characters: "Arial" becomes 05 01 and ten bytes.
    b.u8(static_cast<unsigned>(text.size()));
    b.u8(0x01);
    b.utf16(text);
}

} // namespace

// The length field has 16 bits and data is not split here, so the caller passes a piece that
// already fits one record.
std::string Biff8Writer::Record(std::uint16_t type, std::string_view data) {
    Bytes out;
    out.u16(type);
    out.u16(static_cast<unsigned>(data.size()));
    out.s += data;
    return out.s;
}

std::string Biff8Writer::NewGlobals() {
    Bytes out;
    ::Record(out, kBof, Bof(0x0005));
    Bytes cp;
    cp.u16(1200); // UTF-16
    ::Record(out, kCodePage, cp);
    Bytes w;
    for (unsigned v : {0u, 0u, 0x3A5Cu, 0x23BEu, 0x0038u, 0u, 0u, 1u, 0x0258u})
        w.u16(v);
    ::Record(out, kWindow1, w);
    // Font 4 is never stored; four fonts make every index an XF may use valid.
    for (int i = 0; i < 4; ++i) {
        Bytes f;
        for (unsigned v : {200u, 0u, 0x7FFFu, 400u, 0u})
            f.u16(v);
        f.u32(0); // underline, family, character set, reserved
        ShortString(f, u"Arial");
        ::Record(out, kFont, f);
    }
    // Fifteen style formats and the one cell format every cell uses.
    for (int i = 0; i <= kCellXf; ++i) {
        Bytes x;
        x.u16(0);                             // font
        x.u16(0);                             // number format: General
        // 0xFFF5 sets the locked and style bits and has no parent (0xFFF); 0x0001 is a locked cell
        // format whose parent is style format 0.
        x.u16(i < kCellXf ? 0xFFF5 : 0x0001); // style or cell format, locked
        x.u8(0x20);                           // bottom aligned
        x.u8(0);
        x.u8(0);
        x.u8(i < kCellXf ? 0xF4 : 0);
        x.u32(0);
        x.u32(0);
        x.u16(0x20C0); // default pattern colours
        ::Record(out, kXf, x);
    }
    Bytes st;
    st.u16(0x8000); // built-in style "Normal" on format 0
    st.u8(0);
    st.u8(0xFF);
    ::Record(out, kStyle, st);
    ::Record(out, kEof, Bytes());
    return out.s;
}

// Continues in the last record given, or starts one when there is none. Only record data is
// produced, without type and length. For each string, at receives the record and the offset where
// its header begins.
void Biff8Writer::AppendStrings(std::vector<std::string>& records, const std::vector<std::u16string>& strings,
                                std::vector<std::pair<std::size_t, std::size_t>>& at) {
    if (records.empty())
        records.emplace_back();
    auto u8 = [&](unsigned v) { records.back().push_back(static_cast<char>(v & 0xFF)); };
    for (const auto& text : strings) {
        // The three header bytes must stay in one record, and a non-empty string also needs room
        // for its first character there.
        if (records.back().size() + 3 + (text.empty() ? 0 : 2) > kMaxRecordData)
            records.emplace_back();
        at.emplace_back(records.size() - 1, records.back().size());
        u8(static_cast<unsigned>(text.size()));
        u8(static_cast<unsigned>(text.size()) >> 8);
        u8(0x01);
        std::size_t i = 0;
        while (i < text.size()) {
            // Halving rounds down, so an odd free byte stays unused and no character is cut in
            // two. With 7 bytes free, a string of five characters writes its header and two
            // characters here and the other three in the next record.
            std::size_t n = std::min((kMaxRecordData - records.back().size()) / 2, text.size() - i);
            // Keep a surrogate pair together.
            if (n < text.size() - i && n > 0 && text[i + n - 1] >= 0xD800 && text[i + n - 1] <= 0xDBFF)
                --n;
            // The record is full, or only the first half of a surrogate pair would fit. The
            // continuation must open with the flag byte again, as a reader takes the character
            // width anew there; the count is not repeated.
            if (n == 0) {
                records.emplace_back();
                u8(0x01);
                continue;
            }
            for (char16_t c : std::u16string_view(text).substr(i, n)) {
                u8(c);
                u8(static_cast<unsigned>(c) >> 8);
            }
            i += n;
        }
    }
}

// Cells are written row by row, and index is called once for each non-empty cell in that order.
// Empty cells get no record but still count towards the sheet's dimensions.
std::string Biff8Writer::Worksheet(const WorkbookSheet& sheet, bool selected, std::uint16_t cellXf,
                                   const std::function<std::uint32_t(const std::string&)>& index) {
    Bytes out;
    ::Record(out, kBof, Bof(0x0010));
    std::size_t columns = 0;
    for (const auto& row : sheet.rows)
        columns = std::max(columns, row.size());
    Bytes d;
    d.u32(0);
    // The upper bounds are one past the last row and column, so the counts go in unchanged; a
    // sheet without rows gives 0 and 0.
    d.u32(static_cast<std::uint32_t>(sheet.rows.size()));
    d.u16(0);
    d.u16(static_cast<unsigned>(columns));
    d.u16(0);
    ::Record(out, kDimension, d);
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
            const auto& text = sheet.rows[r][c];
            if (text.empty())
                continue;
            Bytes cell;
            cell.u16(static_cast<unsigned>(r));
            cell.u16(static_cast<unsigned>(c));
            cell.u16(cellXf);
            cell.u32(index(text));
            ::Record(out, kLabelSst, cell);
        }
    }
    Bytes w;
    w.u16(selected ? 0x06B6 : 0x00B6); // grid lines, headers, zeros, outline; selected and shown
    w.u16(0);
    w.u16(0);
    w.u32(0x40);
    w.u16(0);
    w.u16(0);
    w.u32(0);
    ::Record(out, kWindow2, w);
    ::Record(out, kEof, Bytes());
    return out.s;
}

std::u16string Biff8Writer::ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else {
            const std::size_t need = b >= 0xF0 && b <= 0xF4  ? 4
                                     : b >= 0xE0             ? 3
                                     : b >= 0xC2 && b < 0xE0 ? 2
                                                             : 0;
            std::uint32_t v = need == 4 ? b & 0x07 : need == 3 ? b & 0x0F : b & 0x1F;
            std::size_t k = 1;
            // Stops at the end of the text or at a byte that is not a continuation byte; k then
            // falls short of need and the sequence is rejected.
            for (; need && k < need && i + k < text.size(); ++k) {
                const auto n = static_cast<unsigned char>(text[i + k]);
                if ((n & 0xC0) != 0x80)
                    break;
                v = (v << 6) | (n & 0x3F);
            }
            // Overlong forms, encoded surrogates and values above 0x10FFFF are refused. On refusal
            // cp stays U+FFFD and len 1, so decoding resumes at the very next byte: a text ending
            // in E2 82 gives two U+FFFD.
            const bool valid = need && k == need &&
                               !(need == 3 && (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF))) &&
                               !(need == 4 && (v < 0x10000 || v > 0x10FFFF));
            if (valid) {
                cp = v;
                len = need;
            }
        }
        // U+1F600 leaves 0xF600 after the subtraction: the upper ten bits give 0xD83D, the lower
        // ten 0xDE00.
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

// Counts code points by skipping the low half of each surrogate pair: "a" followed by U+1F600 is
// three UTF-16 units but counts as 2. A replacement character counts as one.
int Biff8Writer::CharCount(std::string_view text) {
    int n = 0;
    for (char16_t c : ToUtf16(text))
        n += c < 0xDC00 || c > 0xDFFF;
    return n;
}
