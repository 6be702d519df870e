// The homework screen's four commands that run stored card images through page processing again:
// "识别选定" and "识别全部" over the images waiting in "scan" (mode -9004: a page that fails is
// filed in "error" by page processing), "处理选定" and "处理全部" over the failed images in "error"
// (mode -9001: the operator may enter the scores by hand). An accepted image goes to "backup"; one
// of "error" takes its side file with it, and a side file that cannot be removed ends the command
// with the reason. With two-sided scanning an accepted odd page brings the other side of its sheet.
// The commands are off while the walk runs and on again afterwards, and both lists are filled
// again, however the walk ends. Everything runs on the UI thread.
#pragma once

#include "homework/HomeworkFolders.h"

#include <functional>
#include <string>
#include <vector>

namespace HomeworkReprocess {

// Page processing modes of the homework screen.
constexpr int kModeByHand = -9001;
constexpr int kModeWalk = -9004;

// What the walk does on the screen.
struct Screen {
    std::function<void(bool on)> enableCommands;
    // Both lists filled again from their folders and the controls from the members.
    std::function<void()> refresh;
    // The list row of the image selected, focused and scrolled into view.
    std::function<void(const std::string& name)> selectRow;
    // The image view releases its image and shows the file; false when nothing could be loaded.
    std::function<bool(const std::string& path)> showImage;
    // Page processing of the shown image, not live and without a picture handed in, with counters
    // side and side; 0 when the page was accepted.
    std::function<int(int side, int mode, const std::string& fileName)> processPage;
    // The page text of the page accepted last (the screen's last page).
    std::function<std::string()> lastPageText;
    std::function<void(const std::string& text)> tell;
};

// fromErrors: the failed list's commands, else the unrecognised list's. names: the chosen rows'
// file names, in list order (every row for all). folder is "error" or "scan" as fromErrors says.
// duplex: the two-sided setting as the command starts. runAbort: the process-wide run-abort flag.
void Run(bool fromErrors, bool all, const std::vector<std::string>& names,
         const HomeworkFolders::Folder& folder, const HomeworkFolders::Folder& backup, int duplex,
         const std::string& ext, int& runAbort, const Screen& screen);

} // namespace HomeworkReprocess
