/*
 * Turns exam, subject and examinee numbers into the folder and file names of images. Numbers that
 * arrive as text are checked as path components before use, and a finished file name is checked
 * again as a whole; a bad one throws PathError. The examinee number is padded and cut into nested
 * levels, which spreads the images over many folders. Where folders are to be created, that
 * happens one level at a time from the root down.
 */
#include "common/CUtils.h"

#include "common/PathError.h"
#include "common/ffsco.h"

#include <fmt/format.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The text as it can be shown in a message: control characters as \xNN.
std::string Printable(std::string_view text) {
    std::string out;
    // Read as unsigned so that bytes from 0x80 up, the parts of UTF-8 characters, pass unchanged;
    // as negative chars they would count as below 0x20.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F)
            out += fmt::format("\\x{:02X}", c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

// An examinee number padded with "0" on the left to width characters; a longer one stays as it is.
std::string PadLeft(const std::string& text, std::size_t width) {
    // The size test comes first because width - text.size() is unsigned and would wrap round for a
    // longer text.
    return text.size() >= width ? text : std::string(width - text.size(), '0') + text;
}

// The two spreading levels of an examinee folder, taken from the padded number K.
struct ExamineeLevels {
    std::string K, A, B;
};

// Padding guarantees at least 12 characters, so size - 8 cannot wrap. "12345" gives K
// "000000012345", A "0000" and B "0001". The last four characters show only in K, so numbers that
// differ just there share A and B.
ExamineeLevels LevelsOf(const std::string& ksh) {
    ExamineeLevels l;
    l.K = PadLeft(ksh, 12);
    l.A = l.K.substr(0, l.K.size() - 8);
    l.B = l.K.substr(l.K.size() - 8, 4);
    return l;
}

// A null n leaves out the page number and its hyphen. Exam 3, subject "02", examinee "12345", part
// "a", page 1 and ".jpg" give "3-02-000000012345-a-1.jpg".
std::string ImageFileName(int testh, const std::string& kmh, const std::string& ext, const std::string& ksh,
                          const std::string& part, const int* n) {
    CUtils::CheckPathComponent(kmh, "科目号");
    CUtils::CheckPathComponent(ksh, "考生号");
    std::string K = PadLeft(ksh, 12);
    std::string name = n ? fmt::format("{}-{}-{}-{}-{}{}", testh, kmh, K, part, *n, ext)
                         : fmt::format("{}-{}-{}-{}{}", testh, kmh, K, part, ext);
    // This check also covers part and ext, which were not tested on their own.
    CUtils::CheckPathComponent(name, "图像文件名");
    return name;
}

} // namespace

bool CUtils::IsSafePathComponent(std::string_view text, std::string* reason) {
    const char* why = nullptr;
    // The first rule that fails supplies the reason. ".." is refused anywhere in the text, a
    // single dot only when it is the whole text, so "a.jpg" passes. reason is left untouched for a
    // usable text.
    if (text.empty())
        why = "为空";
    else if (text == "." || text.find("..") != std::string_view::npos)
        why = "含有\".\"或\"..\"";
    else if (text.find_first_of("/\\") != std::string_view::npos)
        why = "含有路径分隔符";
    else {
        for (unsigned char c : text) {
            if (c < 0x20 || c == 0x7F) {
                why = "含有控制字符";
                break;
            }
        }
    }
    if (why && reason)
        *reason = why;
    return why == nullptr;
}

void CUtils::CheckPathComponent(std::string_view text, std::string_view what) {
    std::string reason;
    if (!IsSafePathComponent(text, &reason))
        throw PathError(fmt::format("{}\"{}\"不能用作文件或文件夹名:{}", what, Printable(text), reason));
}

void CUtils::EnsureFolder(const std::string& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return;
    if (fs::create_directory(folder, ec))
        return;
    // A separate error code keeps the one from create_directory for the message below.
    // create_directory makes one level only, so the parent must exist already.
    std::error_code again;
    if (fs::is_directory(folder, again)) // made meanwhile by another thread or program
        return;
    throw PathError(fmt::format("无法创建文件夹:{} ({})", folder, ec ? ec.message() : "已有同名文件"));
}

// The number is checked before padding, since an empty one would otherwise turn into twelve zeros.
// Root "/img", exam 3, subject "02", examinee "12345" and dtk set give
// "/img/3/02/dtk/0000/0001/000000012345". Without create the disk is not touched.
std::string CUtils::MakeImageFolder(const std::string& root, int testh, const std::string& kmh,
                                    const std::string& ksh, int create, int dtk) {
    CheckPathComponent(kmh, "科目号");
    CheckPathComponent(ksh, "考生号");
    ExamineeLevels l = LevelsOf(ksh);
    std::string path = root;
    if (create)
        EnsureFolder(path);
    std::vector<std::string> levels = {IntToStr(testh), kmh};
    if (dtk)
        levels.emplace_back("dtk");
    levels.insert(levels.end(), {l.A, l.B, l.K});
    for (const std::string& level : levels) {
        path += "/" + level;
        if (create)
            EnsureFolder(path);
    }
    return path;
}

std::string CUtils::GetCardImageFolder(const std::string& root, int testh, const std::string& kmh,
                                       const std::string& ksh, int create) {
    return MakeImageFolder(root, testh, kmh, ksh, create, 0);
}

std::string CUtils::MakeCardImageFilePath(const std::string& root, const std::string& ext, int testh,
                                          const std::string& kmh, const std::string& ksh,
                                          const std::string& part, int n) {
    // The name comes first so that a bad part or extension throws before any folder is created.
    std::string name = ImageFileName(testh, kmh, ext, ksh, part, &n);
    return MakeImageFolder(root, testh, kmh, ksh, 1, 0) + "/" + name;
}

std::string CUtils::MakeImagePath(const std::string& root, const std::string& ext, int testh,
                                  const std::string& kmh, const std::string& ksh, const std::string& part) {
    std::string name = ImageFileName(testh, kmh, ext, ksh, part, nullptr);
    return MakeImageFolder(root, testh, kmh, ksh, 1, 1) + "/" + name;
}

std::string CUtils::MakeCardImagePath(const std::string& ext, int testh, const std::string& kmh,
                                      const std::string& ksh, const std::string& part, int n) {
    // ImageFileName also checks kmh and ksh, which go into the path below without another test.
    std::string name = ImageFileName(testh, kmh, ext, ksh, part, &n);
    ExamineeLevels l = LevelsOf(ksh);
    return fmt::format("{}\\{}\\{}\\{}\\{}\\{}", testh, kmh, l.A, l.B, l.K, name);
}

std::string CUtils::MakeCardImagePathNoPage(const std::string& ext, int testh, const std::string& kmh,
                                            const std::string& ksh, const std::string& part) {
    std::string name = ImageFileName(testh, kmh, ext, ksh, part, nullptr);
    ExamineeLevels l = LevelsOf(ksh);
    return fmt::format("{}\\{}\\dtk\\{}\\{}\\{}\\{}", testh, kmh, l.A, l.B, l.K, name);
}

std::string CUtils::MakeRollCallImagePath(const std::string& root, const std::string& ext, int testh,
                                          const std::string& kmh, const std::string& key, int create) {
    CheckPathComponent(kmh, "科目号");
    CheckPathComponent(key, "点名卡号");
    std::string name = kmh + "_" + key + ext;
    CheckPathComponent(name, "图像文件名");
    // Only the last eight characters choose the folders: "12345" becomes "0001/2345" and
    // "202400123456" becomes "0012/3456". The file name keeps the whole key, so keys with the same
    // ending stay apart.
    std::string k8 = key.size() > 8 ? key.substr(key.size() - 8) : PadLeft(key, 8);
    std::string path = root;
    if (create)
        EnsureFolder(path);
    for (const std::string& level : {IntToStr(testh), kmh, k8.substr(0, 4), k8.substr(4)}) {
        path += "/" + level;
        if (create)
            EnsureFolder(path);
    }
    return path + "/" + name;
}

std::string CUtils::MakeImageFileName(int testh, const std::string& kmh, const std::string& ext,
                                      const std::string& ksh, const std::string& part, int n) {
    return ImageFileName(testh, kmh, ext, ksh, part, &n);
}

std::string CUtils::MakeImageFileNameNoPage(int testh, const std::string& kmh, const std::string& ext,
                                            const std::string& ksh, const std::string& part) {
    return ImageFileName(testh, kmh, ext, ksh, part, nullptr);
}

std::string CUtils::GetFileNameOfPath(const std::string& path) {
    // Both separators count, so paths from MakeCardImagePath work too. A path that ends in a
    // separator gives an empty name.
    std::size_t p = path.find_last_of("/\\");
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::vector<std::string> CUtils::ListFiles(const std::string& folder, const std::string& ext,
                                           bool* truncated) {
    helper_coffs::ffsco finder;
    finder.Find(folder, "*" + ext);
    if (truncated)
        *truncated = finder.LimitReached();
    std::vector<std::string> names;
    for (const std::string& path : finder.files)
        names.push_back(GetFileNameOfPath(path));
    return names;
}
