#include "common/StoredPageWalk.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using StoredPageWalk::Page;

// A screen as the walk sees it: what each name gives when processed, which accepted pages ask for
// their other side, and the log of every step in order.
struct Screen {
    std::map<std::string, int> results; // name -> processing result; missing names give -1
    std::vector<std::string> wantOther; // accepted names whose other side is due
    std::string refuseMove;             // the accepted name whose move fails
    std::string abortAt;                // the name whose processing sets the run-abort flag
    std::string throwAt;                // the name whose processing throws
    std::vector<std::string> log;
    std::string last;
    int abortFlag = 0;

    StoredPageWalk::Steps Steps() {
        StoredPageWalk::Steps s;
        s.begin = [this] { log.push_back("off"); };
        s.end = [this] { log.push_back("on"); };
        s.show = [this](const Page& p) { log.push_back("show " + p.name); };
        s.process = [this](const Page& p, int side) {
            log.push_back("process " + p.folder + "/" + p.name + " " + std::to_string(side));
            last = p.name;
            if (p.name == abortAt)
                abortFlag = 1;
            if (p.name == throwAt)
                throw std::runtime_error("failed");
            const auto it = results.find(p.name);
            return it == results.end() ? -1 : it->second;
        };
        s.accepted = [this](const Page& p) {
            log.push_back("move " + p.name);
            return p.name != refuseMove;
        };
        s.otherSideDue = [this] {
            for (const std::string& n : wantOther)
                if (n == last)
                    return true;
            return false;
        };
        return s;
    }
    void Run(const std::vector<std::string>& names) {
        std::vector<Page> pages;
        for (const std::string& n : names)
            pages.push_back({"error", n});
        StoredPageWalk::Run(pages, ".jpg", abortFlag, Steps());
    }
};

// Each page of the list is shown and processed as a first side; an accepted first side that asks
// for it brings its other side (by the second counter) as side 2, which a missing file leaves
// silent; a page that is not accepted is not moved.
TEST(StoredPageWalk, FirstSidesThenTheirOtherSides) {
    Screen s;
    s.results = {
        {"1001_1001_5.jpg", 0}, {"1002_1002_5.jpg", 0}, {"1004_1004_5.jpg", 0}, {"1005_1005_5.jpg", 7}};
    s.wantOther = {"1001_1001_5.jpg", "1004_1004_5.jpg"};
    s.Run({"1001_1001_5.jpg", "1004_1004_5.jpg", "1005_1005_5.jpg"});
    EXPECT_EQ(s.log, (std::vector<std::string>{
                         "off", "show 1001_1001_5.jpg", "process error/1001_1001_5.jpg 1",
                         "move 1001_1001_5.jpg", "process error/1002_1002_5.jpg 2", "move 1002_1002_5.jpg",
                         "show 1004_1004_5.jpg", "process error/1004_1004_5.jpg 1", "move 1004_1004_5.jpg",
                         "process error/1003_1003_5.jpg 2", "show 1005_1005_5.jpg",
                         "process error/1005_1005_5.jpg 1", "on"}));
}

// Whatever ends the walk, the end step runs once: the run-abort flag (cleared), a move that fails,
// a processing step that throws, and an empty list.
TEST(StoredPageWalk, EveryEndRunsTheEndStep) {
    const std::vector<std::string> names{"1_1_5.jpg", "3_3_5.jpg"};
    {
        Screen s;
        s.abortAt = "1_1_5.jpg";
        s.Run(names);
        EXPECT_EQ(s.abortFlag, 0);
        EXPECT_EQ(s.log,
                  (std::vector<std::string>{"off", "show 1_1_5.jpg", "process error/1_1_5.jpg 1", "on"}));
    }
    {
        Screen s;
        s.results = {{"1_1_5.jpg", 0}, {"2_2_5.jpg", 0}, {"3_3_5.jpg", 0}};
        s.wantOther = {"1_1_5.jpg"};
        s.refuseMove = "2_2_5.jpg";
        s.Run(names);
        EXPECT_EQ(s.log.back(), "on");
        EXPECT_EQ(s.log[s.log.size() - 2], "move 2_2_5.jpg");
    }
    {
        Screen s;
        s.throwAt = "1_1_5.jpg";
        EXPECT_THROW(s.Run(names), std::runtime_error);
        EXPECT_EQ(s.log.back(), "on");
    }
    {
        Screen s;
        s.Run({});
        EXPECT_EQ(s.log, (std::vector<std::string>{"off", "on"}));
    }
}

// The screen's own stop ends the walk after the page like the flag, and a flag set before the walk
// ends it after the first page.
TEST(StoredPageWalk, ScreenStopAndAStandingFlag) {
    Screen s;
    s.abortFlag = 1;
    s.Run({"1_1_5.jpg", "3_3_5.jpg"});
    EXPECT_EQ(s.abortFlag, 0);
    EXPECT_EQ(s.log.size(), 4u);

    Screen t;
    StoredPageWalk::Steps steps = t.Steps();
    steps.stopped = [] { return true; };
    StoredPageWalk::Run({{"scan", "1_1_5.jpg"}, {"scan", "3_3_5.jpg"}}, ".jpg", t.abortFlag, steps);
    EXPECT_EQ(t.log, (std::vector<std::string>{"off", "show 1_1_5.jpg", "process scan/1_1_5.jpg 1", "on"}));
}

} // namespace
