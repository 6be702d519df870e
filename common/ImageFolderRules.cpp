/*
 * Works out names and paths for page images and carries a failed page from the scan folder to the
 * error folder. The name rules parse three numbers out of an image name and build a free name or
 * the other side's name from them. FileFailedPage checks the name, has WriteWholeErrorPair write
 * the image and its side file, and removes the scanned page last. ReadErrorRow later reads such a
 * side file back for the list. Nothing is held between calls, so the folders on disk are the only
 * shared state.
 */
#include "common/ImageFolderRules.h"

#include "common/CIniFile.h"
#include "common/CUtils.h"
#include "platform/files/MoveFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <system_error>

namespace fs = std::filesystem;

namespace ImageFolderRules {

namespace {

// Accepts a leading "+", which std::from_chars refuses by itself. The whole token must be used up:
// "12x" returns false, although out has then already been set to 12.
bool WholeInt(std::string_view token, int& out) {
    const char* first = token.data();
    const char* last = first + token.size();
    if (first != last && *first == '+')
        ++first;
    auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && end == last && first != last;
}

// A whole decimal number at the front of text, up to end; false when none is there.
bool ReadNumber(std::string_view text, int& value) {
    const auto* first = text.data();
    const auto* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && ptr == last;
}

} // namespace

bool ParseImageNumbers(const std::string& name, int& a, int& b, int& c) {
    const std::string base = name.substr(0, name.find('.'));
    const std::vector<std::string> parts = CUtils::SplitToList(base, "_");
    if (parts.size() != 3)
        return false;
    // Parsed into a local array first, so the caller's a, b and c stay unchanged unless all three
    // parts are whole numbers.
    int n[3];
    for (int i = 0; i < 3; ++i)
        if (!WholeInt(parts[i], n[i]))
            return false;
    a = n[0];
    b = n[1];
    c = n[2];
    return true;
}

std::string FreeImageName(const std::string& folder, const std::string& name) {
    std::error_code ec;
    // A failed existence check also returns false, but sets ec. Testing ec keeps a name that could
    // not be checked from being taken as free.
    if (!fs::exists(fs::path(folder) / name, ec) && !ec)
        return name;
    int a = 0, b = 0, c = 0;
    if (!ParseImageNumbers(name, a, b, c))
        return {};
    const auto dot = name.find('.');
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    // The third number is the run's start time: a few steps on it never meet another run's pages.
    for (int step = 1; step <= 1000 && c < std::numeric_limits<int>::max() - step; ++step) {
        std::string other = fmt::format("{}_{}_{}{}", a, b, c + step, ext);
        if (!fs::exists(fs::path(folder) / other, ec) && !ec)
            return other;
    }
    return {};
}

std::string OneLine(std::string message) {
    message.erase(std::remove(message.begin(), message.end(), '\n'), message.end());
    return message;
}

std::optional<std::string> PartnerImageName(const std::string& name, const std::string& ext) {
    const auto u1 = name.find('_');
    if (u1 == std::string::npos)
        return std::nullopt;
    const auto u2 = name.find('_', u1 + 1);
    if (u2 == std::string::npos)
        return std::nullopt;
    const auto dot = name.find('.', u2 + 1);
    const std::string_view view(name);
    int a = 0, b = 0, c = 0;
    // Each piece must be a number to its last character, so a fourth "_" part makes the stamp
    // unreadable and yields no partner.
    if (!ReadNumber(view.substr(0, u1), a) || !ReadNumber(view.substr(u1 + 1, u2 - u1 - 1), b) ||
        !ReadNumber(view.substr(u2 + 1, dot == std::string::npos ? std::string::npos : dot - u2 - 1), c))
        return std::nullopt;
    // The second counter decides the direction and both counters move together. With ext ".jpg",
    // "5_4_100.bmp" gives "4_3_100.jpg", and "4_3_100.bmp" gives "5_4_100.jpg". A second counter
    // of 0 would become -1, so it has no partner.
    if (b % 2 == 0) {
        --a;
        --b;
    } else {
        ++a;
        ++b;
    }
    if (a < 0 || b < 0)
        return std::nullopt;
    return fmt::format("{}_{}_{}{}", a, b, c, ext);
}

std::string SideFileOf(const std::string& imagePath) {
    const std::size_t slash = imagePath.find_last_of("/\\");
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = imagePath.find('.', start);
    return imagePath.substr(0, dot == std::string::npos ? imagePath.size() : dot) + ".ini";
}

ErrorRow ReadErrorRow(const std::string& folder, const std::string& name) {
    ErrorRow row;
    row.name = name;
    CIniFile ini;
    ini.SetFolder(folder);
    ini.SetFileName(CUtils::GetFileNameOfPath(SideFileOf(name)));
    // Without a readable side file the row keeps its name, but number and message stay empty.
    if (ini.OpenRead() == 0) {
        row.alarm = true;
        return row;
    }
    int ssxh = 0, scanxh = 0;
    ini.ReadInt("MSG", "ssxh", ssxh);
    ini.ReadInt("MSG", "scanxh", scanxh);
    ini.ReadString("MSG", "msg", row.message);
    ini.Close();
    row.number = fmt::format("{}:{}", ssxh, scanxh);
    row.alarm = ssxh % 2 != 0;
    return row;
}

std::vector<std::string> MoveImages(const std::string& from, const std::string& to, const std::string& ext) {
    std::vector<std::string> failed;
    // A failed move is noted and the loop goes on, so one stuck file does not hold back the
    // others.
    for (const std::string& name : CUtils::ListFiles(from, ext))
        if (!moveFile(from + "/" + name, to + "/" + name))
            failed.push_back(name);
    return failed;
}

bool RemoveFile(const std::string& path, std::string& report) {
    std::error_code ec;
    if (fs::remove(path, ec))
        return true;
    // fs::remove returns false without an error when the file is absent. The code is filled in
    // here so that the report still carries a reason.
    if (!ec)
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
    report = fmt::format("删除文件失败:\n{}\n{}", path, ec.message());
    return false;
}

std::string FailedFilesText(const std::string& head, const std::vector<std::string>& names) {
    constexpr std::size_t kShown = 20;
    std::string text = head;
    for (std::size_t i = 0; i < names.size() && i < kShown; ++i)
        text += "\n" + names[i];
    // With 23 names, 20 are listed and the last line counts the other 3.
    if (names.size() > kShown)
        text += fmt::format("\n... 另有{}个文件", names.size() - kShown);
    return text;
}

bool WriteErrorPair(const std::string& folder, const std::string& base, const std::string& ext, int ssxh,
                    int scanxh, const std::string& message, const SaveImage& save) {
    if (folder.empty())
        return false;
    // The result is kept until the end: the side file is written even if the image failed, and the
    // call still returns false. A failed OpenWrite can leave an image alone in the folder, which
    // WriteWholeErrorPair clears away.
    const bool image = save(folder + "/" + base + ext);
    CIniFile ini;
    ini.SetFolder(folder);
    ini.SetFileName(base + ".ini");
    if (ini.OpenWrite() == 0)
        return false;
    ini.WriteSection("MSG");
    ini.WriteInt("ssxh", ssxh);
    ini.WriteInt("scanxh", scanxh);
    ini.WriteString("msg", OneLine(message));
    return ini.Close() != 0 && image;
}

bool WriteWholeErrorPair(const std::string& folder, const std::string& base, const std::string& ext, int ssxh,
                         int scanxh, const std::string& message, const SaveImage& save) {
    if (WriteErrorPair(folder, base, ext, ssxh, scanxh, message, save))
        return true;
    // Half a pair shows nothing true: neither an image without its message nor the other way.
    if (!folder.empty()) {
        std::error_code ec;
        fs::remove(folder + "/" + base + ext, ec);
        fs::remove(folder + "/" + base + ".ini", ec);
    }
    return false;
}

FiledPage FileFailedPage(const std::string& scan, const std::string& error, const std::string& fileName,
                         const std::string& ext, const std::string& message, const SaveImage& save) {
    std::string reason;
    // Checked before any path is built, because the name goes into both the scan path and the
    // error path.
    if (!CUtils::IsSafePathComponent(fileName, &reason))
        return {Filed::NameRefused, fmt::format("文件名不合法:{}\n{}", fileName, reason)};
    int ssxh = 0, scanxh = 0, start = 0;
    std::string base;
    // The base is rebuilt from the parsed numbers, so "03_2_100.jpg" is filed as "3_2_100". A name
    // without three numbers, such as "page.jpg", keeps its stem "page".
    if (ParseImageNumbers(fileName, ssxh, scanxh, start))
        base = fmt::format("{}_{}_{}", ssxh, scanxh, start);
    else
        base = fs::path(fileName).stem().string();
    const std::string scanPath = scan + "/" + fileName;
    if (!WriteWholeErrorPair(error, base, ext, ssxh, scanxh, message, save))
        return {Filed::NotWritten,
                fmt::format("错误图片保存失败,图片仍在扫描文件夹中:\n{}\n{}", scanPath, OneLine(message))};
    std::error_code ec;
    // A page that is already gone gives false without an error and counts as filed. On a real
    // error the error copy stays, so the page is then in both folders.
    if (!fs::remove(scanPath, ec) && ec)
        return {Filed::NotRemoved, fmt::format("删除文件失败:\n{}\n{}", scanPath, ec.message())};
    return {};
}

} // namespace ImageFolderRules
