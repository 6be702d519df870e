/*
 * Checks how a group of answer cells reads its tables from text and measures ink on an image. The
 * parsing tests compare the sign of the result and what is held afterwards, because a failed read
 * must leave the old table in place. The measuring tests paint known pixels, set a group's
 * borders, position and image, and only then call calcDensities or the profile methods, so each
 * expected value can be counted by hand. The group only borrows its image.
 */
#include "recognition/TOmrGroupDef.h"

#include "image/TImageArea.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Sets the counts but no borders or tables, so the parse tests can tell a refused text from one
// that stored values.
TOmrGroupDef makeGroup(int items, int options, int fillType) {
    TOmrGroupDef g;
    g.itemNum = items;
    g.optionNum = options;
    g.fillType = fillType;
    return g;
}

std::unique_ptr<TImageArea> whiteImage(int w, int h) {
    auto img = std::make_unique<TImageArea>(w, h);
    for (int r = 0; r < h; ++r)
        std::memset(img->getImgLine(r), 255, w);
    img->threshold = 128;
    return img;
}

} // namespace

TEST(TOmrGroupDef, TextFormsReadTheirTokensOrKeepTheOldTable) {
    struct Case {
        int items, options, fillType;
        const char* which; // "map", "ax", "ay", "den"
        const char* text;
        int result;
        std::size_t values; // values held afterwards
    };
    // Fill type 1 takes two borders per option, so two options need 4 values. Type 5 needs 16
    // here, so the fifteen tokens fail. A token counts only with its closing comma.
    const Case cases[] = {
        {1, 4, 1, "map", "A,B,C,D,", 1, 4},
        {1, 4, 1, "map", "A,B,C,D", -1, 0}, // no final ",": the old (empty) table stays
        {1, 4, 1, "map", "", 0, 0},
        {1, 2, 1, "ax", "1,5,9,13,", 1, 4},
        {1, 2, 1, "ax", "1,5,9,13,77,88,", 1, 4}, // tokens after the N-th are ignored
        {3, 9, 3, "ax", "1,2,3,4,", 1, 4},        // seven segments: 4 whatever optionNum is
        {3, 9, 3, "ay", "1,2,3,4,5,6,", 1, 6},
        {3, 9, 9, "ax", "x", 1, 0}, // an unknown method reads nothing and succeeds
        {2, 2, 5, "ax", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,", -1, 0}, // 16 needed
        {2, 3, 1, "den", "1.5,2,3,4,5,6,", 1, 6},
        {2, 3, 1, "den", "1,2,3,4,5,", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.which) + " " + c.text);
        TOmrGroupDef g = makeGroup(c.items, c.options, c.fillType);
        int r = 0;
        std::size_t held = 0;
        if (std::string(c.which) == "map") {
            r = g.parseCellTexts(c.text);
            for (auto& row : g.omrmap)
                held += row.size();
        } else if (std::string(c.which) == "ax") {
            r = g.parseAx(c.text);
            held = g.ax.size();
        } else if (std::string(c.which) == "ay") {
            r = g.parseAy(c.text);
            held = g.ay.size();
        } else {
            r = g.parseDensities(c.text, false);
            for (auto& row : g.density)
                held += row.size();
        }
        EXPECT_EQ(r > 0 ? 1 : r == 0 ? 0 : -1, c.result);
        EXPECT_EQ(held, c.values);
    }

    TOmrGroupDef g = makeGroup(1, 4, 1);
    ASSERT_EQ(g.parseCellTexts("A,B,C,D,"), 1);
    EXPECT_EQ(g.omrmap[0][3], "D");
    EXPECT_LT(g.parseCellTexts("E,F,G,H"), 0);
    EXPECT_EQ(g.omrmap[0][0], "A") << "a failed parse keeps the old table";
    // Text that is not a number does not fail the parse: "abc" is stored as 0, and "4x" as 4.
    ASSERT_EQ(g.parseDensities("1.5,2,abc,4x,", true), 1);
    EXPECT_DOUBLE_EQ(g.densityS[0][0], 1.5);
    EXPECT_DOUBLE_EQ(g.densityS[0][2], 0.0);
    EXPECT_DOUBLE_EQ(g.densityS[0][3], 4.0);
}

TEST(TOmrGroupDef, CellTextsKeepTheirByteLimitAtACharacterBoundary) {
    TOmrGroupDef g = makeGroup(1, 2, 1);
    // 12 ASCII bytes lose one; four 3-byte characters (12 bytes) keep three whole ones.
    ASSERT_EQ(g.parseCellTexts("ABCDEFGHIJKL,选项甲乙,"), 1);
    EXPECT_EQ(g.omrmap[0][0], "ABCDEFGHIJK");
    // The limit is 11 bytes. The fourth character would end at byte 12, so only nine bytes are
    // kept.
    EXPECT_EQ(g.omrmap[0][1], "选项甲");
    g.setSpaceChar("空空空空");
    EXPECT_EQ(g.spacechar, "空空空");
}

TEST(TOmrGroupDef, AveragesBelongToThePositionWithinAnItem) {
    TOmrGroupDef g = makeGroup(2, 4, 1);
    ASSERT_EQ(g.parseDensities("1,2,3,4,5,6,7,8,", false), 1);
    ASSERT_EQ(g.parseDensities("10,20,30,40,50,60,70,80,", true), 1);
    g.omrGroupDirection = 1;
    // The matrix has the rows 1..4 and 5..8. With direction 1 a position is a column, starting
    // with (1 + 5) / 2 = 3; with direction 2 it is a row, starting with (1 + 2 + 3 + 4) / 4 = 2.5.
    g.recalcAverages();
    EXPECT_EQ(g.avgDensity, (std::vector<double>{3, 4, 5, 6}));
    EXPECT_EQ(g.avgDensityS, (std::vector<double>{30, 40, 50, 60}));
    g.omrGroupDirection = 2;
    g.recalcAverages();
    EXPECT_EQ(g.avgDensity, (std::vector<double>{2.5, 6.5}));
    EXPECT_EQ(g.avgDensityS, (std::vector<double>{25, 65}));
}

TEST(TOmrGroupDef, CloneCopiesTheDefinitionButNotTheReadingState) {
    TOmrGroupDef g = makeGroup(1, 2, 1);
    g.ogname = "S#1";
    ASSERT_EQ(g.parseCellTexts("A,B,"), 1);
    ASSERT_EQ(g.parseAx("1,5,9,13,"), 1);
    g.dx = 7;
    g.dy = -3;
    g.shown = 1;
    g.lineProfile.assign(5, 1);
    auto img = whiteImage(10, 10);
    g.image = img.get();
    // The copy has no image, so it must be given one before it is measured.
    auto c = g.clone();
    EXPECT_EQ(c->ogname, "S#1");
    EXPECT_EQ(c->omrmap, g.omrmap);
    EXPECT_EQ(c->ax, g.ax);
    EXPECT_TRUE(c->density.empty()) << "no matrices in, none out";
    EXPECT_EQ(c->dx, 0);
    EXPECT_EQ(c->dy, 0);
    EXPECT_EQ(c->shown, 0);
    EXPECT_EQ(c->image, nullptr);
    EXPECT_TRUE(c->lineProfile.empty());
}

TEST(TOmrGroupDef, SplitGroupName) {
    // The result is the character code of the separator, 46 for "." and 58 for ":", or 0 if there
    // is none. In that last case suffix is left alone and still holds the 3 of the call before, so
    // a caller has to look at the result first.
    std::string prefix, suffix = "old";
    EXPECT_EQ(splitGroupName("S#1-5.A", prefix, suffix), 46);
    EXPECT_EQ(prefix, "S#1-5");
    EXPECT_EQ(suffix, "A");
    EXPECT_EQ(splitGroupName("M#6:3", prefix, suffix), 58);
    EXPECT_EQ(prefix, "M#6");
    EXPECT_EQ(suffix, "3");
    EXPECT_EQ(splitGroupName("KSH", prefix, suffix), 0);
    EXPECT_EQ(prefix, "KSH");
    EXPECT_EQ(suffix, "3");
}

TEST(TOmrGroupDef, PlainCellIsMeasuredOneLineBeyondItsBorders) {
    // Borders 10..19 in group coordinates are measured over 9..20: ink in column 9
    // and 20 counts, ink in 8 and 21 does not.
    auto img = whiteImage(60, 40);
    TOmrGroupDef g(1, 1);
    g.x = 5;
    g.y = 5;
    g.ax = {10, 19};
    g.ay = {10, 19};
    g.image = img.get();
    // gx is a column of the group, which starts at 5. Image rows 15..24 are its rows 10..19, so
    // the extra measured rows 9 and 20 stay white.
    auto inkColumn = [&](int gx, unsigned char v) {
        for (int r = 15; r <= 24; ++r)
            img->getImgLine(r)[5 + gx] = v;
    };
    inkColumn(9, 0);
    inkColumn(20, 0);
    inkColumn(8, 0);
    inkColumn(21, 0);
    g.calcDensities();
    // Two columns of ten inked pixels over a measured area of 12 x 12, about 13.9 percent.
    // densityS is 0 because it averages the inked pixels only; the white ones would raise it.
    EXPECT_DOUBLE_EQ(g.density[0][0], 20 * 100.0 / (12 * 12));
    EXPECT_DOUBLE_EQ(g.densityS[0][0], 0.0);

    // The shift moves the measure: with dx = 1 the group reads one column further left,
    // so column 8 is inside and column 20 is not.
    inkColumn(8, 255);
    g.dx = 1;
    // Ten pixels remain, those of column 9, since column 8 has just been made white.
    g.calcDensities();
    EXPECT_DOUBLE_EQ(g.density[0][0], 10 * 100.0 / (12 * 12));
}

TEST(TOmrGroupDef, RectanglesOutsideTheImageCountAsBlankPaper) {
    auto img = std::make_unique<TImageArea>(20, 20);
    for (int r = 0; r < 20; ++r)
        std::memset(img->getImgLine(r), 0, 20); // all black
    img->threshold = 128;
    struct Case {
        int fillType, x, y;
        std::vector<int> ax, ay;
        double expected;
    };
    // The divisor is the whole rectangle, including what lies off the image. In the first case the
    // borders 1..10 are measured as 0..11, image columns 14..25, of which 14..19 exist: 72 of 144,
    // or 50 percent. In the last case the second border pairs give the outline, 2..11 by 0..9, and
    // five of its ten rows are inside.
    const Case cases[] = {
        // A plain cell half off the right edge: 12x12 measured, 6 columns inside.
        {1, 14, 0, {1, 10}, {1, 10}, 6 * 12 * 100.0 / 144},
        // Wholly outside, on every side.
        {1, -100, -100, {1, 10}, {1, 10}, 0.0},
        {1, 500, 500, {1, 10}, {1, 10}, 0.0},
        // Cell in a box (fillType 5): the outline rectangle, half below the image.
        {5, 0, 15, {0, 0, 2, 11}, {0, 0, 0, 9}, 10 * 5 * 100.0 / 100},
    };
    for (const Case& c : cases) {
        TOmrGroupDef g(1, 1);
        g.fillType = c.fillType;
        g.x = c.x;
        g.y = c.y;
        g.ax = c.ax;
        g.ay = c.ay;
        g.image = img.get();
        g.calcDensities();
        EXPECT_DOUBLE_EQ(g.density[0][0], c.expected) << c.fillType << " at " << c.x << "," << c.y;
    }
    // Profiles of a group reaching past the image hold only what lies inside.
    TOmrGroupDef g(1, 1);
    g.x = 15;
    g.y = 10;
    g.width = 10;
    g.height = 20;
    g.image = img.get();
    g.calcLineProfile();
    g.calcColumnProfile();
    // There is one entry per group row, even below the image. Entry 0 is image row 10, where
    // columns 15..19 are black; entry 15 is row 25, which does not exist, and stays 0.
    ASSERT_EQ(g.lineProfile.size(), 20u);
    EXPECT_EQ(g.lineProfile[0], 5);
    EXPECT_EQ(g.lineProfile[15], 0);
    ASSERT_EQ(g.columnProfile.size(), 10u);
    EXPECT_EQ(g.columnProfile[0], 10);
    EXPECT_EQ(g.columnProfile[9], 0);
}

TEST(TOmrGroupDef, ProfileThresholds) {
    TOmrGroupDef g = makeGroup(1, 4, 1);
    // These are integer divisions: 640 / 100 gives 6, and 160 / 100 gives 1, doubled to 2.
    // Doubling before the division would give 3.
    EXPECT_EQ(g.lineThreshold(), 4 * 2 * 40 * 2 / 100);
    EXPECT_EQ(g.columnThreshold(), 2 * (1 * 2 * 40 * 2 / 100));
}

TEST(TOmrGroupDef, SevenSegmentDigitReadsItsBars) {
    // A printed "7": top bar and both right bars.
    auto img = whiteImage(40, 60);
    auto ink = [&](int x1, int y1, int x2, int y2) {
        for (int r = y1; r <= y2; ++r)
            for (int c = x1; c <= x2; ++c)
                img->getImgLine(r)[c] = 0;
    };
    ink(8, 5, 25, 8);
    ink(25, 8, 28, 28);
    ink(25, 31, 28, 51);
    TOmrGroupDef g(1, 7);
    g.fillType = 3;
    // The border pairs give the bars: x 5..8 is the left side and 25..28 the right; y 5..8 is the
    // top, 28..31 the middle and 51..54 the bottom.
    g.ax = {5, 8, 25, 28};
    g.ay = {5, 8, 28, 31, 51, 54};
    g.dxotherd = 2; // margin around each bar
    g.dxmbd = 2;    // ink pixels a line needs
    g.image = img.get();
    g.calcDensities();
    for (int s = 0; s < 7; ++s) {
        // Segment 0 is the top bar, 4 and 6 are the two on the right.
        bool lit = s == 0 || s == 4 || s == 6;
        EXPECT_EQ(g.density[0][s] > 90, lit) << "segment " << s << " = " << g.density[0][s];
        EXPECT_EQ(g.density[0][s] < 10, !lit) << "segment " << s;
    }
    EXPECT_DOUBLE_EQ(g.densityS[0][0], 0.0);
    // A bar without ink reports 255, the white end of the scale, and not 0, which would read as
    // solid black.
    EXPECT_DOUBLE_EQ(g.densityS[0][5], 255.0);
}

TEST(TOmrGroupDef, TickAndTwoColourCellsCountInkedPixels) {
    // On an all-black picture the count equals the measured area, so the expected values show
    // exactly how each rectangle shrinks or grows.
    auto img = std::make_unique<TImageArea>(40, 40);
    for (int r = 0; r < 40; ++r)
        std::memset(img->getImgLine(r), 0, 40);
    img->threshold = 128;
    struct Case {
        int fillType, cardmode;
        std::vector<int> ax, ay;
        double expected;
    };
    // The results are pixel counts, not percentages. For type 6 the sides of 20 shrink to 20 - 4 -
    // 4 = 12 and 20 - 4 - 6 = 10. For type 7 the cell 5..9 grows by 2 at each end to 3..11, nine
    // pixels each way.
    const Case cases[] = {
        {6, 0, {0, 19, 0, 19}, {0, 19, 0, 19}, 12 * 10}, // interior shrunk by 4 and 4/6
        {7, 2, {5, 9}, {5, 9}, 9 * 9},                   // cell grown by dxotherd (2)
        {7, 0, {5, 9}, {5, 9}, 0},                       // measured only on a two-colour card
    };
    for (const Case& c : cases) {
        TOmrGroupDef g(1, 1);
        g.fillType = c.fillType;
        g.cardmode = c.cardmode;
        g.dxotherd = 2;
        g.ax = c.ax;
        g.ay = c.ay;
        g.image = img.get();
        g.calcDensities();
        EXPECT_DOUBLE_EQ(g.density[0][0], c.expected)
            << "fillType " << c.fillType << " cardmode " << c.cardmode;
    }
}
