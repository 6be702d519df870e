/*
 * Reads an Excel BIFF8 workbook stream, gives the cells of a sheet as text, and composes a new
 * stream from existing and newly written sheets. Parse cuts the global records apart, finds where
 * each sheet starts and ends and decodes the shared strings; Cells and Compose work on that state
 * without changing it. Compose copies the global records in order, rebuilds those that depend on
 * sheets or strings, and patches in stream positions once they are known. Content that could not
 * be placed again is noted in keepError_, which stops Compose but not Cells.
 */
#include "platform/sheet/Biff8Book.h"

#include "platform/sheet/Biff8Writer.h"
#include "platform/sheet/CellText.h"

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

namespace {

constexpr std::uint16_t kBof = 0x0809, kEof = 0x000A, kBoundSheet = 0x0085, kSst = 0x00FC, kContinue = 0x003C,
                        kExtSst = 0x00FF, kSupBook = 0x01AE, kTabId = 0x013D, kFilePass = 0x002F,
                        kXf = 0x00E0, kWindow1 = 0x003D, kIndex = 0x020B, kLabelSst = 0x00FD,
                        kFormat = 0x041E, kDateMode = 0x0022;
// Cell records.
constexpr std::uint16_t kLabel = 0x0204, kRString = 0x00D6, kNumber = 0x0203, kRk = 0x027E, kMulRk = 0x00BD,
                        kBoolErr = 0x0205, kFormula = 0x0006, kString = 0x0207;

// These helpers take the format's little-endian numbers byte by byte and check no bounds, so
// callers compare with the record or stream length first.
unsigned U8(const std::string& s, std::size_t at) {
    return static_cast<unsigned char>(s[at]);
}
unsigned U16(const std::string& s, std::size_t at) {
    return U8(s, at) | (U8(s, at + 1) << 8);
}
std::uint32_t U32(const std::string& s, std::size_t at) {
    return U16(s, at) | (static_cast<std::uint32_t>(U16(s, at + 2)) << 16);
}
void Put16(std::string& s, std::size_t at, unsigned v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
    Put16(s, at, v & 0xFFFF);
    Put16(s, at + 2, v >> 16);
}

// A lone surrogate makes the text unreadable: empty then.
std::string ToUtf8(std::u16string_view text) {
    gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text.data()),
                                  static_cast<glong>(text.size()), nullptr, nullptr, nullptr);
    std::string out = utf8 ? utf8 : "";
    g_free(utf8);
    return out;
}

// Walks the records of the substream whose BOF stands at pos, nested substreams included, up to
// the EOF that closes it; each gets (type, position, length, depth inside the substream). end is
// set after that EOF. false when a record runs past the stream or the end never comes.
template <typename Each> bool Walk(const std::string& s, std::size_t pos, std::size_t& end, Each&& each) {
    // A substream has to open with a BOF; without this test a wrong sheet position would be walked
    // as if it held records.
    if (pos + 4 > s.size() || U16(s, pos) != kBof)
        return false;
    int depth = 0;
    while (pos + 4 <= s.size()) {
        const unsigned type = U16(s, pos), length = U16(s, pos + 2);
        if (pos + 4 + length > s.size())
            return false;
        // Called before the depth changes: the opening BOF has depth 0, the substream's own
        // records and its closing EOF have depth 1, and the records inside an embedded chart have
        // depth 2.
        each(type, pos, length, depth);
        if (type == kBof)
            ++depth;
        else if (type == kEof && --depth == 0) {
            end = pos + 4 + length;
            return true;
        }
        pos += 4 + length;
    }
    return false;
}

// A sheet name entry: count of characters, option byte, characters of one or two bytes.
bool EntryName(const std::string& data, std::string& name) {
    if (data.size() < 8)
        return false;
    // Bytes 0 to 3 hold the sheet's stream position, 4 its state, 5 its type and 6 the count;
    // characters start at 8. A count of 5 needs 13 bytes with one-byte characters and 18 with
    // two-byte ones.
    const std::size_t count = U8(data, 6);
    const bool wide = U8(data, 7) & 0x01;
    if (data.size() < 8 + count * (wide ? 2 : 1))
        return false;
    std::u16string text;
    for (std::size_t i = 0; i < count; ++i)
        text.push_back(static_cast<char16_t>(wide ? U16(data, 8 + 2 * i) : U8(data, 8 + i)));
    name = ToUtf8(text);
    return true;
}

// Makes the data of a sheet entry, always with two-byte characters. The first four bytes stay zero
// until Compose knows where the sheet starts and patches them.
std::string NewEntry(std::uint8_t state, std::uint8_t type, const std::string& name) {
    const std::u16string text = Biff8Writer::ToUtf16(name);
    std::string data(8, '\0');
    data[4] = static_cast<char>(state);
    data[5] = static_cast<char>(type);
    data[6] = static_cast<char>(text.size());
    data[7] = 0x01;
    for (char16_t c : text) {
        data += static_cast<char>(c & 0xFF);
        data += static_cast<char>(c >> 8);
    }
    return data;
}

} // namespace

Biff8Book::Biff8Book() {
    std::string why;
    Parse(Biff8Writer::NewGlobals(), why);
}

bool Biff8Book::Parse(std::string stream, std::string& why) {
    stream_ = std::move(stream);
    globals_.clear();
    sheets_.clear();
    strings_.clear();
    sst_ = sstEnd_ = 0;
    hasCellXf_ = false;
    activeSheet_ = 0;
    fault_ = Fault::None;
    keepError_.clear();
    xfFormats_.clear();
    formats_.clear();
    date1904_ = false;
    // Leaves no half-read book behind: after a failure there are no sheets to read, and why and
    // fault_ tell the cause.
    auto fail = [&](std::string text, Fault fault = Fault::Damaged) {
        why = std::move(text);
        fault_ = fault;
        globals_.clear();
        sheets_.clear();
        strings_.clear();
        sst_ = sstEnd_ = 0;
        return false;
    };

    const std::string& s = stream_;
    // The BOF must carry version 0x0600 and substream type 0x0005, the workbook globals. Twelve
    // bytes are the least that hold the fields read here and the header of an EOF.
    if (s.size() < 12 || U16(s, 0) != kBof || U16(s, 2) < 4 || U16(s, 4) != 0x0600 || U16(s, 6) != 0x0005)
        return fail("it is not an Excel 97-2003 (BIFF8) workbook", Fault::NotBiff8);
    std::size_t globalsEnd = 0;
    if (!Walk(s, 0, globalsEnd, [&](unsigned type, std::size_t pos, unsigned length, int) {
            globals_.push_back({static_cast<std::uint16_t>(type), s.substr(pos + 4, length)});
        }))
        return fail("its workbook records are cut short");

    std::size_t xfs = 0;
    for (std::size_t k = 0; k < globals_.size(); ++k) {
        const Rec& rec = globals_[k];
        switch (rec.type) {
        case kFilePass:
            return fail("it is protected by a password", Fault::Protected);
        case kBoundSheet: {
            Sheet sheet;
            if (!EntryName(rec.data, sheet.name))
                return fail("a sheet entry cannot be read");
            sheet.start = U32(rec.data, 0);
            sheet.state = static_cast<std::uint8_t>(U8(rec.data, 4));
            sheet.type = static_cast<std::uint8_t>(U8(rec.data, 5));
            sheet.entry = rec.data;
            sheets_.push_back(std::move(sheet));
            break;
        }
        case kXf:
            // The first format record without the style bit (0x0004) is a cell format, and Compose
            // gives its number to new cells. Numbers count style records as well, so xfs advances
            // for every one.
            if (!hasCellXf_ && rec.data.size() >= 6 && !(U16(rec.data, 4) & 0x0004)) {
                cellXf_ = static_cast<std::uint16_t>(xfs);
                hasCellXf_ = true;
            }
            ++xfs;
            // Even a too short record gets an entry, so that the index stays equal to the format
            // number the cells use.
            xfFormats_.push_back(rec.data.size() >= 4 ? static_cast<std::uint16_t>(U16(rec.data, 2)) : 0);
            break;
        case kFormat:
            // Number, then the code as a string with a 16-bit count; an unreadable one is left out.
            if (rec.data.size() >= 5) {
                const std::size_t count = U16(rec.data, 2);
                const bool wide = U8(rec.data, 4) & 0x01;
                if (rec.data.size() >= 5 + count * (wide ? 2 : 1)) {
                    std::u16string code;
                    for (std::size_t i = 0; i < count; ++i)
                        code.push_back(
                            static_cast<char16_t>(wide ? U16(rec.data, 5 + 2 * i) : U8(rec.data, 5 + i)));
                    formats_[U16(rec.data, 0)] = ToUtf8(code);
                }
            }
            break;
        case kDateMode:
            date1904_ = rec.data.size() >= 2 && U16(rec.data, 0) == 1;
            break;
        case kWindow1:
            if (rec.data.size() >= 12)
                activeSheet_ = static_cast<std::uint16_t>(U16(rec.data, 10));
            break;
        case kSst:
            // sst_ and sstEnd_ bound the table and its CONTINUE records as a half-open range;
            // equal values mean there is none yet.
            if (sst_ != sstEnd_)
                return fail("it holds two shared string tables");
            sst_ = k;
            sstEnd_ = k + 1;
            while (sstEnd_ < globals_.size() && globals_[sstEnd_].type == kContinue)
                ++sstEnd_;
            break;
        default:
            break;
        }
    }

    // Every byte after the globals belongs to one sheet, or is padding of zero bytes; otherwise
    // the sheets can still be read, but not placed again without losing something.
    std::vector<std::pair<std::size_t, std::size_t>> spans{{0, globalsEnd}};
    // A sheet has to begin after the globals. Positions of row index records are kept relative to
    // the sheet, since Compose may move it, and depth 1 leaves out those of embedded substreams.
    for (auto& sheet : sheets_) {
        if (sheet.start < globalsEnd ||
            !Walk(s, sheet.start, sheet.end, [&](unsigned type, std::size_t pos, unsigned, int depth) {
                if (type == kIndex && depth == 1)
                    sheet.indexRecords.push_back(pos - sheet.start);
            }))
            return fail("the records of sheet " + sheet.name + " cannot be found whole");
        spans.emplace_back(sheet.start, sheet.end);
    }
    // Sorted by start, the spans must follow one another without overlap. With globals at 0-900
    // and sheets at 900-1500 and 1400-2000, the last starts below covered = 1500, so two sheets
    // share records. A gap is accepted only if all its bytes are zero.
    std::sort(spans.begin(), spans.end());
    std::size_t covered = 0;
    for (const auto& [from, to] : spans) {
        if (from < covered) {
            keepError_ = "two sheets share records";
            break;
        }
        if (std::any_of(s.begin() + static_cast<std::ptrdiff_t>(covered),
                        s.begin() + static_cast<std::ptrdiff_t>(from), [](char c) { return c != 0; })) {
            keepError_ = "it holds records outside its sheets";
            break;
        }
        covered = to;
    }
    if (keepError_.empty() &&
        std::any_of(s.begin() + static_cast<std::ptrdiff_t>(covered), s.end(), [](char c) { return c != 0; }))
        keepError_ = "it holds records outside its sheets";
    return ParseSharedStrings(why) || fail(why);
}

// The strings of the SST record and its CONTINUE records. A string's characters may go on in the
// next record, which then starts with a new option byte; formatting runs and phonetic data go on
// without one.
bool Biff8Book::ParseSharedStrings(std::string& why) {
    if (sst_ == sstEnd_)
        return true;
    why = "its shared string table cannot be read";
    auto block = [&](std::size_t r) -> const std::string& { return globals_[sst_ + r].data; };
    const std::size_t blocks = sstEnd_ - sst_;
    if (block(0).size() < 8)
        return false;
    // The first record begins with two 32-bit counts. Only the second, the number of distinct
    // strings, drives the loop; the strings start at byte 8.
    const std::uint32_t unique = U32(block(0), 4);
    std::size_t r = 0, pos = 8;
    auto nextBlock = [&] {
        if (++r == blocks)
            return false;
        pos = 0;
        return true;
    };
    for (std::uint32_t i = 0; i < unique; ++i) {
        // A string may begin exactly at the start of a CONTINUE record, and then no extra option
        // byte stands before it.
        if (pos == block(r).size() && !nextBlock())
            return false;
        SharedString str;
        str.record = r;
        str.offset = pos;
        if (pos + 3 > block(r).size())
            return false;
        std::size_t count = U16(block(r), pos);
        // Bit 0x01 marks two-byte characters, 0x04 phonetic data and 0x08 formatting runs. Any
        // other bit could mean a layout not handled here, so the table is refused.
        const unsigned flags = U8(block(r), pos + 2);
        if (flags & ~0x0Du)
            return false;
        pos += 3;
        // The sizes stand before the characters but their data after them, so the bytes are added
        // up here and passed over at the end of the string: 3 runs and 10 phonetic bytes make 4 *
        // 3 + 10 = 22.
        std::size_t skip = 0;
        if (flags & 0x08) {
            if (pos + 2 > block(r).size())
                return false;
            skip += 4 * static_cast<std::size_t>(U16(block(r), pos));
            pos += 2;
        }
        if (flags & 0x04) {
            if (pos + 4 > block(r).size())
                return false;
            skip += U32(block(r), pos);
            pos += 4;
        }
        // Compose reuses only plain strings for new cells; otherwise a new cell would take over
        // the formatting or phonetic data of an old one.
        str.plain = !(flags & 0x0C);
        bool wide = flags & 0x01;
        while (count > 0) {
            if (pos == block(r).size()) {
                if (!nextBlock() || block(r).empty())
                    return false;
                // The width can change at a record border: a text may begin with one-byte
                // characters and go on with two-byte ones.
                wide = U8(block(r), 0) & 0x01;
                pos = 1;
            }
            const std::size_t n = std::min(count, (block(r).size() - pos) / (wide ? 2 : 1));
            // Nothing fits when a single byte is left for a two-byte character; characters are not
            // split between records, so this is damage.
            if (n == 0)
                return false;
            for (std::size_t c = 0; c < n; ++c)
                str.text.push_back(
                    static_cast<char16_t>(wide ? U16(block(r), pos + 2 * c) : U8(block(r), pos + c)));
            pos += n * (wide ? 2 : 1);
            count -= n;
        }
        while (skip > 0) {
            if (pos == block(r).size() && !nextBlock())
                return false;
            const std::size_t n = std::min(skip, block(r).size() - pos);
            pos += n;
            skip -= n;
        }
        strings_.push_back(std::move(str));
    }
    // The strings have to use up the records exactly. Bytes left over mean that count and data
    // disagree, and strings added by Compose would then follow unknown data.
    if (r + 1 != blocks || pos != block(r).size())
        return false;
    why.clear();
    return true;
}

namespace {

// An error value as the workbook shows it.
const char* ErrorText(unsigned code) {
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    default:
        return "#N/A";
    }
}

double Double(const std::string& s, std::size_t at) {
    const std::uint64_t bits = U32(s, at) | (static_cast<std::uint64_t>(U32(s, at + 4)) << 32);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The number of an RK value: 30 bits of an integer or the high bits of a double, maybe
// divided by 100.
double RkNumber(std::uint32_t rk) {
    double v;
    // Bit 0x02 chooses the integer, and the signed shift keeps negative values negative; bit 0x01
    // divides by 100. 4939 is 1234 * 4 + 3, so it gives 1234 and then 12.34. With neither bit,
    // 0x3FF00000 becomes the upper half of a double and gives 1.
    if (rk & 0x02) {
        v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return rk & 0x01 ? v / 100 : v;
}

// A string of a cell record: count of characters (16 bits), option byte, the run and phonetic
// sizes the options announce, then the characters, which may go on in CONTINUE records with a
// new option byte each. at is where the count stands, in the record whose data spans
// [at, dataEnd) of the stream. false when the characters run past the records.
bool CellString(const std::string& s, std::size_t at, std::size_t dataEnd, std::string& text) {
    if (at + 3 > dataEnd)
        return false;
    std::size_t count = U16(s, at);
    const unsigned flags = U8(s, at + 2);
    // The announced sizes take 2 bytes for runs and 4 for phonetic data. The data they describe
    // follows the characters and is not read.
    std::size_t pos = at + 3 + (flags & 0x08 ? 2 : 0) + (flags & 0x04 ? 4 : 0);
    if (pos > dataEnd)
        return false;
    bool wide = flags & 0x01;
    std::u16string chars;
    while (count > 0) {
        if (pos == dataEnd) {
            if (dataEnd + 5 > s.size() || U16(s, dataEnd) != kContinue || U16(s, dataEnd + 2) == 0)
                return false;
            pos = dataEnd + 4;
            dataEnd = pos + U16(s, dataEnd + 2);
            if (dataEnd > s.size())
                return false;
            wide = U8(s, pos) & 0x01;
            ++pos;
        }
        const std::size_t n = std::min(count, (dataEnd - pos) / (wide ? 2 : 1));
        if (n == 0)
            return false;
        for (std::size_t c = 0; c < n; ++c)
            chars.push_back(static_cast<char16_t>(wide ? U16(s, pos + 2 * c) : U8(s, pos + c)));
        pos += n * (wide ? 2 : 1);
        count -= n;
    }
    text = ToUtf8(chars);
    return true;
}

} // namespace

std::string Biff8Book::NumberText(double value, unsigned xf) const {
    // A cell names a format record, and that names a number format. A cell whose record does not
    // exist gets format 0. hasCode tells CellText whether the workbook defines a code for the
    // number.
    const unsigned id = xf < xfFormats_.size() ? xfFormats_[xf] : 0;
    const auto code = formats_.find(id);
    const bool hasCode = code != formats_.end();
    return CellText::Number(value, CellText::FormatKind(id, hasCode ? code->second : "", hasCode), date1904_);
}

bool Biff8Book::Cells(std::size_t index, std::vector<std::vector<std::string>>& rows,
                      std::string& why) const {
    rows.clear();
    if (index >= sheets_.size())
        return false;
    const Sheet& sheet = sheets_[index];
    // Sheets that hold no cells, such as charts, count as read and give no rows.
    if (sheet.type != 0)
        return true;
    const std::string& s = stream_;
    bool ok = true;
    // Grows the table only as far as a text needs: one at row 4, column 2 makes five rows and
    // gives its row three cells, while rows without text stay empty. BIFF8 has 256 columns, so a
    // higher one is damage.
    auto put = [&](unsigned row, unsigned col, std::string text) {
        if (col >= 256) {
            ok = false;
            return;
        }
        if (text.empty())
            return;
        if (rows.size() <= row)
            rows.resize(row + 1);
        auto& cells = rows[row];
        if (cells.size() <= col)
            cells.resize(col + 1);
        cells[col] = std::move(text);
    };
    // A formula whose value is a text takes it from the STRING record that follows it.
    bool pending = false;
    unsigned pendingRow = 0, pendingCol = 0;
    std::size_t end = 0;
    // Parse has already walked this range to its end, so the result needs no test. The walk cannot
    // be stopped early; once ok is false the remaining records are passed over.
    Walk(s, sheet.start, end, [&](unsigned type, std::size_t pos, unsigned length, int depth) {
        // Records of the sheet itself, not of a chart embedded in it.
        if (!ok || depth != 1)
            return;
        const std::size_t data = pos + 4, dataEnd = data + length;
        const bool cell = type == kLabelSst || type == kLabel || type == kRString || type == kNumber ||
                          type == kRk || type == kMulRk || type == kBoolErr || type == kFormula;
        if (cell && length < 6) {
            ok = false;
            return;
        }
        const unsigned row = cell ? U16(s, data) : 0, col = cell ? U16(s, data + 2) : 0,
                       xf = cell ? U16(s, data + 4) : 0;
        // A new cell means the text of the last formula did not come, so a later STRING must not
        // land in that formula's cell. Other records in between leave it waiting.
        if (cell)
            pending = false;
        std::string text;
        switch (type) {
        case kLabelSst: {
            // A record too short to hold the number gives UINT32_MAX, so the range test below
            // catches both cases.
            const std::uint32_t k = length >= 10 ? U32(s, data + 6) : UINT32_MAX;
            if (k >= strings_.size()) {
                ok = false;
                return;
            }
            put(row, col, ToUtf8(strings_[k].text));
            break;
        }
        case kLabel:
        case kRString:
            if (!CellString(s, data + 6, dataEnd, text)) {
                ok = false;
                return;
            }
            put(row, col, std::move(text));
            break;
        case kNumber:
            if (length < 14) {
                ok = false;
                return;
            }
            put(row, col, NumberText(Double(s, data + 6), xf));
            break;
        case kRk:
            if (length < 10) {
                ok = false;
                return;
            }
            put(row, col, NumberText(RkNumber(U32(s, data + 6)), xf));
            break;
        // Row, first column and last column take 6 bytes and each cell 6 more: 18 bytes hold 2
        // cells, so from column 3 the last column must read 4.
        case kMulRk: {
            // First column, then (format, value) per cell, then the last column.
            if (length < 6 || (length - 6) % 6 != 0 || U16(s, dataEnd - 2) != col + (length - 6) / 6 - 1) {
                ok = false;
                return;
            }
            for (unsigned i = 0; i < (length - 6) / 6; ++i)
                put(row, col + i, NumberText(RkNumber(U32(s, data + 6 + 6 * i)), U16(s, data + 4 + 6 * i)));
            break;
        }
        case kBoolErr:
            if (length < 8) {
                ok = false;
                return;
            }
            put(row, col, U8(s, data + 7) ? ErrorText(U8(s, data + 6)) : U8(s, data + 6) ? "TRUE" : "FALSE");
            break;
        case kFormula:
            if (length < 20) {
                ok = false;
                return;
            }
            // The value: a double, or 0xFFFF in its top two bytes and a kind in the first.
            if (U16(s, data + 12) != 0xFFFF) {
                put(row, col, NumberText(Double(s, data + 6), xf));
            } else if (U8(s, data + 6) == 0) {
                pending = true;
                pendingRow = row;
                pendingCol = col;
            } else if (U8(s, data + 6) == 1) {
                put(row, col, U8(s, data + 8) ? "TRUE" : "FALSE");
            } else if (U8(s, data + 6) == 2) {
                put(row, col, ErrorText(U8(s, data + 8)));
            }
            break;
        case kString:
            if (pending) {
                pending = false;
                if (!CellString(s, data, dataEnd, text)) {
                    ok = false;
                    return;
                }
                put(pendingRow, pendingCol, std::move(text));
            }
            break;
        default:
            break;
        }
    });
    if (!ok) {
        rows.clear();
        why = "a cell of sheet " + sheet.name + " cannot be read";
        return false;
    }
    for (auto& cells : rows)
        while (!cells.empty() && cells.back().empty())
            cells.pop_back();
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    return true;
}

// Builds a stream from the sheets in out: source is the number of an existing sheet or negative
// for a new one, and written holds new content, which must be there when source is negative. Use
// stream only when true is returned, because the row index check can still fail after it has been
// filled.
bool Biff8Book::Compose(const std::vector<Out>& out, std::string& stream, std::string& why) const {
    if (!keepError_.empty()) {
        why = keepError_;
        return false;
    }
    std::size_t next = 0;
    for (const auto& o : out) {
        if (o.source < 0)
            continue;
        // Existing sheets must come in their old order with none left out: for a book of two, the
        // sources 0, 1 and a negative one pass, while 1, 0 does not.
        if (static_cast<std::size_t>(o.source) != next) {
            why = "its sheets would be removed or reordered";
            return false;
        }
        ++next;
        if (o.written && sheets_[next - 1].type != 0) {
            why = "sheet " + sheets_[next - 1].name + " is not a worksheet of cells";
            return false;
        }
    }
    if (next != sheets_.size()) {
        why = "its sheets would be removed or reordered";
        return false;
    }
    const bool writes = std::any_of(out.begin(), out.end(), [](const Out& o) { return o.written; });
    if (writes && !hasCellXf_) {
        why = "it has no cell format for new cells";
        return false;
    }

    // Shared strings: the existing ones keep their numbers, a text already there as a plain string
    // takes its number, the others are appended.
    std::unordered_map<std::u16string, std::uint32_t> number;
    for (std::size_t k = 0; k < strings_.size(); ++k)
        if (strings_[k].plain)
            number.emplace(strings_[k].text, static_cast<std::uint32_t>(k));
    std::map<std::string, std::uint32_t> byText;
    std::vector<std::u16string> added;
    std::uint32_t total = 0;
    for (const auto& o : out) {
        if (!o.written) {
            // The table also counts how often its strings are used. For a kept sheet that is the
            // number of its LABELSST records.
            const Sheet& sheet = sheets_[static_cast<std::size_t>(o.source)];
            for (std::size_t pos = sheet.start; pos < sheet.end; pos += 4 + U16(stream_, pos + 2))
                total += U16(stream_, pos) == kLabelSst;
            continue;
        }
        for (const auto& row : o.written->rows)
            for (const auto& text : row) {
                if (text.empty())
                    continue;
                ++total;
                // byText remembers the texts already numbered, which saves converting repeats and
                // later answers the lookups of Worksheet. With 10 strings in the table, the first
                // new text gets number 10 and the next 11.
                if (byText.count(text))
                    continue;
                std::u16string wide = Biff8Writer::ToUtf16(text);
                auto found = number.find(wide);
                if (found == number.end()) {
                    found = number.emplace(wide, static_cast<std::uint32_t>(strings_.size() + added.size()))
                                .first;
                    added.push_back(std::move(wide));
                }
                byText.emplace(text, found->second);
            }
    }
    const auto unique = static_cast<std::uint32_t>(strings_.size() + added.size());
    std::vector<std::string> sst;
    std::vector<std::pair<std::size_t, std::size_t>> at;
    for (std::size_t k = sst_; k < sstEnd_; ++k)
        sst.push_back(globals_[k].data);
    for (const auto& str : strings_)
        at.emplace_back(str.record, str.offset);
    // A book without a table gets one that starts with eight zero bytes, room for the two counts
    // filled in below.
    if (sst.empty() && !added.empty())
        sst.emplace_back(8, '\0');
    if (!added.empty())
        Biff8Writer::AppendStrings(sst, added, at);
    if (!sst.empty()) {
        Put32(sst[0], 0, total);
        Put32(sst[0], 4, unique);
    }
    // The index of the table lists the first string of each bucket. 1000 strings give max(8, 1000
    // / 128 + 1) = 8 per bucket and 125 buckets; 2000 give 16 and again 125. More than 128 buckets
    // cannot arise, so the index stays small enough for one record.
    const std::uint32_t bucket = std::max<std::uint32_t>(8, unique / 128 + 1);
    const std::uint32_t buckets = (unique + bucket - 1) / bucket;

    // The globals, record for record.
    std::string g;
    std::vector<std::size_t> entryAt;
    std::vector<std::size_t> sstAt;
    std::size_t extAt = std::string::npos;
    bool entriesDone = false, sstDone = sst.empty();
    auto emitEntries = [&] {
        for (const auto& o : out) {
            // An unchanged name keeps the old entry, of which only the position is patched later.
            // A renamed sheet gets a new entry that carries over its state and type.
            std::string data;
            if (o.source < 0)
                data = NewEntry(0, 0, o.written->name);
            else if (const Sheet& sheet = sheets_[static_cast<std::size_t>(o.source)];
                     !o.written || o.written->name == sheet.name)
                data = sheet.entry;
            else
                data = NewEntry(sheet.state, sheet.type, o.written->name);
            entryAt.push_back(g.size() + 4);
            g += Biff8Writer::Record(kBoundSheet, data);
        }
        entriesDone = true;
    };
    auto emitStrings = [&] {
        for (std::size_t k = 0; k < sst.size(); ++k) {
            sstAt.push_back(g.size());
            g += Biff8Writer::Record(k == 0 ? kSst : kContinue, sst[k]);
        }
        sstDone = true;
    };
    std::uint16_t newSheets = 0;
    for (const auto& o : out)
        newSheets += o.source < 0;
    for (std::size_t k = 0; k < globals_.size(); ++k) {
        const Rec& rec = globals_[k];
        // All sheet entries are written where the first one stood. The other old ones are skipped,
        // since out already covers them.
        if (rec.type == kBoundSheet) {
            if (!entriesDone)
                emitEntries();
            continue;
        }
        // Without a table both bounds are 0, and the second test keeps the BOF at position 0 from
        // being taken for it.
        if (k == sst_ && sst_ != sstEnd_) {
            emitStrings();
            k = sstEnd_ - 1;
            continue;
        }
        if (rec.type == kExtSst) {
            // The old index points to old positions, so a zero-filled one of the right size takes
            // its place, to be filled when the stream is complete.
            while (k + 1 < globals_.size() && globals_[k + 1].type == kContinue)
                ++k;
            if (!sst.empty()) {
                extAt = g.size() + 4;
                g += Biff8Writer::Record(kExtSst,
                                         std::string(2 + 8 * static_cast<std::size_t>(buckets), '\0'));
            }
            continue;
        }
        // The last record is the closing EOF, so entries and strings that had no place in the old
        // globals must go in before it.
        if (k + 1 == globals_.size()) {
            if (!entriesDone)
                emitEntries();
            if (!sstDone)
                emitStrings();
        }
        std::string data = rec.data;
        // A SUPBOOK of four bytes with 0x0401 stands for the workbook itself and begins with its
        // number of sheets, which may have grown.
        if (rec.type == kSupBook && data.size() == 4 && U16(data, 2) == 0x0401)
            Put16(data, 0, static_cast<unsigned>(out.size()));
        // New sheets get ids above the highest in the list: with 1, 3 and 2 present, two new ones
        // become 4 and 5.
        if (rec.type == kTabId && newSheets > 0) {
            unsigned last = 0;
            for (std::size_t i = 0; i + 1 < data.size(); i += 2)
                last = std::max(last, U16(data, i));
            for (std::uint16_t i = 0; i < newSheets; ++i) {
                data += static_cast<char>((last + 1 + i) & 0xFF);
                data += static_cast<char>(((last + 1 + i) >> 8) & 0xFF);
            }
            if (data.size() > Biff8Writer::kMaxRecordData) {
                why = "its list of sheet ids is full";
                return false;
            }
        }
        g += Biff8Writer::Record(rec.type, data);
    }

    stream = std::move(g);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const Out& o = out[i];
        const auto pos = static_cast<std::uint32_t>(stream.size());
        Put32(stream, entryAt[i], pos);
        if (o.written) {
            stream += Biff8Writer::Worksheet(*o.written, i == activeSheet_, cellXf_,
                                             [&](const std::string& text) { return byText.at(text); });
            continue;
        }
        const Sheet& sheet = sheets_[static_cast<std::size_t>(o.source)];
        std::string records = stream_.substr(sheet.start, sheet.end - sheet.start);
        // The row index holds stream positions (of the default column width and of each block of
        // rows); they move with the sheet.
        for (std::size_t index : sheet.indexRecords) {
            const std::size_t length = U16(records, index + 2);
            // The positions begin at byte 12. A value of 5300 in a sheet that began at 5000 and
            // now stands at 7000 becomes 7300. The first may be 0 and then stays 0.
            for (std::size_t f = 12; f + 4 <= length; f += 4) {
                const std::uint32_t v = U32(records, index + 4 + f);
                if (f == 12 && v == 0)
                    continue;
                if (v < sheet.start || v >= sheet.end) {
                    why = "the row index of sheet " + sheet.name + " points outside the sheet";
                    return false;
                }
                Put32(records, index + 4 + f, static_cast<std::uint32_t>(v - sheet.start + pos));
            }
        }
        stream += records;
    }
    if (extAt != std::string::npos) {
        Put16(stream, extAt, bucket);
        for (std::uint32_t b = 0; b < buckets; ++b) {
            // A bucket stores its first string's position in the stream and its offset from the
            // start of its record, header included. With 8 per bucket, bucket 2 describes string
            // 16; at offset 300 of a record at 4000 it gets 4304 and 304. This needs an entry in
            // at for every string, added ones too.
            const auto& [record, offset] = at[static_cast<std::size_t>(b) * bucket];
            Put32(stream, extAt + 2 + 8 * b, static_cast<std::uint32_t>(sstAt[record] + 4 + offset));
            Put16(stream, extAt + 6 + 8 * b, static_cast<unsigned>(4 + offset));
        }
    }
    return true;
}
