/*
 * Runs stored card images through page processing again by filling in the steps of a
 * StoredPageWalk. The chosen names become pages of one folder, and each step maps to a screen
 * callback or to a move into backup. The fromErrors flag decides three things together: the
 * processing mode, the file name handed to processing, and whether a side file goes with an
 * accepted image.
 */
#include "homework/HomeworkReprocess.h"

#include "common/CUtils.h"
#include "common/StoredPageWalk.h"

#include <exception>

namespace HomeworkReprocess {

void Run(bool fromErrors, bool all, const std::vector<std::string>& names,
         const HomeworkFolders::Folder& folder, const HomeworkFolders::Folder& backup, int duplex,
         const std::string& ext, int& runAbort, const Screen& screen) {
    if (names.empty()) {
        screen.tell(all ? "没有图片需要处理" : "请选择要处理的图片!");
        return;
    }
    std::vector<StoredPageWalk::Page> pages;
    std::string backupDir;
    // Both folders are built before the walk begins, so a builder that throws ends the command
    // while the screen's commands are still enabled.
    try {
        const std::string dir = folder();
        backupDir = backup();
        for (const std::string& name : names)
            pages.push_back({dir, name});
    } catch (const std::exception& e) {
        screen.tell(e.what());
        return;
    }
    const int mode = fromErrors ? kModeByHand : kModeWalk;

    // The step functions hold references to locals and parameters of this call, so they must not
    // be used after it returns.
    StoredPageWalk::Steps steps;
    steps.begin = [&] { screen.enableCommands(false); };
    steps.end = [&] {
        screen.enableCommands(true);
        screen.refresh();
    };
    steps.show = [&](const StoredPageWalk::Page& page) { screen.selectRow(page.name); };
    steps.process = [&](const StoredPageWalk::Page& page, int side) {
        // An image that does not load is passed over, as a page that was not accepted.
        if (!screen.showImage(page.folder + "/" + page.name))
            return -1;
        return screen.processPage(side, mode, fromErrors ? std::string() : page.name);
    };
    steps.accepted = [&](const StoredPageWalk::Page& page) {
        std::string report;
        const std::string path = page.folder + "/" + page.name;
        const bool moved = fromErrors ? HomeworkFolders::MoveErrorToBackup(path, backupDir, report)
                                      : HomeworkFolders::MoveToBackup(path, backupDir, report);
        if (moved)
            return true;
        // The command ends at an image or side file that stays where it was.
        screen.tell(report);
        return false;
    };
    // The page text is read afresh at each call, after processing may have changed it. With duplex
    // on, "1" asks for the other side, while "2" or an empty text does not.
    steps.otherSideDue = [&] {
        const std::string page = screen.lastPageText();
        return duplex != 0 && !page.empty() && CUtils::ToInt(page) % 2 != 0;
    };
    StoredPageWalk::Run(pages, ext, runAbort, steps);
}

} // namespace HomeworkReprocess
