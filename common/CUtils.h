// Static helpers shared by every screen. CUtils is never instantiated. Declarations are grouped by
// topic, and each topic has its own source file (CUtilsText.cpp, CUtilsAnswer.cpp, ...).
//
// Text is UTF-8 throughout. Positions are byte offsets; every search works on whole characters,
// because a valid UTF-8 needle can only match a valid UTF-8 text at a character boundary.
#pragma once

#include "common/PageGroupNames.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Decodes standard Base64 into buffer, which must hold three bytes for every four characters of text.
// Decoding stops at the first "=", blank, line break or other character outside the alphabet.
// Returns the number of bytes written.
int base64Decode(unsigned char* buffer, std::string_view text);
// Finds separator in text from start. When found at p, out becomes text[start, p) and p is returned;
// otherwise -1 and out is left alone.
int TextBefore(std::string& out, std::string_view text, int start, std::string_view separator);

class CAdoConnection;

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
    // Items of a list such as "1,2,9": the text before each separator; an empty item ends the list,
    // and what remains after the last separator, when not empty, is the last item.
    static std::vector<std::string> SplitItems(std::string_view text, char separator);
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

    // ---- Answer definitions ------------------------------------------------------------------
    // An answer definition is question groups joined by "|": a key (type code "S#" single choice,
    // "M#" multiple choice, "X#" optional, "F#" score item; the first question number; optionally "-"
    // and the last), then ":" and the answers. "S#" answers are one letter per question; the others
    // are option numbers counted over the group with six options per question (n marks question
    // first + (n-1)/6 with letter (n-1)%6 of "ABCDEF"). The code string has one character per
    // question: 48 plus the weights of its letters (A 1, B 2, C 4, D 8, E 16, F 32, G to U -1 to -15).

    // The code character of one question's letters.
    static std::string AnswerLettersToBits(std::string_view letters);
    // The code character of each character taken alone ("DBC" gives "824").
    static std::string LettersToCodeString(std::string_view letters);
    // The code string of a group given as option numbers; exactly count characters.
    static std::string OptionNumbersToCodes(std::string_view numbers, int count);
    // The code string of a whole definition, groups in question order.
    static std::string ParseAnswerDefinition(std::string_view definition);
    // The groups in question order joined by "|"; each is also appended to groups.
    static std::string SortAnswerDefinition(std::string_view definition, std::vector<std::string>& groups);
    // The answer parts of the groups in question order joined by ",".
    static std::string JoinGroupAnswers(std::string_view definition);
    // "start-end:text" items joined by "|": the texts in order of their start numbers, concatenated.
    static std::string SortRangeItems(std::string_view items);
    // Orders group keys by first question number; keys with equal numbers end reversed.
    static void SortGroupKeys(std::vector<std::string>& keys);
    static bool GroupStartsNotBefore(std::string_view a, std::string_view b);
    // last - first + 1 of a key; 1 for a key without "-".
    static int GetQuestionCount(std::string_view key);
    // The answers of the first group that begins with key; empty when there is none.
    static std::string GetGroupAnswers(std::string_view definition, std::string_view key);
    // Display form: type codes removed, "|" shown as two blanks.
    static std::string FormatDefinition(std::string_view definition);
    static std::string TypeCodeToName(std::string_view text);
    static std::string TypeNameToCode(std::string_view text);
    // Empty when the answers fit the key's question count (empty answers become that many blanks
    // joined by ","); otherwise the message for the operator.
    static std::string CheckResultCount(std::string_view key, std::string& answers);

    // ---- Multi-page answer texts -------------------------------------------------------------
    // One section per page, each wrapped on both sides in its tag "{page}":
    // "{1}S#1-5:A,B,C,D,E{1}{2}S#6-7:1,2{2}". A text not beginning with "{" is page 1 alone.

    // The section of page key; an untagged text of two or more characters is page "1".
    static std::string GetTaggedSection(std::string_view text, std::string_view key);
    // The section between two tags of page key only.
    static std::string GetBracedSection(std::string_view text, std::string_view key);
    // The text rebuilt for pages 1 to pageCount with page key's section replaced by value.
    static std::string SetTaggedSection(std::string_view text, int pageCount, std::string_view key,
                                        std::string_view value);
    // As SetTaggedSection, and the answers of all pages joined by "," written to answers.
    static std::string CollectPageAnswers(std::string_view text, int pageCount, std::string_view key,
                                          std::string_view value, std::string& answers);
    // The answers of pages 1 to pageCount joined by ",".
    static std::string JoinPageAnswers(std::string_view text, int pageCount);
    // As JoinPageAnswers, but an untagged text is taken as one page.
    static std::string JoinAllPageAnswers(std::string_view text, int pageCount);
    // Spreads answers ("," separated) over the question groups of pages 1 to pageCount, a blank
    // for each question beyond the answers: "{1}S#1-3:A,B,C|M#4-5:1,2{1}".
    static std::string BuildPageResultText(std::string_view answers, const PageGroupNames& groups,
                                           int pageCount);

    // ---- Base64 --------------------------------------------------------------------------------
    static int base64Decode(unsigned char* buffer, std::string_view text) {
        return ::base64Decode(buffer, text);
    }
    static std::vector<unsigned char> base64Decode(std::string_view text);
    static std::string base64Encode(const unsigned char* bytes, std::size_t count);

    // ---- Database connection -------------------------------------------------------------------
    // Opens connection with the [DB] settings (data source, user, password): 1, or -20 with
    // "连接数据库失败" in error and the connection closed. Defined in the data library
    // (data/CUtilsDatabase.cpp), which alone links the connection layer.
    static int ConnectDatabase(std::string& error, CAdoConnection& connection);
};
