// Black counts, densities, the histogram threshold and binarisation of TImageArea.
#include "image/TImageArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Image = std::unique_ptr<TImageArea>;

// An image drawn from text rows: '#' black (0), '.' white (255), digits d as grey d * 25.
Image draw(std::initializer_list<std::string> rows, int threshold = 128) {
    // The first row sets the width, so there must be at least one row and the others must be as
    // long. Digit 4 becomes grey 100, which is black at the default threshold of 128; 6 becomes
    // 150, which is white.
    const int h = static_cast<int>(rows.size());
    const int w = static_cast<int>(rows.begin()->size());
    Image img(TImageArea::create(w, h));
    int y = 0;
    for (const std::string& r : rows) {
        for (int x = 0; x < w; ++x)
            img->getImgLine(y)[x] = r[x] == '#'   ? 0
                                    : r[x] == '.' ? 255
                                                  : static_cast<unsigned char>((r[x] - '0') * 25);
        ++y;
    }
    img->threshold = threshold;
    return img;
}

// clearRect takes its last column and row as included, hence the - 1. The threshold stays at -1,
// and tests that count black pixels have to set one.
Image uniform(int w, int h, int value) {
    Image img(TImageArea::create(w, h));
    img->clearRect(0, 0, w - 1, h - 1, value);
    return img;
}

} // namespace

// Black means below the threshold, and even byte 0 is not below -1, so an all-black image counts
// as empty.
TEST(TImageAreaDensity, NothingIsBlackBeforeAThresholdIsSet) {
    Image img = uniform(8, 8, 0);
    ASSERT_EQ(img->threshold, -1);
    EXPECT_EQ(img->calcRectDensity(0, 0, 8, 8), 0.0);
    EXPECT_EQ(img->calcBlackPerLine(0, 0, 8), 0);
    EXPECT_EQ(TImageArea::calcDensityPerLine(img.get(), 3), 0);
    EXPECT_EQ(TImageArea::calcDensityPerColumn(img.get(), 3), 0);
}

TEST(TImageAreaDensity, RowAndColumnCounts) {
    Image img = draw({
        "#..##.#", ".#.##..",
        "##4#6..", // 4 -> 100 (black at 128), 6 -> 150 (white)
    });
    unsigned char* row2 = img->getImgLine(2);
    EXPECT_EQ(TImageArea::calcDensityPerLine(row2, 128, 0, 7), 4);
    EXPECT_EQ(TImageArea::calcDensityPerLineR(row2, 128, 0, 7), 4);
    // The arguments are start and count: columns 1 to 3 hold 0, 100 and 0, all below 128.
    EXPECT_EQ(TImageArea::calcDensityPerLine(row2, 128, 1, 3), 3);
    EXPECT_EQ(TImageArea::calcDensityPerLine(row2, 101, 0, 7), 4);
    EXPECT_EQ(TImageArea::calcDensityPerLine(row2, 100, 0, 7), 3); // the threshold level itself is white
    // The member form takes x, y and count: columns 3 to 6 of row 0 are black, black, white,
    // black.
    EXPECT_EQ(img->calcDensityPerLine(3, 0, 4), 3);
    EXPECT_EQ(TImageArea::calcDensityPerLine(img.get(), 0), 4);

    EXPECT_EQ(TImageArea::calcDensityPerColumn(img.get(), 0), 2);
    EXPECT_EQ(TImageArea::calcDensityPerColumnR(img.get(), 3), 3);
    EXPECT_EQ(TImageArea::calcDensityPerColumn(img.get(), 1, 1, 2), 2);
    // Rows 0 and 1 of column 1 are white and black. The call before it starts at row 1 and takes
    // in two black pixels.
    EXPECT_EQ(TImageArea::calcDensityPerColumnR(img.get(), 1, 0, 2), 1);
    EXPECT_EQ(img->calcDensityPerColumn(4, 0, 3), 2);
}

TEST(TImageAreaDensity, LongRowsColumnsTogetherAndEveryThresholdCountLikeOnePixelAtATime) {
    // Rows longer than a byte counter holds, thresholds outside 1..255, the
    // columns of a rectangle counted together and the grey of its black pixels.
    Image img(TImageArea::create(700, 40));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 700; ++x)
            img->getImgLine(y)[x] = static_cast<unsigned char>((x * 37 + y * 101 + x * y) % 256);
    // -1 and 0 make nothing black, 256 and 1000 make everything black, since a byte ends at 255.
    for (int t : {-1, 0, 1, 2, 128, 255, 256, 1000}) {
        img->threshold = t;
        for (int n : {0, 1, 254, 255, 256, 511, 600, 700}) {
            // Starting at column 77 keeps the run away from the row's start; 77 + 600 = 677 still
            // fits, but 700 pixels fit only from column 0.
            const int x = n == 700 ? 0 : 77;
            int plain = 0;
            for (int i = x; i < x + n; ++i)
                plain += img->getImgLine(5)[i] < t;
            EXPECT_EQ(TImageArea::calcDensityPerLine(img->getImgLine(5), t, x, n), plain) << t << " " << n;
            EXPECT_EQ(TImageArea::calcDensityPerLineR(img->getImgLine(5), t, x, n), plain) << t << " " << n;
        }
        long long sum = 0, blacks = 0;
        for (int y = 3; y < 34; ++y)
            for (int x = 390; x < 690; ++x)
                if (img->getImgLine(y)[x] < t) {
                    sum += img->getImgLine(y)[x];
                    ++blacks;
                }
        // The mean grey covers black pixels only, and with none of them the result is 255, so
        // nothing is divided by 0.
        EXPECT_EQ(TImageArea::calcRectMarkAvgGray(img.get(), 390, 3, 300, 31),
                  blacks ? static_cast<double>(sum) / static_cast<double>(blacks) : 255.0)
            << t;
        // -7 can't be a count, so a column the call fails to write is caught.
        std::vector<int> counts(300, -7);
        TImageArea::calcDensityPerColumns(img.get(), 390, 3, 300, 31, counts.data());
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(counts[i], TImageArea::calcDensityPerColumn(img.get(), 390 + i, 3, 31))
                << t << " " << i;
        // With no rows the call must still write zeros over the counts left by the call before.
        TImageArea::calcDensityPerColumns(img.get(), 0, 0, 300, 0, counts.data());
        EXPECT_EQ(counts[0], 0);
    }
}

// The start pixel belongs to the run, in both directions: leftwards from 5 the run is 5, 4, 3, 2,
// and a white start such as 6 gives 0.
TEST(TImageAreaDensity, BlackRunsStopAtTheFirstWhitePixelOrTheLimit) {
    Image img = draw({"..####.##"});
    struct Case {
        bool left;
        int x, n, run;
    } cases[] = {
        {false, 2, 10, 4}, {false, 2, 3, 3}, {false, 0, 5, 0}, {false, 3, 0, 0},
        {false, 7, 10, 2}, // stops at the edge
        {true, 5, 10, 4},  {true, 5, 2, 2},  {true, 6, 3, 0},  {true, 8, 10, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.left ? img->calcBlackPerLineR(c.x, 0, c.n) : img->calcBlackPerLine(c.x, 0, c.n), c.run)
            << (c.left ? "left" : "right") << " from " << c.x << " n " << c.n;
}

// Slides a window of win pixels over the segment and returns its highest black count, with pos as
// the window's left end from either direction. Pairs 2, 5 and 6 are all full: from the left 2
// wins, from the right 6. A window longer than the segment gives -1.
TEST(TImageAreaDensity, DensestWindowAlongARow) {
    //                    0123456789
    Image img = draw({"#.##.###.#"});
    unsigned char* row = img->getImgLine(0);
    struct Case {
        bool fromRight;
        int x, len, win, target, result, pos; // pos -1: not written
    } cases[] = {
        {false, 0, 10, 12, 0, -1, -1}, // window longer than the segment
        {false, 0, 10, 3, 99, 3, 5},   // best is 5..7, the leftmost of equals
        {false, 0, 10, 2, 0, 2, 2},    // target 0 = win: stops at the first full window
        {false, 0, 10, 3, 2, 2, 0},    // stops once the target is reached
        {true, 0, 10, 2, 99, 2, 6},    // from the right, ties keep the rightmost
        {true, 0, 10, 3, 0, 3, 5},     {false, 0, 2, 1, 99, 1, 0},
        {false, 1, 1, 1, 99, 0, -1}, // no black pixel: pos untouched
    };
    for (const Case& c : cases) {
        int pos = -1;
        const int r = c.fromRight
                          ? TImageArea::maxDensityPerLineR(row, 128, c.x, c.len, c.win, c.target, &pos)
                          : TImageArea::maxDensityPerLine(row, 128, c.x, c.len, c.win, c.target, &pos);
        EXPECT_EQ(r, c.result) << (c.fromRight ? "R " : "L ") << c.x << "/" << c.len << "/" << c.win;
        EXPECT_EQ(pos, c.pos) << (c.fromRight ? "R " : "L ") << c.x << "/" << c.len << "/" << c.win;
    }
}

TEST(TImageAreaDensity, DensestWindowDownAColumn) {
    Image img = draw({"#", ".", "#", "#", ".", "#", "#"});
    int pos = -1;
    EXPECT_EQ(img->maxDensityPerColumn(0, 0, 7, 2, 99, &pos), 2);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(TImageArea::maxDensityPerColumnR(img.get(), 0, 0, 7, 2, 99, &pos), 2);
    EXPECT_EQ(pos, 5);
    // Only one window of three fits, rows 1 to 3, with two black pixels; target 0 stands for a
    // full window and isn't met, so the best count is returned.
    EXPECT_EQ(TImageArea::maxDensityPerColumn(img.get(), 0, 1, 3, 3, 0, &pos), 2);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(TImageArea::maxDensityPerColumn(img.get(), 0, 0, 2, 3, 0, &pos), -1);
}

TEST(TImageAreaDensity, RectangleCountsDensitiesAndMarkGrey) {
    Image img = draw({
        "......",
        ".##2..", // 2 -> 50
        ".#4#..", // 4 -> 100
        "......",
    });
    EXPECT_EQ(TImageArea::calcRectDensityVal(img.get(), 1, 1, 3, 2), 6);
    EXPECT_EQ(img->calcRectDensityVal(1, 1, 3, 2), 6.0);
    EXPECT_DOUBLE_EQ(TImageArea::calcRectDensity(img.get(), 0, 0, 6, 4), 6 * 100.0 / 24);
    EXPECT_DOUBLE_EQ(img->calcRectDensity(1, 1, 3, 2), 100.0);
    // The two points are corners that both belong to the rectangle: columns 1 to 4 by rows 1 to 2,
    // 8 pixels, of which 6 are black.
    EXPECT_DOUBLE_EQ(TImageArea::calcRectDensity(img.get(), tagPOINT{1, 1}, tagPOINT{4, 2}), 6 * 100.0 / 8);
    // An empty rectangle divides 0 by 0 in floating point, without trapping.
    EXPECT_TRUE(std::isnan(img->calcRectDensity(1, 1, 0, 2)));
    // Swapped corners give a width of 1 - 3 + 1 = -1 and a height of 1 - 2 + 1 = 0, so the area is
    // again 0.
    EXPECT_TRUE(std::isnan(TImageArea::calcRectDensity(img.get(), tagPOINT{3, 2}, tagPOINT{1, 1})));

    // The six black pixels add up to 50 + 100 = 150, the other four being 0.
    EXPECT_DOUBLE_EQ(TImageArea::calcRectMarkAvgGray(img.get(), 0, 0, 6, 4), 150.0 / 6);
    EXPECT_EQ(TImageArea::calcRectMarkAvgGray(img.get(), 4, 0, 2, 4), 255.0); // no black pixel
    EXPECT_EQ(TImageArea::calcRectMarkAvgGray(img.get(), 1, 1, 3, 0), 255.0);
}

TEST(TImageAreaDensity, LineFinders) {
    Image img = draw({
        "#.#.#",
        "###.#",
        ".....",
    });
    // Columns 0..4 over rows 0..1: black counts 2,1,2,0,2.
    EXPECT_DOUBLE_EQ(TImageArea::findRectLineH(img.get(), 0, 0, 4, 1, 2), 60.0);
    EXPECT_DOUBLE_EQ(TImageArea::findRectLineH(img.get(), 0, 0, 4, 1, 1), 80.0);
    // Columns beyond the width are misses that stay in the divisor.
    EXPECT_DOUBLE_EQ(TImageArea::findRectLineH(img.get(), 0, 0, 9, 1, 1), 40.0);
    // Rows 0..2 over columns 0..4: 3, 4, 0.
    EXPECT_DOUBLE_EQ(TImageArea::findRectLineV(img.get(), 0, 0, 4, 2, 3), 200.0 / 3);
    // Rows 3 to 5 lie below the image and count as misses, so 2 hits are divided by 6 rows.
    EXPECT_DOUBLE_EQ(TImageArea::findRectLineV(img.get(), 0, 0, 4, 5, 3), 200.0 / 6);

    Image wide = uniform(50, 10, 0);
    wide->threshold = 128;
    EXPECT_DOUBLE_EQ(TImageArea::findRectLineH(wide.get(), 0, 0, 99, 9, 5), 50.0);
}

// A single level v gives v - 1, so the level is not below the threshold and the image reads as
// white. Level 0 has no lower level and returns -5.
TEST(TImageAreaDensity, OptimalThresholdOfSimpleHistograms) {
    struct Case {
        const char* what;
        int value; // uniform image level
        int expected;
    } cases[] = {{"all 200", 200, 199}, {"all 0", 0, -5}, {"all 255", 255, 254}, {"all 1", 1, 0}};
    for (const Case& c : cases)
        for (int method = 0; method <= 5; ++method)
            EXPECT_EQ(uniform(7, 5, c.value)->calcOptimalThreshold(method, nullptr, nullptr), c.expected)
                << c.what << " method " << method;
}

TEST(TImageAreaDensity, OptimalThresholdOfAHalfBlackImageByEveryMethod) {
    Image img = uniform(10, 4, 255);
    img->clearRect(0, 0, 4, 3, 0);
    // Criteria 1 and 3 keep t = 0, 2 is never evaluated, 4 keeps 127; 0 is out of range for 1 and 3.
    const int expected[] = {42, 127, 127, 127, 127, 42, 42};
    // 5 and -1 are outside the methods 0 to 4 and give the same 42 as method 0.
    const int methods[] = {0, 1, 2, 3, 4, 5, -1};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(img->calcOptimalThreshold(methods[i], nullptr, nullptr), expected[i])
            << "method " << methods[i];
}

TEST(TImageAreaDensity, OptimalThresholdSeparatesTwoNoisyLevels) {
    // Dark ink around 40 and paper around 210: every criterion splits between them.
    Image img(TImageArea::create(64, 16));
    // Ink takes the levels 30 to 50 in the first 20 columns, paper 200 to 220 in the rest.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x)
            img->getImgLine(y)[x] = static_cast<unsigned char>((x < 20 ? 30 : 200) + (x * 7 + y * 3) % 21);
    for (int method = 0; method <= 4; ++method) {
        const int t = img->calcOptimalThreshold(method, nullptr, nullptr);
        EXPECT_GE(t, 50) << "method " << method; // 50, the darkest ink level, is the top of class 0
        // At 200 the lightest threshold allowed still leaves paper white, because 200 is not below
        // 200.
        EXPECT_LE(t, 200) << "method " << method;
    }
}

TEST(TImageAreaDensity, OptimalThresholdRegionMaskAndFailures) {
    Image img = uniform(100, 100, 200);
    // The cleared corners are included while the region's ends are not, so 49 and 79 here match 50
    // and 80 below. One more row or column in the region would bring in level 200.
    img->clearRect(10, 20, 49, 79, 100); // exactly the region below
    // left 10, right 50, bottom 20 (first row), top 80 (end row): only level 100 counted.
    tagRECT rect{10, 80, 50, 20};
    EXPECT_EQ(img->calcOptimalThreshold(0, &rect, nullptr), 99);
    tagRECT reversed{10, 20, 50, 80};
    // With the rows in the wrong order the region is refused with -4, not swapped.
    EXPECT_EQ(img->calcOptimalThreshold(0, &reversed, nullptr), -4);
    tagRECT clamped{-5, 500, 500, -5}; // limited to the image
    for (int method = 0; method <= 4; ++method)
        EXPECT_EQ(img->calcOptimalThreshold(method, &clamped, nullptr),
                  img->calcOptimalThreshold(method, nullptr, nullptr));

    Image mask = uniform(100, 100, 0);
    // The mask leaves out the whole area of level 100, so only level 200 is left and gives 199.
    mask->clearRect(60, 0, 99, 99, 1); // only columns 60.. count: all 200
    EXPECT_EQ(img->calcOptimalThreshold(0, nullptr, mask.get()), 199);
    Image emptyMask = uniform(100, 100, 0);
    // A mask that selects no pixel returns the same -1 as an image without pixels; a mask of
    // another size gives -3.
    EXPECT_EQ(img->calcOptimalThreshold(0, nullptr, emptyMask.get()), -1);
    Image smallMask = uniform(99, 100, 1);
    EXPECT_EQ(img->calcOptimalThreshold(0, nullptr, smallMask.get()), -3);

    img->bitCount = 1;
    EXPECT_EQ(img->calcOptimalThreshold(0, nullptr, nullptr), -2);
    TImageArea empty;
    EXPECT_EQ(empty.calcOptimalThreshold(0, nullptr, nullptr), -1);
}

TEST(TImageAreaDensity, GenBinarizeMakesANewBlackAndWhiteImage) {
    Image img = draw({"#24.", "6.#8"}); // 0, 50, 100, 255 / 150, 255, 0, 200
    // 100 is not below the threshold of 100, so it turns white, while 50 turns black.
    Image bw(img->genBinarizeImage(100));
    EXPECT_EQ(bw->bitCount, 1);
    EXPECT_EQ(bw->threshold, 100);
    const int expected[2][4] = {{0, 0, 255, 255}, {255, 255, 0, 255}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bw->getImgLine(y)[x], expected[y][x]) << x << "," << y;
    EXPECT_EQ(img->getImgLine(0)[1], 50); // source untouched
    EXPECT_EQ(img->bitCount, 8);
    EXPECT_EQ(TImageArea::genBinarizeImage(nullptr, 10), nullptr);
}

TEST(TImageAreaDensity, BinarizeInPlace) {
    Image img = uniform(10, 4, 230);
    img->clearRect(0, 0, 4, 3, 20);
    EXPECT_EQ(img->binarize(0), 0); // threshold chosen from the histogram
    const int t = img->threshold;
    // Above 20 and at most 230 is the range in which 20 reads as black and 230 as white.
    EXPECT_GT(t, 20);
    EXPECT_LE(t, 230);
    EXPECT_EQ(img->getImgLine(0)[0], 0);
    EXPECT_EQ(img->getImgLine(0)[9], 255);
    EXPECT_EQ(img->bitCount, 8); // stays marked grey
    // The pixels are 0 and 255 now and the kept threshold lies between them, so 20 of 40 count as
    // black.
    EXPECT_DOUBLE_EQ(img->calcRectDensity(0, 0, 10, 4), 50.0);

    Image given = uniform(3, 1, 100);
    given->binarize(100);
    EXPECT_EQ(given->getImgLine(0)[0], 255); // the threshold level is white
    EXPECT_EQ(given->threshold, 100);

    // A black-and-white image has no grey threshold: it takes the -2 and keeps its pixels.
    Image bw(img->genBinarizeImage(t));
    bw->binarize(0);
    EXPECT_EQ(bw->threshold, -2);
    // Applying -2 as a threshold would turn every pixel white, so a 0 here proves the pixels were
    // not rewritten.
    EXPECT_EQ(bw->getImgLine(0)[0], 0);
    EXPECT_EQ(bw->getImgLine(0)[9], 255);
}
