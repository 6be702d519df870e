// The image folders of a homework question set as the homework screen's commands change them,
// without widgets: deleting the images of its two lists, moving the "scan" folder's images to
// "backup" and back, clearing "backup", and taking an accepted image out of "scan" or "error".
// Only files of the image type ext are handled. Moves replace a file of the same name and work
// across file systems; the files that could not be moved are named to the operator. Removals stop
// at the first file that cannot be removed, with its path and reason.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace HomeworkFolders {

// The screen's message boxes.
struct Prompts {
    std::function<bool(const std::string& question)> ask; // true for Yes
    std::function<void(const std::string& text)> tell;
};

// The folder of the current set that a command works in, built once the command goes ahead. It
// may throw (a set whose numbers cannot name a folder): the text is told and the command ends.
using Folder = std::function<std::string()>;

// The two lists of the screen: the unrecognised images of "scan", the failed ones of "error"
// (each with its side file).
enum class List { Unrecognised, Failed };

// "删除选定" (all false: names are the selected rows' file names) and "删除全部" (all true: every
// row's). Empty choice and the question come first; then each image is removed, on the failed list
// with its side file after it. The unrecognised list ends with "删除成功". true when the list is to
// be filled again (the command reached the folder, whether or not every file went).
bool DeleteImages(List list, bool all, const std::vector<std::string>& names, const Folder& folder,
                  const Prompts& prompts);

// "移到备份": every image of "scan" moved into "backup". true when the list is to be filled again.
bool MoveScansToBackup(const std::string& tth, const Folder& scan, const Folder& backup,
                       const std::string& ext, const Prompts& prompts);
// "清空备份": every image of "backup" removed. The unrecognised list shows "scan" and stays as it is.
void ClearBackup(const std::string& tth, const Folder& backup, const std::string& ext,
                 const Prompts& prompts);
// "从备份恢复": every image of "backup" moved into "scan". ask false (a restore of the screen's own)
// leaves out the set check, the question and the success message. true when the list is to be
// filled again.
bool RestoreFromBackup(const std::string& tth, const Folder& backup, const Folder& scan,
                       const std::string& ext, const Prompts& prompts, bool ask = true);

// An accepted image of "scan" moved into "backup"; an accepted image of "error" moved there too,
// then its side file removed. false with report set when the image or its side file stays.
bool MoveToBackup(const std::string& imagePath, const std::string& backup, std::string& report);
bool MoveErrorToBackup(const std::string& imagePath, const std::string& backup, std::string& report);

} // namespace HomeworkFolders
