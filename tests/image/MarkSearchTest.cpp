// Mark, box, series and grid searches on drawn pages.
#include "image/MarkSearch.h"
#include "image/TImageArea.h"
#include "image/TMarkMargins.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <memory>
#include <vector>

// Found by argument lookup, so beside tagRECT in the global namespace.
static bool operator==(const tagRECT& a, const tagRECT& b) {
    // EXPECT_EQ needs this to compare rectangles; all four edges have to agree.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// GoogleTest prints both rectangles with this when a comparison fails.
static std::ostream& operator<<(std::ostream& os, const tagRECT& r) {
    return os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace {

// A white page with threshold 128.
std::unique_ptr<TImageArea> page(int w, int h) {
    std::unique_ptr<TImageArea> img(TImageArea::create(w, h));
    // clearRect takes the last column and row themselves, not the ones after them, hence the - 1
    // here and in block.
    img->clearRect(0, 0, w - 1, h - 1, 255);
    // The drawings use only 0 and 255, so a threshold of 128 separates ink from paper without
    // doubt.
    img->threshold = 128;
    return img;
}

void block(TImageArea& img, int x, int y, int w, int h) {
    img.clearRect(x, y, x + w - 1, y + h - 1, 0);
}

// A printed frame of 2-pixel lines, outline w x h.
void frame(TImageArea& img, int x, int y, int w, int h) {
    // The lines lie inside the outline and overlap at the corners. A 30 x 20 frame at (40, 30)
    // leaves a white interior from (42, 32) to (67, 47).
    block(img, x, y, w, 2);
    block(img, x, y + h - 2, w, 2);
    block(img, x, y, 2, h);
    block(img, x + w - 2, y, 2, h);
}

// A table of rows x cols cells of 32 x 22 whose neighbours share their lines;
// `skip` leaves one cell (row * cols + col) out.
void table(TImageArea& img, int x, int y, int rows, int cols, int skip = -1) {
    // Cells step by 30 and 20 but measure 32 x 22, so the 2-pixel right line of one cell is also
    // the left line of the next, and likewise downwards. A skipped cell still shows the lines its
    // neighbours draw.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (r * cols + c != skip)
                frame(img, x + c * 30, y + r * 20, 32, 22);
}

// The default limits admit the 20 x 12 marks drawn in these tests; a case overrides them to shut
// such a mark out.
struct Sizes {
    int minW = 15, minH = 8, maxW = 25, maxH = 16;
};

// Both searches get the same window and limits, so a test can run its cases through either with a
// flag.
int markRect(TImageArea* img, int x, int y, int w, int h, Sizes s, tagRECT* r, bool byColumns = false) {
    return byColumns ? findMarkRectByColumns(img, x, y, w, h, 50, 0, s.minW, s.minH, s.maxW, s.maxH, r)
                     : findMarkRect(img, x, y, w, h, 50, 0, s.minW, s.minH, s.maxW, s.maxH, r);
}

} // namespace

TEST(MarkSearch, SolidMarkIsFoundWithItsExactRectangle) {
    auto img = page(200, 120);
    block(*img, 50, 40, 20, 12);
    // Right and bottom are the last inked pixels: 50 + 20 - 1 = 69 and 40 + 12 - 1 = 51.
    const tagRECT expected{50, 40, 69, 51};
    for (bool byColumns : {false, true}) {
        // A new rectangle for each search, so that the second cannot pass on what the first one
        // left there.
        tagRECT r{};
        EXPECT_EQ(markRect(img.get(), 20, 20, 120, 60, {}, &r, byColumns), 100) << byColumns;
        EXPECT_EQ(r, expected) << byColumns;
    }
}

TEST(MarkSearch, MarkBeyondTheSizeLimitsIsNotCutDownToFit) {
    auto img = page(200, 120);
    block(*img, 50, 40, 20, 12);
    auto tall = page(200, 120);
    block(*tall, 50, 30, 20, 24);
    // Each case breaks one limit: 20 columns against at most 18, 12 rows against at most 10, 20
    // columns against at least 22, and 24 rows against at most 16. A search that clipped the mark
    // to the limit would wrongly report a hit.
    struct Case {
        TImageArea* img;
        Sizes sizes;
        const char* what;
    } cases[] = {{img.get(), {15, 8, 18, 16}, "too wide"},
                 {img.get(), {15, 8, 25, 10}, "too high"},
                 {img.get(), {22, 8, 25, 16}, "too narrow"},
                 {tall.get(), {15, 8, 25, 16}, "too tall a bar"}};
    for (const Case& c : cases)
        for (bool byColumns : {false, true}) {
            tagRECT r{};
            EXPECT_LE(markRect(c.img, 20, 20, 120, 80, c.sizes, &r, byColumns), 0)
                << c.what << " " << byColumns;
        }
}

TEST(MarkSearch, MarkSeriesDownAndAcross) {
    auto img = page(200, 200);
    // A step of 22 is 12 rows of ink and 10 of paper. The column ends at row 75, so the window
    // across, which starts at row 140, does not see it, and the window down ends before row 150.
    for (int i = 0; i < 3; ++i)
        block(*img, 30, 20 + i * 22, 20, 12); // 10 rows apart
    for (int i = 0; i < 3; ++i)
        block(*img, 80 + i * 30, 150, 20, 12); // 10 columns apart
    tagRECT rects[kMaxSeriesMarks];
    int densities[kMaxSeriesMarks];
    ASSERT_EQ(findMarksDown(img.get(), 20, 10, 40, 120, 50, 50, 15, 8, 25, 16, rects, densities), 3);
    for (int i = 0; i < 3; ++i) {
        // The marks come back from top to bottom; the last one, i = 2, covers rows 64 to 75.
        EXPECT_EQ(rects[i], (tagRECT{30, 20 + i * 22, 49, 31 + i * 22})) << i;
        EXPECT_EQ(densities[i], 100);
    }
    ASSERT_EQ(findMarksAcross(img.get(), 70, 140, 120, 30, 50, 50, 15, 8, 25, 16, rects, densities), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rects[i], (tagRECT{80 + i * 30, 150, 99 + i * 30, 161})) << i;

    // A series never writes past the arrays it is given.
    std::array<tagRECT, 2> two;
    std::array<int, 2> twoDensities;
    // Three marks are in the window but the arrays hold two. The search stops there and returns 2,
    // which is no error.
    EXPECT_EQ(
        findMarksDown(img.get(), 20, 10, 40, 120, 50, 50, 15, 8, 25, 16, two.data(), twoDensities.data(), 2),
        2);
    // Either output array being null gives -1, even though the window does hold marks.
    EXPECT_EQ(findMarksDown(img.get(), 20, 10, 40, 120, 50, 50, 15, 8, 25, 16, nullptr, densities), -1);
    EXPECT_EQ(findMarksAcross(img.get(), 70, 140, 120, 30, 50, 50, 15, 8, 25, 16, rects, nullptr), -1);
}

TEST(MarkSearch, FrameIsFoundWithItsInteriorAndAFilledOneIsNot) {
    auto img = page(200, 120);
    frame(*img, 40, 30, 30, 20);
    auto filled = page(200, 120);
    // The same outline as the frame but without an interior, so only the missing white inside can
    // turn it down.
    block(*filled, 40, 30, 30, 20);
    for (bool byColumns : {false, true}) {
        auto search = [&](TImageArea* image, tagRECT* outer, tagRECT* inner) {
            return byColumns
                       ? findSizedMarkByColumns(image, 20, 20, 120, 60, 50, 50, 30, 20, 14, 40, 28, outer,
                                                inner)
                       : findSizedMark(image, 20, 20, 120, 60, 50, 50, 30, 20, 14, 40, 28, outer, inner);
        };
        tagRECT outer{}, inner{};
        EXPECT_EQ(search(img.get(), &outer, &inner), 100) << byColumns;
        EXPECT_EQ(outer, (tagRECT{40, 30, 69, 49})) << byColumns;
        // The inner rectangle is the outer one moved in by the line width of 2 on each side.
        EXPECT_EQ(inner, (tagRECT{42, 32, 67, 47})) << byColumns;
        EXPECT_LE(search(filled.get(), &outer, &inner), 0) << byColumns;
    }
}

TEST(MarkSearch, GridIsLocatedRowByRowAndColumnByColumn) {
    auto img = page(300, 200);
    table(*img, 50, 60, 4, 5);
    const TMarkMargins margins;
    tagRECT outers[40], inners[40];
    // -1 cannot be a real count, so the checks below pass only if the call has written both
    // values.
    int scores[40], perSeries = -1, seriesCount = -1;

    ASSERT_EQ(margins.locateMarksByX(img.get(), 45, 50, 250, 140, 50, 30, 20, 14, 40, 28, outers, inners,
                                     scores, &perSeries, &seriesCount, 40),
              20);
    // By rows, a series is one row of the table, so cell (row, col) has index row * 5 + col. Index
    // 13 is therefore row 2, column 3.
    EXPECT_EQ(perSeries, 5);
    EXPECT_EQ(seriesCount, 4);
    // Pixel position of that cell: left 50 + 90 = 140 and top 60 + 40 = 100, reaching to 171 and
    // 121.
    const tagRECT row2col3{50 + 3 * 30, 60 + 2 * 20, 50 + 3 * 30 + 31, 60 + 2 * 20 + 21};
    EXPECT_EQ(outers[13], row2col3);
    EXPECT_EQ(inners[13],
              (tagRECT{row2col3.left + 2, row2col3.top + 2, row2col3.right - 2, row2col3.bottom - 2}));
    EXPECT_EQ(scores[13], 100);

    ASSERT_EQ(margins.locateMarksByY(img.get(), 45, 50, 250, 140, 50, 30, 20, 14, 40, 28, outers, inners,
                                     scores, &perSeries, &seriesCount, 40),
              20);
    EXPECT_EQ(perSeries, 4);
    EXPECT_EQ(seriesCount, 5);
    // By columns, a series is one column, so the index becomes col * 4 + row. The same cell moves
    // from 13 to 14.
    EXPECT_EQ(outers[3 * 4 + 2], row2col3);

    // The grid does not fit the arrays: refused, nothing written past them.
    std::array<tagRECT, 10> small, smallInners;
    std::array<int, 10> smallScores;
    // 20 cells do not fit 10 places. Unlike the simple series, which stops when its arrays are
    // full, the grid gives -3 and no partial result.
    EXPECT_EQ(margins.locateMarksByX(img.get(), 45, 50, 250, 140, 50, 30, 20, 14, 40, 28, small.data(),
                                     smallInners.data(), smallScores.data(), &perSeries, &seriesCount, 10),
              -3);
    EXPECT_EQ(margins.locateMarksByX(img.get(), 45, 50, 250, 140, 50, 30, 20, 14, 40, 28, nullptr, inners,
                                     scores, &perSeries, &seriesCount, 40),
              -1);
}

TEST(MarkSearch, GridFailures) {
    const TMarkMargins margins;
    tagRECT outers[40], inners[40];
    int scores[40], perSeries = 0, seriesCount = 0;

    auto ragged = page(300, 200);
    table(*ragged, 50, 60, 4, 5, 3 * 5 + 4); // the last row has 4 cells
    // The rows hold 5, 5, 5 and 4 cells; searched by columns below, the series hold 4, 4, 4, 4 and
    // 3. Both directions refuse the uneven grid with the same code.
    EXPECT_EQ(margins.locateMarksByX(ragged.get(), 45, 50, 250, 140, 50, 30, 20, 14, 40, 28, outers, inners,
                                     scores, &perSeries, &seriesCount, 40),
              -2);
    EXPECT_EQ(margins.locateMarksByY(ragged.get(), 45, 50, 250, 140, 50, 30, 20, 14, 40, 28, outers, inners,
                                     scores, &perSeries, &seriesCount, 40),
              -2);

    // The grid starts further right than the reach allows.
    auto shifted = page(300, 200);
    // The first cell starts 21 columns right of the window's left edge at 45; in the grid that is
    // found above it starts only 5 columns in.
    table(*shifted, 66, 60, 2, 3);
    EXPECT_EQ(margins.locateMarksByX(shifted.get(), 45, 50, 250, 140, 50, 30, 20, 14, 40, 28, outers, inners,
                                     scores, &perSeries, &seriesCount, 40),
              -4);

    auto blank = page(300, 200);
    // Any result up to 0 will do here, since a blank page only has to give no cells.
    EXPECT_LE(margins.locateMarksByX(blank.get(), 45, 50, 250, 140, 50, 30, 20, 14, 40, 28, outers, inners,
                                     scores, &perSeries, &seriesCount, 40),
              0);
}

TEST(MarkSearch, SeriesFollowTheFirstBoxAndStopAtTheirArrays) {
    auto img = page(120, 300);
    for (int i = 0; i < 6; ++i)
        frame(*img, 20, 20 + i * 40, 30, 20); // separate boxes, 20 rows apart
    const TMarkMargins margins;
    tagRECT outers[kMaxSeriesMarks], inners[kMaxSeriesMarks];
    int scores[kMaxSeriesMarks];
    ASSERT_EQ(margins.findMarkSeriesDown(img.get(), 10, 10, 60, 280, 50, 50, 30, 20, 14, 40, 28, true, true,
                                         false, outers, inners, scores),
              6);
    EXPECT_EQ(outers[5], (tagRECT{20, 220, 49, 239}));
    std::array<tagRECT, 4> few, fewInners;
    std::array<int, 4> fewScores;
    // The same six boxes with room for four: the series ends when the arrays are full and returns
    // 4.
    EXPECT_EQ(margins.findMarkSeriesDown(img.get(), 10, 10, 60, 280, 50, 50, 30, 20, 14, 40, 28, true, true,
                                         false, few.data(), fewInners.data(), fewScores.data(), 4),
              4);
    EXPECT_EQ(margins.findMarkSeriesDown(img.get(), 10, 10, 60, 280, 50, 50, 30, 20, 14, 40, 28, true, true,
                                         false, outers, nullptr, scores),
              -1);
}

TEST(MarkSearch, WindowsReachingPastTheImageAreSafe) {
    // Marks and boxes flush with the corners, searched by windows past every edge.
    auto img = page(97, 61); // odd sizes: row padding inside the stride
    // The page is 97 x 61, so the second mark ends exactly at the last column, 96, and the last
    // row, 60. The frame touches the left edge.
    block(*img, 0, 0, 20, 12);
    block(*img, 77, 49, 20, 12);
    frame(*img, 0, 25, 30, 20);
    // Windows partly outside, wholly outside, larger than the page and of negative size. The last
    // ones sit near the ends of int, where x + w computed as INT_MAX - 10 + 100 would overflow.
    struct Window {
        int x, y, w, h;
    } windows[] = {{-40, -40, 80, 70},        {60, 40, 500, 500}, {-1000, -1000, 3000, 3000},
                   {90, -10, 50, 100},        {-10, 55, 200, 40}, {200, 200, 50, 50},
                   {-50, -50, 10, 10},        {0, 0, -5, -5},     {INT_MAX - 10, INT_MAX - 10, 100, 100},
                   {INT_MIN + 10, 0, 100, 60}};
    const TMarkMargins margins;
    // The results are not compared in this loop; what counts is that each search comes back from
    // each window.
    for (const Window& w : windows) {
        tagRECT r, inner, rects[kMaxSeriesMarks], inners[kMaxSeriesMarks];
        int d[kMaxSeriesMarks], per = 0, count = 0;
        findMarkRect(img.get(), w.x, w.y, w.w, w.h, 50, 0, 15, 8, 25, 16, &r);
        findMarkRectByColumns(img.get(), w.x, w.y, w.w, w.h, 50, 0, 15, 8, 25, 16, &r);
        findMarksDown(img.get(), w.x, w.y, w.w, w.h, 50, 0, 15, 8, 25, 16, rects, d);
        findMarksAcross(img.get(), w.x, w.y, w.w, w.h, 50, 0, 15, 8, 25, 16, rects, d);
        findSizedMark(img.get(), w.x, w.y, w.w, w.h, 50, 50, 30, 20, 14, 40, 28, &r, &inner);
        findSizedMarkByColumns(img.get(), w.x, w.y, w.w, w.h, 50, 50, 30, 20, 14, 40, 28, &r, &inner);
        margins.locateMarksByX(img.get(), w.x, w.y, w.w, w.h, 50, 30, 20, 14, 40, 28, rects, inners, d, &per,
                               &count, kMaxSeriesMarks);
        margins.locateMarksByY(img.get(), w.x, w.y, w.w, w.h, 50, 30, 20, 14, 40, 28, rects, inners, d, &per,
                               &count, kMaxSeriesMarks);
    }
    // Clamped windows still find what lies on the image.
    tagRECT r{};
    // The window covers columns -40 to 39 and rows -40 to 29, of which 0 to 39 and 0 to 29 lie on
    // the page. The rectangle found is in page coordinates, not relative to the window.
    EXPECT_EQ(findMarkRect(img.get(), -40, -40, 80, 70, 50, 0, 15, 8, 25, 16, &r), 100);
    EXPECT_EQ(r, (tagRECT{0, 0, 19, 11}));
    EXPECT_EQ(findMarkRect(img.get(), 60, 40, 500, 500, 50, 0, 15, 8, 25, 16, &r), 100);
    EXPECT_EQ(r, (tagRECT{77, 49, 96, 60}));
    // No image gives 0, the same as nothing found, whereas missing output arrays give -1 in the
    // series searches.
    EXPECT_EQ(findMarkRect(nullptr, 0, 0, 10, 10, 50, 0, 15, 8, 25, 16, &r), 0);
}
