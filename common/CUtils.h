// Static helpers shared by every screen. CUtils is never instantiated. Declarations are grouped by
// topic, and each topic has its own source file (CUtilsText.cpp, CUtilsAnswer.cpp, ...).
//
// Text is UTF-8 throughout. Positions are byte offsets; every search works on whole characters,
// because a valid UTF-8 needle can only match a valid UTF-8 text at a character boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Page number text ("1", "2", ...) to the keys of that page's question groups in the page's order.
using PageGroupNames = std::map<std::string, std::vector<std::string>>;

// Decodes standard Base64 into buffer, which must hold three bytes for every four characters of text.
// Decoding stops at the first "=", blank, line break or other character outside the alphabet.
// Returns the number of bytes written.
int base64Decode(unsigned char* buffer, std::string_view text);
// Finds separator in text from start. When found at p, out becomes text[start, p) and p is returned;
// otherwise -1 and out is left alone.
int TextBefore(std::string& out, std::string_view text, int start, std::string_view separator);

class CUtils {
public:
    CUtils() = delete;

    // ---- Text and numbers -------------------------------------------------------------------
    // Reads an integer the way atoi does: leading blanks, a sign, digits up to the first other
    // character; 0 when there are none. Values beyond the int range are clamped.
    static int ToInt(std::string_view text);
    // Reads a number the way atof does, always in the "C" locale; 0 when there is none.
    static double ToDouble(std::string_view text);
    static std::string IntToStr(int value);
    // "%f" in the "C" locale: six decimals.
    static std::string FloatToStr(double value);
    // Removes leading and trailing spaces (0x20 only).
    static std::string TrimBlanks(std::string_view text);
    // Replaces every occurrence of from by to.
    static std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);
    // Upper-cases the ASCII letters; other characters are left alone.
    static std::string ToUpperAscii(std::string text);
    // Pieces of text between separators, empty pieces included; never empty.
    static std::vector<std::string> SplitToList(std::string_view text, std::string_view separator);

    // ---- Text encoding -----------------------------------------------------------------------
    static bool IsValidUtf8(std::string_view text);
    // Text read from a file: UTF-8 as it stands (a byte-order mark is dropped), otherwise taken as
    // the Chinese code page (GB18030) and converted. Bytes that fit neither become U+FFFD. A text
    // that is valid both ways is taken as the code page only when it holds two-byte UTF-8 characters
    // (Latin, Greek, Cyrillic) and converts cleanly into Chinese characters.
    static std::string DecodeLegacyText(std::string_view bytes);
    // Converts text in the Chinese code page to UTF-8. false when a byte sequence did not convert;
    // strict stops there, otherwise it becomes U+FFFD and the conversion goes on.
    static bool ConvertGb18030(std::string_view bytes, std::string& out, bool strict);

    // ---- Base64 --------------------------------------------------------------------------------
    static int base64Decode(unsigned char* buffer, std::string_view text) {
        return ::base64Decode(buffer, text);
    }
    static std::vector<unsigned char> base64Decode(std::string_view text);
    static std::string base64Encode(const unsigned char* bytes, std::size_t count);
};
