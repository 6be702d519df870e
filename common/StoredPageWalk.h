// Stored page images processed again, one after the other, as the scanning screens do it for the
// images an operator picks from their lists: the names are taken before the first page (processing
// refills the lists), each page is shown and processed as the first side of a sheet, and after an
// accepted first side that asks for it the image of the sheet's other side (PartnerImageName) is
// processed as its second side. The run-abort flag ends the walk after the page it was set on and
// is cleared. What differs between screens (how a page is processed, where an accepted image goes,
// when the other side is due, what the commands and lists do around the walk) comes as steps.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace StoredPageWalk {

struct Page {
    std::string folder;
    std::string name;
};

struct Steps {
    // Before the first page, and once the walk has ended, however it ended (a step that throws
    // included): the screen's commands off and on again, its lists refreshed. Either may be empty.
    std::function<void()> begin;
    std::function<void()> end;
    // The page's row selected and shown, for a page of the list (not for an other side).
    std::function<void(const Page&)> show;
    // Loads and processes the page; side 1 for a first side, 2 for the other side of the sheet.
    // 0 when the page was accepted.
    std::function<int(const Page&, int side)> process;
    // An accepted page's image moved on; false ends the walk at this page (empty: nothing to do).
    std::function<bool(const Page&)> accepted;
    // After an accepted first side: whether the sheet's other side is processed too.
    std::function<bool()> otherSideDue;
    // A stop of the screen's own besides the run-abort flag (empty: none).
    std::function<bool()> stopped;
};

// Walks pages in order. ext is the image type the other side's image is named with. runAbort is the
// process-wide run-abort flag: looked at after every page of the list, cleared when it was set.
void Run(const std::vector<Page>& pages, const std::string& ext, int& runAbort, const Steps& steps);

} // namespace StoredPageWalk
