// The page-image folders ("scan", "error", "backup") as the scanning screens file their pages,
// without widgets: the numbers an image name carries, the other side of a two-sided sheet, which
// side file belongs to an image, what an error row shows, how a failed page is filed as an error
// image, and the bulk moves between the folders with the names that could not be handled.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ImageFolderRules {

// The three numbers of an image name "a_b_c.ext" (room page, run page, run start). false when the
// name does not carry them: such a file keeps its own name.
bool ParseImageNumbers(const std::string& name, int& a, int& b, int& c);

// A failure message as the side file keeps it: one line, its line breaks taken out.
std::string OneLine(std::string message);

// The image of the other side of a two-sided sheet. Names are "first_second_stamp.ext" with
// counters that differ by one between the two sides: an even second counter pairs with the
// image one lower, an odd one with the image one higher. The partner carries ext (the current
// image type), not the extension of name. Empty when name does not hold two counters and a
// stamp, or the partner's counters would fall below 0.
std::optional<std::string> PartnerImageName(const std::string& name, const std::string& ext);

// name when folder holds no file of that name, else the name with its third number raised until
// it names none, so that a page filed into another folder never replaces one there. Empty when
// no free name is found (a taken name that carries no numbers).
std::string FreeImageName(const std::string& folder, const std::string& name);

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

// Removes a file; false with report set to the path and the reason when it could not be removed. A
// file that is not there cannot be removed either: commands that remove a list of files stop at it.
bool RemoveFile(const std::string& path, std::string& report);

// The operator's text for files that a command could not handle: head, then one name a line (at
// most 20, then how many more).
std::string FailedFilesText(const std::string& head, const std::vector<std::string>& names);

// Writes the page image at a path; false when it could not be written (the writer tells why).
using SaveImage = std::function<bool(const std::string& path)>;

// Writes the error image folder/base+ext through save and its side file (section "MSG": ssxh,
// scanxh and the message on one line); false when either could not be written.
bool WriteErrorPair(const std::string& folder, const std::string& base, const std::string& ext, int ssxh,
                    int scanxh, const std::string& message, const SaveImage& save);

// WriteErrorPair, and when it fails neither half of the pair is left behind.
bool WriteWholeErrorPair(const std::string& folder, const std::string& base, const std::string& ext, int ssxh,
                         int scanxh, const std::string& message, const SaveImage& save);

// A failed page of the "scan" folder filed as an error image. The error copy keeps the page's
// numbers, or the page's own name when it carries none, so that two such pages never share one;
// the page leaves "scan" only once its error copy is on disk, and a half-written copy is removed.
enum class Filed { Done, NameRefused, NotWritten, NotRemoved };
struct FiledPage {
    Filed outcome = Filed::Done;
    std::string text; // what the operator is told, empty when the page was filed
};
FiledPage FileFailedPage(const std::string& scan, const std::string& error, const std::string& fileName,
                         const std::string& ext, const std::string& message, const SaveImage& save);

} // namespace ImageFolderRules
