// The room's image folders ("scan", "error", "backup") as the exam-room screen's two image lists
// see them, without widgets: which side file belongs to an image, what an error row shows, and
// the bulk moves and copies between the folders with the names that could not be handled.
#pragma once

#include <string>
#include <vector>

namespace ImageFolderRules {

// The side file of an image: beside it, named after the image's name up to its first "." with
// ".ini". Only the file name is cut, so a "." in a folder name never leads to another file.
std::string SideFileOf(const std::string& imagePath);

// One row of the error list: "ssxh:scanxh" and the message of the image's side file, and the
// image name. alarm (the error colours) for an image whose side file cannot be read or whose
// ssxh is odd.
struct ErrorRow {
    std::string number, message, name;
    bool alarm = false;
};
ErrorRow ReadErrorRow(const std::string& folder, const std::string& name);

// Moves every image of extension ext from one folder into another, replacing a file of the same
// name there; the names of the images that could not be moved (they stay where they were).
std::vector<std::string> MoveImages(const std::string& from, const std::string& to, const std::string& ext);

// The operator's text for files that a command could not handle: head, then one name a line (at
// most 20, then how many more).
std::string FailedFilesText(const std::string& head, const std::vector<std::string>& names);

} // namespace ImageFolderRules
