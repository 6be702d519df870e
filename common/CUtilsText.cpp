/*
 * Converts and cuts text: numbers, lists, base64 and the step from the Chinese code page to UTF-8.
 * The number parsers and splitters do not report bad input; they stop at it or return a fallback
 * value. Text of unknown encoding goes through DecodeLegacyText, which tests for UTF-8 first and
 * then leans on the iconv conversion, strict when the guess is uncertain and lenient when the
 * bytes cannot be UTF-8. The base64 member function wraps the free one, which writes to a raw
 * buffer.
 */
#include "common/CUtils.h"

#include <fmt/format.h>
#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>

namespace {

// Compares fixed characters, so the result does not depend on the locale and negative chars are
// harmless.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Whether text holds a UTF-8 character of two bytes (U+0080 to U+07FF).
bool HasTwoByteSequence(std::string_view text) {
    // Expects valid UTF-8, where these values occur only as the lead byte of a two-byte character.
    for (unsigned char c : text)
        if (c >= 0xC2 && c <= 0xDF)
            return true;
    return false;
}

// Whether every non-ASCII character of the UTF-8 text is Chinese: CJK letters and punctuation, or full
// width forms.
bool AllNonAsciiChinese(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Two-byte and four-byte characters fail here, as does a sequence cut off by the end of
        // the text. Plain ASCII text passes the whole function.
        if (c < 0xE0 || c >= 0xF0 || i + 2 >= text.size())
            return false;
        unsigned int cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                          (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
        if (!((cp >= 0x3000 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
              (cp >= 0xFF00 && cp <= 0xFFEF)))
            return false;
        i += 3;
    }
    return true;
}

} // namespace

// The caller provides the room: three bytes for each full group of four characters, and up to two
// more for a rest. The return value is the number of bytes written.
int base64Decode(unsigned char* buffer, std::string_view text) {
    int written = 0;
    unsigned int group = 0;
    int have = 0;
    for (char ch : text) {
        int v = Base64Value(static_cast<unsigned char>(ch));
        if (v < 0)
            break; // "=", a blank, a line break or any foreign character ends the data
        group = (group << 6) | static_cast<unsigned int>(v);
        if (++have == 4) {
            buffer[written++] = static_cast<unsigned char>(group >> 16);
            buffer[written++] = static_cast<unsigned char>(group >> 8);
            buffer[written++] = static_cast<unsigned char>(group);
            group = 0;
            have = 0;
        }
    }
    // A rest of n characters holds n - 1 whole bytes. "QUI=" leaves three values, 16, 20 and 8;
    // shifted up they form 0x414200, of which 0x41 and 0x42 are written. A single leftover
    // character has only six bits and writes nothing.
    if (have > 0) {
        group <<= 6 * (4 - have);
        for (int i = 0; i < have - 1; ++i)
            buffer[written++] = static_cast<unsigned char>(group >> (16 - 8 * i));
    }
    return written;
}

// Returns the position of the separator itself, so a caller that goes on must add its length.
// "ab;cd" from 0 gives "ab" and 2; from 3 it gives -1, because text without a separator after it
// is not delivered. out keeps its old value on -1.
int TextBefore(std::string& out, std::string_view text, int start, std::string_view separator) {
    if (start < 0 || static_cast<std::size_t>(start) >= text.size())
        return -1;
    std::size_t p = text.find(separator, static_cast<std::size_t>(start));
    if (p == std::string_view::npos)
        return -1;
    out.assign(text.substr(start, p - start));
    return static_cast<int>(p);
}

int CUtils::ToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Held at INT_MAX + 1, the value cannot overflow however many digits follow, and
        // "-2147483648" still comes out exactly. "99999999999" ends as INT_MAX, "12ab" as 12, and
        // text without digits as 0.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double CUtils::ToDouble(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // std::from_chars accepts no leading "+", so it is skipped here. In "+-5" it stays, which
    // makes the parse fail and give 0 instead of -5.
    if (i < text.size() && text[i] == '+' && !(i + 1 < text.size() && text[i + 1] == '-'))
        ++i;
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    (void)ptr;
    // Too large or too small a number gives 0, the same as no number. Characters after a number
    // are ignored.
    if (ec == std::errc::result_out_of_range)
        return 0;
    return ec == std::errc() ? value : 0.0;
}

std::string CUtils::IntToStr(int value) {
    return fmt::format("{}", value);
}

std::string CUtils::FloatToStr(double value) {
    return fmt::format("{:.6f}", value);
}

// Only spaces are cut; tabs and line breaks stay.
std::string CUtils::TrimBlanks(std::string_view text) {
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    std::size_t e = text.find_last_not_of(' ');
    return std::string(text.substr(b, e - b + 1));
}

std::string CUtils::ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty())
        return text;
    // The search resumes behind the inserted text, so replacing "a" with "aa" ends. An empty from
    // would match everywhere, hence the early return.
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

std::string CUtils::ToUpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// An empty item ends the list: "A,B,,C" gives "A" and "B", and ",A" gives nothing. SplitToList is
// the one that keeps empty items.
std::vector<std::string> CUtils::SplitItems(std::string_view text, char separator) {
    std::vector<std::string> items;
    for (;;) {
        std::size_t p = text.find(separator);
        if (p == std::string_view::npos) {
            if (!text.empty())
                items.emplace_back(text);
            return items;
        }
        if (p == 0)
            return items;
        items.emplace_back(text.substr(0, p));
        text.remove_prefix(p + 1);
    }
}

std::vector<std::string> CUtils::SplitToList(std::string_view text, std::string_view separator) {
    std::vector<std::string> list;
    // An empty separator would be found at 0 each time without using up any text, and the loop
    // would not end.
    if (separator.empty()) {
        list.emplace_back(text);
        return list;
    }
    // Empty items are kept, the last one included: "A,,C" gives three items, "A," gives two, and
    // an empty text gives one empty item.
    for (;;) {
        std::size_t p = text.find(separator);
        if (p == std::string_view::npos) {
            list.emplace_back(text);
            return list;
        }
        list.emplace_back(text.substr(0, p));
        text.remove_prefix(p + separator.size());
    }
}

bool CUtils::IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        unsigned int cp;
        // 0xC0 and 0xC1 could only start overlong forms, and lead bytes above 0xF4 would go past
        // U+10FFFF, so neither is accepted.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: E4 B8 AD goes from 0x4 to 0x138 to 0x4E2D.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::string CUtils::DecodeLegacyText(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (IsValidUtf8(bytes)) {
        if (!HasTwoByteSequence(bytes))
            return std::string(bytes);
        // Short texts in the Chinese code page are often valid UTF-8 by accident, and then decode to
        // Latin, Greek or Cyrillic letters; Chinese text in UTF-8 has three-byte characters only.
        // Such a text is taken as the code page when it converts cleanly into Chinese characters.
        std::string chinese;
        // Strict mode matters here: with replacement marks a failed conversion could not be told
        // from a real one. When iconv has no converter this also returns the bytes as they are.
        if (!ConvertGb18030(bytes, chinese, true) || !AllNonAsciiChinese(chinese))
            return std::string(bytes);
        return chinese;
    }
    std::string out;
    ConvertGb18030(bytes, out, false);
    return out;
}

// Returns true only if all the bytes converted. In strict mode out holds just the part before the
// first bad byte; otherwise each bad byte becomes U+FFFD. Without a converter out receives the
// bytes unchanged.
bool CUtils::ConvertGb18030(std::string_view bytes, std::string& out, bool strict) {
    out.clear();
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        out.assign(bytes);
        return false;
    }
    bool clean = true;
    std::vector<char> chunk(4 * bytes.size() + 16);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* o = chunk.data();
        std::size_t oLeft = chunk.size();
        std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        // iconv has moved in past what it converted, so this output is saved before the error is
        // looked at. On E2BIG the next round goes on with an empty chunk.
        out.append(chunk.data(), o);
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // A byte that is not the Chinese code page either: keep a replacement mark and go on.
            clean = false;
            if (strict)
                break;
            out.append("\xEF\xBF\xBD");
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return clean;
}

// Counts the bytes the text would take in GB18030: "A中" is 3, though it has 4 in UTF-8. The
// converted text itself is thrown away chunk by chunk. Without a converter the UTF-8 length is
// returned.
std::size_t CUtils::Gb18030Length(std::string_view text) {
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return text.size();
    std::size_t length = 0;
    char chunk[256];
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    while (inLeft > 0) {
        char* o = chunk;
        std::size_t oLeft = sizeof chunk;
        std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        length += sizeof chunk - oLeft;
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // Not UTF-8 here, or not in the code page: one byte, and on to the next one.
            ++length;
            ++in;
            --inLeft;
            // The remaining bytes of a multi-byte character are skipped, so that the character
            // counts once and not once per byte.
            while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80) {
                ++in;
                --inLeft;
            }
        }
    }
    iconv_close(cd);
    return length;
}

std::vector<unsigned char> CUtils::base64Decode(std::string_view text) {
    // The extra three bytes hold a partial group: 7 characters get 6 bytes of room and need at
    // most 5. The resize then cuts to what was written.
    std::vector<unsigned char> bytes(text.size() / 4 * 3 + 3);
    bytes.resize(static_cast<std::size_t>(::base64Decode(bytes.data(), text)));
    return bytes;
}

// Missing bytes of the last group count as zero bits and show as "=": the single byte 0x41 gives
// "QQ==". With count 0 bytes is not read.
std::string CUtils::base64Encode(const unsigned char* bytes, std::size_t count) {
    std::string out;
    out.reserve((count + 2) / 3 * 4);
    for (std::size_t i = 0; i < count; i += 3) {
        unsigned int group = static_cast<unsigned int>(bytes[i]) << 16;
        if (i + 1 < count)
            group |= static_cast<unsigned int>(bytes[i + 1]) << 8;
        if (i + 2 < count)
            group |= bytes[i + 2];
        out += kBase64Alphabet[(group >> 18) & 63];
        out += kBase64Alphabet[(group >> 12) & 63];
        out += i + 1 < count ? kBase64Alphabet[(group >> 6) & 63] : '=';
        out += i + 2 < count ? kBase64Alphabet[group & 63] : '=';
    }
    return out;
}
