#include "recognition/GridSearch.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A profile of the given length, value v over each band [from, to].
std::vector<int> profile(int length, const std::vector<std::pair<int, int>>& bands, int v) {
    std::vector<int> p(length, 0);
    for (auto [from, to] : bands)
        for (int i = from; i <= to; ++i)
            p[i] = v;
    return p;
}

TEST(GridSearch, EdgesAndTheirCounts) {
    const auto edges = profileEdges({0, 0, 5, 5, 5, 0, 0, 0, 5}, [](int v) { return v > 1; });
    ASSERT_EQ(edges.size(), 3u);
    // First start edge: the whole light stretch before it; an end edge: run length - 1;
    // a later start edge: gap - 1; the last run reaches the end and has no end edge.
    EXPECT_EQ(edges[0].pos, 2);
    EXPECT_EQ(edges[0].count, 2);
    EXPECT_EQ(edges[1].pos, 4);
    EXPECT_EQ(edges[1].kind, 2);
    EXPECT_EQ(edges[1].count, 2);
    EXPECT_EQ(edges[2].pos, 8);
    EXPECT_EQ(edges[2].count, 2);
}

TEST(GridSearch, RowBordersTakenAsTheyAreOrJoinedByHeight) {
    TOmrGrid g(3, 4);
    g.lineProfile = profile(120, {{5, 24}, {40, 61}, {80, 103}}, 100); // bands of 20, 22, 24
    EXPECT_EQ(findRowBorders(g), 0);
    EXPECT_EQ(g.ay, (std::vector<int>{5, 24, 40, 61, 80, 103}));

    // Two rows, each printed as two strokes: bands are joined until a row is about
    // (minoylen + maxoylen) / 2 = 22 lines high.
    TOmrGrid j(2, 4);
    j.lineProfile = profile(100, {{5, 12}, {19, 26}, {40, 47}, {54, 61}}, 100);
    EXPECT_EQ(findRowBorders(j), 1);
    EXPECT_EQ(j.ay, (std::vector<int>{5, 26, 40, 61}));

    TOmrGrid few(3, 4);
    few.lineProfile = profile(60, {{5, 24}}, 100);
    EXPECT_EQ(findRowBorders(few), -1);
}

TEST(GridSearch, ColumnsWithOneRunPerOption) {
    TOmrGrid g(1, 3);
    g.mingxlen = 8;
    // Options 20 wide, gaps exactly mingxlen wide.
    g.columnProfile = profile(100, {{4, 23}, {32, 51}, {60, 79}}, 100);
    EXPECT_EQ(findColumnsOneRun(g), 1);
    EXPECT_EQ(g.ax, (std::vector<int>{4, 23, 32, 51, 60, 79}));

    TOmrGrid wide(1, 2);
    wide.columnProfile = profile(120, {{4, 53}, {62, 111}}, 100); // 50 > maxoxlen
    EXPECT_EQ(findColumnsOneRun(wide), -2);
}

TEST(GridSearch, ColumnsWithTwoStrokesPerOption) {
    TOmrGrid g(1, 2);
    g.columnProfile = profile(100, {{4, 7}, {20, 23}, {40, 43}, {56, 59}}, 100);
    EXPECT_EQ(findColumnBorders(g, 1), 1);
    EXPECT_EQ(g.ax, (std::vector<int>{4, 23, 40, 59}));
}

TEST(GridSearch, SevenSegmentBars) {
    TOmrGrid g(1, 10);
    g.fillType = 3;
    g.lineProfile = profile(60, {{2, 5}, {26, 29}, {50, 53}}, 10);
    g.columnProfile = profile(40, {{2, 5}, {30, 33}}, 10);
    EXPECT_EQ(locateSevenSegmentBars(g), 1);
    EXPECT_EQ(std::vector<int>(g.ay.begin(), g.ay.begin() + 6), (std::vector<int>{2, 5, 26, 29, 50, 53}));
    EXPECT_EQ(std::vector<int>(g.ax.begin(), g.ax.begin() + 4), (std::vector<int>{2, 5, 30, 33}));

    // A stain across the box adds a fourth band to the rows.
    g.lineProfile = profile(60, {{2, 5}, {14, 16}, {26, 29}, {50, 53}}, 10);
    EXPECT_EQ(locateSevenSegmentBars(g), -1);
    g.lineProfile = profile(60, {{2, 5}, {26, 29}}, 10);
    EXPECT_EQ(locateSevenSegmentBars(g), -3);

    // The rows are judged before the columns: a bottom bar running off the box
    // (five row edges) fails as such even when the columns hold a third band,
    // and good rows are kept when only the columns fail.
    g.lineProfile = profile(60, {{2, 5}, {26, 29}, {50, 59}}, 10);
    g.columnProfile = profile(40, {{2, 5}, {15, 18}, {30, 33}}, 10);
    EXPECT_EQ(locateSevenSegmentBars(g), -3);
    g.lineProfile = profile(60, {{3, 6}, {27, 30}, {51, 54}}, 10);
    EXPECT_EQ(locateSevenSegmentBars(g), -2);
    EXPECT_EQ(std::vector<int>(g.ay.begin(), g.ay.begin() + 6), (std::vector<int>{3, 6, 27, 30, 51, 54}));
}

} // namespace
