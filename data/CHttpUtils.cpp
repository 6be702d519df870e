/*
 * Builds and reads message bodies whose text fields are a two-byte length, high byte first,
 * followed by that many bytes; integers travel as decimal text in such fields, raw bytes without a
 * length. Characters above U+FFFF are written as two three-byte surrogates, while the reader
 * accepts this and the four-byte form. Strings called ANSI in the names are handled as UTF-8.
 * Writers append to the body, and readers advance the cursor only after a complete field.
 */
#include "data/CHttpUtils.h"

#include "common/CUtils.h"

bool HttpCursor::take(std::size_t count, std::span<const unsigned char>& out) {
    // Comparing with the rest avoids a sum of position and count that could overflow. On success
    // out is a view into the cursor's data, not a copy, so it must not outlive that data.
    if (count > remaining())
        return false;
    out = data_.subspan(pos_, count);
    pos_ += count;
    return true;
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character at bytes[i], moving i past it. Surrogates written as two 3-byte groups
// are joined; a lone surrogate, an overlong form or a broken sequence gives U+FFFD for its
// first byte only, so the decoder always moves on.
char32_t DecodeOne(std::span<const unsigned char> bytes, std::size_t& i) {
    // The bound is tested before the byte, so a sequence cut off at the end counts as broken and
    // nothing past the end is read.
    auto cont = [&](std::size_t k) { return k < bytes.size() && (bytes[k] & 0xC0) == 0x80; };
    unsigned char b = bytes[i];
    if (b < 0x80) {
        ++i;
        return b;
    }
    // C0 and C1 could only start overlong forms, so the range begins at C2.
    if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
        char32_t c = ((b & 0x1Fu) << 6) | (bytes[i + 1] & 0x3Fu);
        i += 2;
        return c;
    }
    if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
        char32_t c = ((b & 0x0Fu) << 12) | ((bytes[i + 1] & 0x3Fu) << 6) | (bytes[i + 2] & 0x3Fu);
        // Catches overlong forms such as E0 80 80, whose value would fit in fewer bytes.
        if (c < 0x800) {
            ++i;
            return kReplacement;
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
            std::size_t j = i + 3;
            // The low half must follow directly, and surrogates in three-byte form begin with ED.
            // ED A0 BD ED B8 80 gives D83D and DE00, joined to U+1F600.
            if (j < bytes.size() && bytes[j] == 0xED && cont(j + 1) && cont(j + 2)) {
                char32_t lo =
                    ((bytes[j] & 0x0Fu) << 12) | ((bytes[j + 1] & 0x3Fu) << 6) | (bytes[j + 2] & 0x3Fu);
                if (lo >= 0xDC00 && lo <= 0xDFFF) {
                    i += 6;
                    return 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                }
            }
            // The two continuation bytes left behind are decoded on their own, so a lone surrogate
            // yields three replacement characters in all.
            ++i;
            return kReplacement;
        }
        if (c >= 0xDC00 && c <= 0xDFFF) {
            ++i;
            return kReplacement;
        }
        i += 3;
        return c;
    }
    if (b >= 0xF0 && b <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
        char32_t c = ((b & 0x07u) << 18) | ((bytes[i + 1] & 0x3Fu) << 12) | ((bytes[i + 2] & 0x3Fu) << 6) |
                     (bytes[i + 3] & 0x3Fu);
        // The upper test is needed because F4 can also start values beyond Unicode: F4 90 80 80
        // would be 0x110000.
        if (c < 0x10000 || c > 0x10FFFF) {
            ++i;
            return kReplacement;
        }
        i += 4;
        return c;
    }
    ++i;
    return kReplacement;
}

// Takes one UTF-16 unit, not a character, so surrogates pass through the three-byte branch like
// any other unit.
void PutUnit(char16_t u, HttpBytes& out) {
    if (u <= 0x7F) {
        out.push_back(static_cast<unsigned char>(u));
    } else if (u <= 0x7FF) {
        out.push_back(static_cast<unsigned char>(0xC0 | (u >> 6)));
        out.push_back(static_cast<unsigned char>(0x80 | (u & 0x3F)));
    } else {
        out.push_back(static_cast<unsigned char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<unsigned char>(0x80 | (u & 0x3F)));
    }
}

void PutUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::pair<unsigned char, unsigned char> CHttpUtils::LengthToBytes(int count) {
    // 300 becomes 1 and 44, and BytesToLength returns 1 * 256 + 44. The count must lie between 0
    // and 65535, or the casts cut it.
    return {static_cast<unsigned char>(count / 256), static_cast<unsigned char>(count % 256)};
}

int CHttpUtils::BytesToLength(unsigned char high, unsigned char low) {
    return high * 256 + low;
}

void CHttpUtils::AnsiToUtf8Bytes(std::string_view text, HttpBytes& body) {
    std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = DecodeOne(bytes, i);
        if (c >= 0x10000) {
            // U+1F600 leaves F600, which splits into D83D and DE00 and takes six bytes in the
            // body.
            c -= 0x10000;
            PutUnit(static_cast<char16_t>(0xD800 + (c >> 10)), body);
            PutUnit(static_cast<char16_t>(0xDC00 + (c & 0x3FF)), body);
        } else {
            PutUnit(static_cast<char16_t>(c), body);
        }
    }
}

void CHttpUtils::Utf8BytesToAnsi(std::span<const unsigned char> bytes, std::string& text) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();)
        PutUtf8(DecodeOne(bytes, i), out);
    // Replaces the old text, whereas AnsiToUtf8Bytes appends to its output.
    text = std::move(out);
}

bool CHttpUtils::WriteStringField(std::string_view text, HttpBytes& body) {
    // The length precedes the bytes but is known only after encoding, hence the separate buffer. A
    // text that is too long leaves the body unchanged.
    HttpBytes scratch;
    AnsiToUtf8Bytes(text, scratch);
    if (scratch.size() > kMaxFieldBytes)
        return false;
    auto [high, low] = LengthToBytes(static_cast<int>(scratch.size()));
    body.push_back(high);
    body.push_back(low);
    body.insert(body.end(), scratch.begin(), scratch.end());
    return true;
}

void CHttpUtils::WriteIntField(int value, HttpBytes& body) {
    // The text has at most 11 characters, as in "-2147483648", so the result is not looked at.
    WriteStringField(std::to_string(value), body);
}

void CHttpUtils::WriteBytes(const void* bytes, std::size_t count, HttpBytes& body) {
    // Returning early lets a null pointer go with a count of 0.
    if (count == 0)
        return;
    auto* p = static_cast<const unsigned char*>(bytes);
    body.insert(body.end(), p, p + count);
}

bool CHttpUtils::ReadStringField(std::string& text, HttpCursor& cursor) {
    // Reads go through a copy, so a length whose bytes are incomplete does not move the caller's
    // cursor.
    HttpCursor probe = cursor;
    std::span<const unsigned char> head, bytes;
    if (!probe.take(2, head))
        return false;
    if (!probe.take(static_cast<std::size_t>(BytesToLength(head[0], head[1])), bytes))
        return false;
    Utf8BytesToAnsi(bytes, text);
    cursor = probe;
    return true;
}

bool CHttpUtils::ReadIntField(int& value, HttpCursor& cursor) {
    std::string text;
    if (!ReadStringField(text, cursor))
        return false;
    // True means that a field was present, not that its text was a number.
    value = CUtils::ToInt(text);
    return true;
}

bool CHttpUtils::ReadDoubleField(double& value, HttpCursor& cursor) {
    std::string text;
    if (!ReadStringField(text, cursor))
        return false;
    value = CUtils::ToDouble(text);
    return true;
}

bool CHttpUtils::ReadBoolField(bool& value, HttpCursor& cursor) {
    std::string text;
    if (!ReadStringField(text, cursor))
        return false;
    // Any other text, "TRUE" included, reads as false, and the call still succeeds.
    value = text == "1" || text == "true";
    return true;
}

bool CHttpUtils::ReadBytes(HttpBytes& buffer, std::size_t count, HttpCursor& cursor) {
    std::span<const unsigned char> bytes;
    if (!cursor.take(count, bytes))
        return false;
    // Earlier content of the buffer is replaced; when too few bytes remain, both buffer and cursor
    // stay as they were.
    buffer.assign(bytes.begin(), bytes.end());
    return true;
}
