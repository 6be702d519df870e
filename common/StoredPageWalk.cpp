/*
 * Runs the caller's steps over a list of pages, front side first and then, when due, the partner
 * image as side 2. Run brackets Walk with begin and end, and Walk leaves early on a failed move or
 * a stop.
 */
#include "common/StoredPageWalk.h"

#include "common/ImageFolderRules.h"

namespace StoredPageWalk {

namespace {

// Processes one page; false when the walk ends here because the accepted image could not be moved.
bool ProcessOne(const Page& page, int side, const Steps& steps, bool& acceptedPage) {
    acceptedPage = steps.process(page, side) == 0;
    // Without an accepted step, an accepted page simply counts as moved.
    if (acceptedPage && steps.accepted && !steps.accepted(page))
        return false;
    return true;
}

void Walk(const std::vector<Page>& pages, const std::string& ext, int& runAbort, const Steps& steps) {
    for (const Page& page : pages) {
        if (steps.show)
            steps.show(page);
        bool acceptedPage = false;
        if (!ProcessOne(page, 1, steps, acceptedPage))
            return;
        if (acceptedPage && steps.otherSideDue && steps.otherSideDue()) {
            if (const auto other = ImageFolderRules::PartnerImageName(page.name, ext)) {
                bool acceptedOther = false;
                if (!ProcessOne({page.folder, *other}, 2, steps, acceptedOther))
                    return;
            }
        }
        // Checked only after both sides, so a stop never separates a sheet's second side from its
        // first.
        if (runAbort != 0 || (steps.stopped && steps.stopped())) {
            runAbort = 0;
            return;
        }
    }
}

} // namespace

void Run(const std::vector<Page>& pages, const std::string& ext, int& runAbort, const Steps& steps) {
    if (steps.begin)
        steps.begin();
    try {
        Walk(pages, ext, runAbort, steps);
    } catch (...) {
        // Runs end before rethrowing, so the screen's commands come back even when a step throws.
        if (steps.end)
            steps.end();
        throw;
    }
    if (steps.end)
        steps.end();
}

} // namespace StoredPageWalk
