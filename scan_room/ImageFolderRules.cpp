/*
 * Links each image to its .ini side file and carries out bulk moves between folders. An error row
 * is built by deriving the side file's name from the image name and reading its MSG section. Moves
 * collect the names that failed instead of stopping, and such a list can be turned into a bounded
 * message. No state is kept between calls.
 */
#include "scan_room/ImageFolderRules.h"

#include "common/CIniFile.h"
#include "common/CUtils.h"
#include "platform/files/MoveFile.h"

#include <fmt/format.h>

namespace ImageFolderRules {

std::string SideFileOf(const std::string& imagePath) {
    const std::size_t slash = imagePath.find_last_of("/\\");
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    // The search starts behind the last slash, so "a.b/c.1.jpg" gives "a.b/c.ini".
    const std::size_t dot = imagePath.find('.', start);
    return imagePath.substr(0, dot == std::string::npos ? imagePath.size() : dot) + ".ini";
}

ErrorRow ReadErrorRow(const std::string& folder, const std::string& name) {
    ErrorRow row;
    row.name = name;
    CIniFile ini;
    ini.SetFolder(folder);
    ini.SetFileName(CUtils::GetFileNameOfPath(SideFileOf(name)));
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
    // An odd ssxh raises the alarm: 3 does, 4 does not, nor does the preset 0.
    row.alarm = ssxh % 2 != 0;
    return row;
}

std::vector<std::string> MoveImages(const std::string& from, const std::string& to, const std::string& ext) {
    std::vector<std::string> failed;
    for (const std::string& name : CUtils::ListFiles(from, ext))
        if (!moveFile(from + "/" + name, to + "/" + name))
            failed.push_back(name);
    return failed;
}

std::string FailedFilesText(const std::string& head, const std::vector<std::string>& names) {
    constexpr std::size_t kShown = 20;
    std::string text = head;
    for (std::size_t i = 0; i < names.size() && i < kShown; ++i)
        text += "\n" + names[i];
    // With 23 names, 20 are listed and this line reports the other 3.
    if (names.size() > kShown)
        text += fmt::format("\n... 另有{}个文件", names.size() - kShown);
    return text;
}

} // namespace ImageFolderRules
