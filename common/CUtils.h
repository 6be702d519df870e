// Static helpers shared by every screen. CUtils is never instantiated. Declarations are grouped by
// topic, and each topic has its own source file (CUtilsText.cpp, CUtilsAnswer.cpp, ...).
//
// Text is UTF-8 throughout. Positions are byte offsets; every search works on whole characters,
// because a valid UTF-8 needle can only match a valid UTF-8 text at a character boundary.
#pragma once

#include "common/PageGroupNames.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include <string>
#include <string_view>
#include <vector>

// Page number text ("1", "2", ...) to the keys of that page's question groups in the page's order.
using PageGroupNames = std::map<std::string, std::vector<std::string>>;

class Sosfile;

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
    // Bytes of the UTF-8 text once written in the Chinese code page (two for a Chinese character);
    // a byte that is not UTF-8 counts as one.
    static std::size_t Gb18030Length(std::string_view text);

    // ---- Answer definitions ------------------------------------------------------------------
    // An answer definition is question groups joined by "|": a key (type code "S#" single choice,
    // "M#" multiple choice, "X#" optional, "F#" score item; the first question number; optionally "-"
    // and the last), then ":" and the answers. "S#" answers are one letter per question; the others
    // are option numbers counted over the group with six options per question (n marks question
    // first + (n-1)/6 with letter (n-1)%6 of "ABCDEF"). The code string has one character per
    // question: 48 plus the weights of its letters (A 1, B 2, C 4, D 8, E 16, F 32, G to U -1 to -15).

    // No paper has more questions than this: a group or a sheet whose question range goes beyond it
    // is refused (an empty code string or result text, or CheckResultCount's message) rather than
    // built the size of its numbers.
    static constexpr int kMaxQuestions = 10000;

    // The code character of one question's letters.
    static std::string AnswerLettersToBits(std::string_view letters);
    // The code character of each character taken alone ("DBC" gives "824").
    static std::string LettersToCodeString(std::string_view letters);
    // The code string of a group given as option numbers; exactly count characters (empty when count
    // is below 1 or above kMaxQuestions).
    static std::string OptionNumbersToCodes(std::string_view numbers, int count);
    // The code string of a whole definition, groups in question order; empty when its option groups
    // hold more than kMaxQuestions questions.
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
    // last - first + 1 of a key; 1 for a key without "-". Counted in 64 bits and held within the
    // range of int, so keys near the integer limits do not wrap.
    static int GetQuestionCount(std::string_view key);
    // The answers of the first group that begins with key; empty when there is none.
    static std::string GetGroupAnswers(std::string_view definition, std::string_view key);
    // The value of the item of a "|"-separated "name:value" list that begins with name, as the result
    // lists of the review dialogs read a page answer text; empty when an empty item comes first.
    static std::string FindItemValue(std::string_view text, std::string_view name) {
        return GetGroupAnswers(text, name);
    }
    // Display form: type codes removed, "|" shown as two blanks.
    static std::string FormatDefinition(std::string_view definition);
    static std::string TypeCodeToName(std::string_view text);
    static std::string TypeNameToCode(std::string_view text);
    // Empty when the answers fit the key's question count (empty answers become that many blanks
    // joined by ","); otherwise the message for the operator, also for a count above kMaxQuestions
    // (the answers are then left as they are).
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
    // for each question beyond the answers: "{1}S#1-3:A,B,C|M#4-5:1,2{1}". Empty when the groups
    // hold more than kMaxQuestions questions.
    static std::string BuildPageResultText(std::string_view answers, const PageGroupNames& groups,
                                           int pageCount);

    // ---- Base64 --------------------------------------------------------------------------------
    static int base64Decode(unsigned char* buffer, std::string_view text) {
        return ::base64Decode(buffer, text);
    }
    static std::vector<unsigned char> base64Decode(std::string_view text);
    static std::string base64Encode(const unsigned char* bytes, std::size_t count);

    // ---- Path components and examinee image paths (CUtilsPaths.cpp) --------------------------------
    // The one check for every text that becomes a file or folder name: not empty, not "." , no "..",
    // no "/" or "\", no control character. false and reason set when the text fails.
    static bool IsSafePathComponent(std::string_view text, std::string* reason = nullptr);
    // Throws PathError with a message naming what the text is (for example "科目号") when it fails.
    static void CheckPathComponent(std::string_view text, std::string_view what);
    // Creates folder when it is not one yet (its parent must exist); throws PathError when that fails.
    static void EnsureFolder(const std::string& folder);

    // The examinee folder root/testh/kmh[/dtk]/A/B/K: K is ksh padded with "0" on the left to 12
    // characters, A all of K but its last 8 characters, B the 4 characters before the last 4. Levels
    // (root included) are created when create is non-zero. ksh must pass the path-component check.
    static std::string MakeImageFolder(const std::string& root, int testh, const std::string& kmh,
                                       const std::string& ksh, int create, int dtk);
    static std::string GetCardImageFolder(const std::string& root, int testh, const std::string& kmh,
                                          const std::string& ksh, int create);
    // Examinee folder (created) + "/" + MakeImageFileName.
    static std::string MakeCardImageFilePath(const std::string& root, const std::string& ext, int testh,
                                             const std::string& kmh, const std::string& ksh,
                                             const std::string& part, int n);
    // Examinee folder with "dtk" (created) + "/" + MakeImageFileNameNoPage.
    static std::string MakeImagePath(const std::string& root, const std::string& ext, int testh,
                                     const std::string& kmh, const std::string& ksh, const std::string& part);
    // The names under which images are sent to the server: relative to the picture root, with the
    // server's "\" separator; nothing is created.
    static std::string MakeCardImagePath(const std::string& ext, int testh, const std::string& kmh,
                                         const std::string& ksh, const std::string& part, int n);
    static std::string MakeCardImagePathNoPage(const std::string& ext, int testh, const std::string& kmh,
                                               const std::string& ksh, const std::string& part);
    // root/testh/kmh/C/D/kmh_key+ext, C and D the halves of the key's last 8 characters (padded with "0").
    static std::string MakeRollCallImagePath(const std::string& root, const std::string& ext, int testh,
                                             const std::string& kmh, const std::string& key, int create);
    // "%d-%s-%s-%s-%d%s" and "%d-%s-%s-%s%s" of testh, kmh, the padded number, part, n and ext.
    static std::string MakeImageFileName(int testh, const std::string& kmh, const std::string& ext,
                                         const std::string& ksh, const std::string& part, int n);
    static std::string MakeImageFileNameNoPage(int testh, const std::string& kmh, const std::string& ext,
                                               const std::string& ksh, const std::string& part);
    // The text after the last "/" or "\"; the whole path when it has neither.
    static std::string GetFileNameOfPath(const std::string& path);
    // Names (without folder) of the files of folder whose extension is exactly ext, sorted by name.
    // truncated, when given, tells whether the listing stopped at the finder's limit.
    static std::vector<std::string> ListFiles(const std::string& folder, const std::string& ext,
                                              bool* truncated = nullptr);

    // ---- Whole files and server files (CUtilsFiles.cpp) ---------------------------------------------
    // Failures set error (left alone on success). Results: 1 success, -1 subject without template files,
    // -12 a file could not be read or written.
    // Appends the bytes of the file; on failure sets "文件:%s 不存在!" and leaves bytes as they were.
    static void ReadWholeFile(std::string& error, const std::string& path, std::vector<char>& bytes);
    static void ReadWholeFile(std::string& error, const std::string& path, std::vector<unsigned char>& bytes);
    // The whole file in a new block and its size; null (size untouched) when it cannot be read.
    static std::unique_ptr<char[]> ReadFileBytes(std::string& error, const std::string& path,
                                                 std::size_t& size);
    // Writes the bytes to a temporary file beside path and renames it over path, so a failed write
    // leaves an existing file as it was. 1, or -12 with "保存文件失败,请重试!".
    static int SaveBufferToFile(std::string& error, const std::string& path, const void* bytes,
                                std::size_t count);
    // Removes the folder with everything in it; 1 when the folder is gone at the end, 0 otherwise (a
    // missing folder or a path that is not a folder gives 0). Links are removed, never followed.
    static int DeleteFolder(const std::string& path);
    // Installs the files of a login reply as the template folder A/testh/kmh. The new files are written
    // into a fresh folder beside it that then replaces the old one, so a failure keeps the old templates.
    // A file named scan.ini (any case) reloads the settings, without the server sections, from there.
    static int SaveServerFiles(std::string& error, int testh, const std::string& kmh,
                               std::vector<Sosfile> files);

    // ---- Scrambled image files (CUtilsScrambled.cpp) -------------------------------------------------
    // "[qv]", a length byte, the examinee number, then the image bytes XORed with the key
    // ImageKeyHead + name + ImageKeyTail.
    static std::string MakeScrambleKey(const std::string& name);
    // bytes[start, end) XORed with the repeating key (an empty key copies the bytes).
    static std::vector<unsigned char> XorBuffer(const unsigned char* bytes, std::size_t end,
                                                std::size_t start, std::string_view key);
    // Checks the file against the examinee number name and restores the plain image bytes into plain.
    // 1, or -12 with "内容小于5个字节", "非法加密文件", "内容小于%d", "第%d字符不对:" or the read error.
    static int ReadScrambledBytes(std::string& error, const std::string& path, const std::string& name,
                                  std::vector<unsigned char>& plain);
    // As ReadScrambledBytes, then writes the plain copy to a file readable by this user only, in a
    // private temporary folder, named "securitytemp" + TYPE, and sets plainPath to it. The copy is removed
    // by the next call, by RemoveScrambledCopy and when the program ends. 1, or -12 (plainPath unchanged).
    static int ReadScrambledFile(std::string& error, const std::string& path, const std::string& name,
                                 std::string& plainPath);
    static void RemoveScrambledCopy();

    // ---- Database connection -------------------------------------------------------------------
    // Opens connection with the [DB] settings (data source, user, password): 1, or -20 with
    // "连接数据库失败" in error and the connection closed. Defined in the data library
    // (data/CUtilsDatabase.cpp), which alone links the connection layer.
    static int ConnectDatabase(std::string& error, CAdoConnection& connection);
};
