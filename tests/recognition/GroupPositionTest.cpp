#include "recognition/GroupPosition.h"

#include "image/CGxImage.h"
#include "recognition/TMbLocateImg.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TOmrGroup.h"
#include "recognition/TOmrGroupDef.h"
#include "recognition/TPaperPage.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

// One item of four options at (50, 20), 156 x 26, on a white page with printed
// lines at the rows given.
struct Fixture {
    cv::Mat pixels{200, 300, CV_8UC1, cv::Scalar(255)};
    std::unique_ptr<CGxImage> image;
    TOmrGroupDef def{1, 4};
    TOmrGroup group;

    explicit Fixture(std::initializer_list<int> lines, int us = 0x80, int top = 20,
                     std::initializer_list<int> columns = {}) {
        for (int y : lines)
            cv::line(pixels, {0, y}, {299, y}, cv::Scalar(0), 1);
        for (int x : columns)
            cv::line(pixels, {x, 0}, {x, 199}, cv::Scalar(0), 1);
        image = std::make_unique<CGxImage>(pixels, true);
        def.x = 50;
        def.y = top;
        def.width = 156;
        def.height = 26;
        def.ax = {6, 29, 46, 69, 86, 109, 126, 149};
        def.ay = {6, 19};
        def.us = us;
        group.initFromDefinition(&def);
        group.image = image.get();
    }
};

TEST(GroupPosition, RowStartSearch) {
    Fixture bothEnds({20, 45});
    EXPECT_EQ(findRowStart(bothEnds.group), kStartInkedBothEnds);

    Fixture clear({});
    EXPECT_EQ(findRowStart(clear.group), kStartNotFound);

    // A margin reaching past the window stops at its last line.
    Fixture shortWindow({});
    shortWindow.group.ySearchMargin = 500;
    EXPECT_EQ(findRowStart(shortWindow.group), kStartNotFound);
}

TEST(GroupPosition, SearchSwitchedByUsOrThePageOptionBits) {
    Fixture off({20, 45}, 0x01);
    EXPECT_EQ(findRowStart(off.group), kStartNoSearch);
    TPaperPage page;
    off.group.page = &page; // option bits -1 leave us in force
    EXPECT_EQ(findRowStart(off.group), kStartNoSearch);
    page.options[1] = 0x80;
    EXPECT_EQ(findRowStart(off.group), kStartInkedBothEnds);
}

// The first row printed 5 lines lower than the shift puts it lowers dy by 5 when
// its borders confirm it; the column search then finds nothing and the new dy
// stays. A lone dark line (a filled cell's edge, boxes dropped out) is not a
// row border: the shift of the placement stays.
TEST(GroupPosition, RowFoundColumnNot) {
    Fixture boxed({20 + 6 + 5, 20 + 19 + 5});
    EXPECT_FALSE(fixPosition(boxed.group));
    EXPECT_EQ(boxed.group.dy, -5);
    EXPECT_EQ(boxed.group.dx, 0);

    Fixture lone({20 + 6 + 5});
    EXPECT_FALSE(fixPosition(lone.group));
    EXPECT_EQ(lone.group.dy, 0);
    EXPECT_EQ(lone.group.dx, 0);
}

// A group at the top edge whose window starts on a printed line and ends clear:
// the row search moves it 19 lines up, across the page edge, and the column
// search finds a ruled column; the border checks then measure above the page,
// which is blank paper, so the borders are not confirmed and both shifts go.
TEST(GroupPosition, BorderChecksAcrossThePageEdge) {
    Fixture edge({2}, 129, 2, {51});
    ASSERT_EQ(findRowStart(edge.group), -13);
    EXPECT_TRUE(fixPosition(edge.group));
    EXPECT_EQ(edge.group.dy, 0);
    EXPECT_EQ(edge.group.dx, 0);
}

TEST(GroupPosition, CheckPointOfAGroup) {
    TMbTemplate templ(1);
    TPaperPage page;
    page.templ = &templ;
    auto point = [](int x, int y) {
        auto m = std::make_unique<TMbLocateImg>(10, 10);
        m->x = x;
        m->y = y;
        return m;
    };
    templ.pages[0]->checkPoints[5] = point(-11, -1);
    templ.pages[0]->checkPoints[3] = point(9, -1);
    EXPECT_EQ(nearestCheckPoint(page, 0, 0), 3); // same distance: the lower slot

    TOmrGroup g;
    g.checkChoice = -2;
    EXPECT_TRUE(testGroupCheckPoint(page, g));
    EXPECT_EQ(g.checkIndex, -2);
    EXPECT_EQ(g.checkRate, 0);

    g.checkChoice = 7; // an empty slot
    EXPECT_TRUE(testGroupCheckPoint(page, g));
    EXPECT_EQ(g.checkIndex, -1);
}

// Groups at the same shift share one search of their check point on the page
// image; another shift, or another image, searches again.
TEST(GroupPosition, CheckPointSearchedOncePerPlace) {
    Fixture f({30, 60});
    TMbTemplate templ(1);
    auto point = std::make_unique<TMbLocateImg>(20, 12);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 20; ++c)
            point->getImgLine(r)[c] = r == 6 ? 0 : 255;
    point->threshold = 128;
    point->x = 120;
    point->y = 24;
    point->minRate = 85;
    templ.pages[0]->checkPoints[0] = std::move(point);
    TPaperPage page;
    page.templ = &templ;
    page.image = std::make_unique<CGxImage>(f.pixels, true);

    TOmrGroup a, b, c;
    c.dy = 4;
    for (TOmrGroup* g : {&a, &b, &c})
        testGroupCheckPoint(page, *g);
    EXPECT_EQ(a.checkIndex, 0);
    EXPECT_EQ(a.checkRate, b.checkRate);
    EXPECT_EQ(page.checkPointSearches.size(), 2u);
    EXPECT_GE(a.checkRate, 85); // the line at y = 30 lies in the point's middle row

    page.image = std::make_unique<CGxImage>(cv::Mat(200, 300, CV_8UC1, cv::Scalar(255)), true);
    testGroupCheckPoint(page, b);
    EXPECT_EQ(page.checkPointSearches.size(), 3u);
    EXPECT_NE(b.checkRate, a.checkRate);
}

} // namespace
