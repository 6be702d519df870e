/*
 * Checks how recognition results are painted over a page image, by recording the drawing calls
 * instead of painting. Group grids, marked cells and located marks reach the view as lines and
 * rectangles whose end points are inclusive, and InvalidateView follows once a batch has drawn
 * something. The tests compare the ordered calls, their number or single entries. The later ones
 * first turn a page into its stored result string, the only description of the page that
 * drawResultString is given, so they depend on writing and reading that string as well.
 */
#include "recognition/ResultDraw.h"

#include "recognition/ResultString.h"
#include "recognition/TImageDrawTarget.h"
#include "recognition/TMbLocateImg.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TOmrGroup.h"
#include "recognition/TPaperPage.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Records every call as text: "R x1 y1 x2 y2", "L x1 y1 x2 y2", "I".
class RecordingView : public TImageDrawTarget {
public:
    int DrawImageRect(int x1, int y1, int x2, int y2, int rop2) override {
        // R2_NOTXORPEN restores the pixels when the same shape is drawn twice, so hiding a mark
        // means drawing it again. Any other pen mode would break that.
        EXPECT_EQ(rop2, R2_NOTXORPEN);
        calls.push_back(fmt::format("R {} {} {} {}", x1, y1, x2, y2));
        return 1;
    }
    int DrawImageLine(int x1, int y1, int x2, int y2, int rop2) override {
        EXPECT_EQ(rop2, R2_NOTXORPEN);
        calls.push_back(fmt::format("L {} {} {} {}", x1, y1, x2, y2));
        return 1;
    }
    void InvalidateView() override { calls.push_back("I"); }
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

// Two items of two options at (100, 200), 40 x 20, shifted by (10, -5): on the
// image its left edge is 90 and its top 205.
std::unique_ptr<TOmrGroup> twoByTwo(int direction) {
    auto g = std::make_unique<TOmrGroup>(2, 2);
    g->omrGroupDirection = direction;
    g->x = 100;
    g->y = 200;
    g->width = 40;
    g->height = 20;
    g->dx = 10;
    g->dy = -5;
    // Borders come in pairs counted from the group's edge: option 0 spans 2 to 8 and option 1
    // spans 22 to 28, which is 92 to 98 and 112 to 118 on the image.
    g->ax = {2, 8, 22, 28};
    g->ay = {1, 9, 11, 0}; // a border of 0 is not drawn
    g->allocAnswerTable();
    return g;
}

TEST(ResultDraw, GridSkipsZeroBordersAndSevenSegmentUsesThreeByTwo) {
    RecordingView v;
    auto g = twoByTwo(1);
    drawGroupGrid(&v, g.get());
    // Three row lines run from 90 to 90 + 40 - 1 = 129, then four column lines run from 205 to 205
    // + 20 - 1 = 224.
    EXPECT_EQ(v.calls, (Calls{"L 90 206 129 206", "L 90 214 129 214", "L 90 216 129 216", "L 92 205 92 224",
                              "L 98 205 98 224", "L 112 205 112 224", "L 118 205 118 224", "I"}));

    RecordingView seven;
    TOmrGroup d(1, 10);
    d.fillType = 3;
    d.width = 10;
    d.height = 10;
    // Twenty borders are supplied each way, but fill type 3 draws six row lines and four column
    // lines, with one InvalidateView after them.
    d.ax.assign(20, 1);
    d.ay.assign(20, 2);
    drawGroupGrid(&seven, &d);
    EXPECT_EQ(seven.calls.size(), 6u + 4u + 1u);
}

TEST(ResultDraw, MarkedCellsFollowTheDirection) {
    RecordingView across, down;
    auto a = twoByTwo(1);
    a->answerTable = {"01", "00"};
    drawGroupMarks(&across, a.get());
    // The "1" is item 0, option 1. Its cell, 112 to 118 by 206 to 214, grows by 2 on every side.
    EXPECT_EQ(across.calls, (Calls{"R 110 204 120 216", "I"}));

    // Direction 2: answer row 0 is option 0, its characters run over the items.
    auto b = twoByTwo(2);
    b->answerTable = {"01", "00"};
    drawGroupMarks(&down, b.get());
    // The "1" is now item 1, option 0. The zero border is skipped in the grid but still used here:
    // the bottom is 205 + 0 + 2 = 207, above the top at 205 + 11 - 2 = 214.
    EXPECT_EQ(down.calls, (Calls{"R 90 214 100 207", "I"}));

    RecordingView none;
    // Fill type 3 has no cells to mark, so not even InvalidateView is called.
    b->fillType = 3;
    drawGroupMarks(&none, b.get());
    EXPECT_TRUE(none.calls.empty());
}

TEST(ResultDraw, MarkRectShowsHidesAndToggles) {
    TMbLocateImg m;
    m.x = 10;
    m.y = 20;
    m.setWidth(5);
    m.setHeight(6);
    RecordingView v;
    // Mode 1 shows, 0 hides and 2 toggles. The mark's shown field remembers the state, so a
    // repeated show or hide draws nothing; a second drawing would undo the first.
    drawMarkRect(&v, &m, 1);
    drawMarkRect(&v, &m, 1);
    EXPECT_EQ(v.calls, (Calls{"R 10 20 14 25", "I"}));
    drawMarkRect(&v, &m, 0);
    drawMarkRect(&v, &m, 0);
    drawMarkRect(&v, &m, 2);
    drawMarkRect(&v, &m, 2);
    // Show, hide and two toggles each add a rectangle and an InvalidateView, 4 x 2 = 8 calls.
    EXPECT_EQ(v.calls.size(), 8u);
    EXPECT_EQ(m.shown, 0);
}

TEST(ResultDraw, StoredResultStringDrawsGroupsFoundMarksAndCheckPoints) {
    TMbTemplate templ(2);
    TMbPage* tp = templ.pages[1].get();
    auto addMark = [](auto& slot, int x, int y, int w, int h) {
        slot = std::make_unique<TMbLocateImg>();
        slot->x = x;
        slot->y = y;
        slot->setWidth(w);
        slot->setHeight(h);
    };
    addMark(tp->marks[0], 100, 90, 40, 40);
    addMark(tp->marks[1], 900, 90, 40, 40); // not found: not drawn
    addMark(tp->checkPoints[3], 500, 600, 20, 10);
    TPaperPage page;
    page.templ = &templ;
    page.pageno = 1;
    page.dx = 4;
    page.dy = -3;
    page.foundRate[0] = 92;
    // A found mark is drawn at this position with its template size, 97 + 40 - 1 = 136, and not at
    // the template's own 100, 90.
    page.foundPos[0] = {97, 94};
    auto g = twoByTwo(1);
    g->answerTable = {"10", "01"};
    page.groups.push_back(std::move(g));
    const std::string stored = toResultString(&page);

    RecordingView v;
    drawResultString(&v, stored, true, true);
    // The check point has no found position, so the page shift is subtracted from its template
    // place: 500 - 4 = 496 and 600 + 3 = 603. Found marks and check points share the last
    // InvalidateView.
    EXPECT_EQ(v.calls,
              (Calls{"L 90 206 129 206", "L 90 214 129 214", "L 90 216 129 216", "L 92 205 92 224",
                     "L 98 205 98 224", "L 112 205 112 224", "L 118 205 118 224", "I", "R 90 204 100 216",
                     "R 110 214 120 207", "I", "R 97 94 136 133", "R 496 603 515 612", "I"}));

    RecordingView marksOnly;
    drawResultString(&marksOnly, stored, false, false);
    EXPECT_EQ(marksOnly.calls, (Calls{"R 90 204 100 216", "R 110 214 120 207", "I"}));
}

// Stored positions and sizes at the ends of the int range: the sums do not
// overflow and what reaches the view stays within a range it can scale.
TEST(ResultDraw, ExtremeStoredValuesAreClipped) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    TMbTemplate templ(1);
    auto& c = templ.pages[0]->checkPoints[0];
    c = std::make_unique<TMbLocateImg>();
    c->x = kMin;
    c->y = kMax;
    c->setWidth(kMax);
    c->setHeight(kMax);
    TPaperPage page;
    page.templ = &templ;
    page.dx = kMax;
    page.dy = kMin;
    page.foundRate[0] = 90;
    page.foundPos[0] = {kMax, kMax};
    templ.pages[0]->marks[0] = std::make_unique<TMbLocateImg>();
    templ.pages[0]->marks[0]->setWidth(kMax);
    auto g = twoByTwo(1);
    // The left edge, x - dx, comes to 4294967295, which an int cannot hold, so the subtraction
    // needs a wider type before clipping.
    g->x = kMax;
    g->dx = kMin;
    g->width = kMax;
    g->ay = {kMax, kMin, kMax, kMin};
    g->answerTable = {"11", "11"};
    page.groups.push_back(std::move(g));

    RecordingView v;
    drawResultString(&v, toResultString(&page), true, true);
    ASSERT_FALSE(v.calls.empty());
    const std::string far = std::to_string(1 << 24);
    EXPECT_EQ(v.calls.front(), "L " + far + " " + far + " " + far + " " + far);
    for (const std::string& call : v.calls)
        for (const std::string& big : {std::to_string(kMax), std::to_string(kMin)})
            EXPECT_EQ(call.find(big), std::string::npos) << call;
}

TEST(ResultDraw, UnreadableResultStringDrawsNothing) {
    for (const std::string text : {"", "dx=0~~dy=0", "dx=0~~dy=0~~pageno=99~~page=N"}) {
        // A fresh view for each text keeps calls from one case out of the next.
        RecordingView v;
        drawResultString(&v, text, true, true);
        EXPECT_TRUE(v.calls.empty()) << text;
    }
}

} // namespace
