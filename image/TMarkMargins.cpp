/*
 * Finds chains of box marks in an image and joins them into a grid. A series repeats a single-box
 * search along one direction, restarting near the far edge of each hit and, if asked, narrowing
 * the size limits to the box just found. The grid search first runs a series along one edge of the
 * window to get the head boxes, then a perpendicular series through each head, and packs the
 * results series after series into the caller's arrays. The tolerances and reaches set in the
 * constructor steer both stages and are only read afterwards.
 */
#include "image/TMarkMargins.h"

#include <algorithm>

TMarkMargins::TMarkMargins() : widthTolerance(12), heightTolerance(10), xReach(18), yReach(16) {}

TMarkMargins::~TMarkMargins() = default;

int TMarkMargins::findMarkSeriesDown(TImageArea* image, int x, int y, int w, int h, int pctRow, int pctCol,
                                     int maxInner, int minW, int minH, int maxW, int maxH, bool followWidth,
                                     bool followHeight, bool sharedEdges, tagRECT* outers, tagRECT* inners,
                                     int* scores, int capacity) const {
    return findSeries(true, image, x, y, w, h, pctRow, pctCol, maxInner, minW, minH, maxW, maxH, followWidth,
                      followHeight, sharedEdges, outers, inners, scores, capacity);
}

int TMarkMargins::findMarkSeriesAcross(TImageArea* image, int x, int y, int w, int h, int pctRow, int pctCol,
                                       int maxInner, int minW, int minH, int maxW, int maxH, bool followWidth,
                                       bool followHeight, bool sharedEdges, tagRECT* outers, tagRECT* inners,
                                       int* scores, int capacity) const {
    return findSeries(false, image, x, y, w, h, pctRow, pctCol, maxInner, minW, minH, maxW, maxH, followWidth,
                      followHeight, sharedEdges, outers, inners, scores, capacity);
}

int TMarkMargins::findSeries(bool down, TImageArea* image, int x, int y, int w, int h, int pctRow, int pctCol,
                             int maxInner, int minW, int minH, int maxW, int maxH, bool followWidth,
                             bool followHeight, bool sharedEdges, tagRECT* outers, tagRECT* inners,
                             int* scores, int capacity) const {
    if (!outers || !inners || !scores)
        return -1;
    // The minimum size is tested first, against the extent the caller passed. It must be strictly
    // smaller than that extent.
    if ((down ? minH >= h : minW >= w) || !clipWindowToImage(image, x, y, w, h))
        return 0;
    // Caps the series at kMaxSeriesMarks, the size of the local arrays in locateGrid. A capacity
    // of zero or less finds nothing and returns 0.
    const int limit = std::min(capacity, kMaxSeriesMarks);
    const int end = down ? y + h : x + w;
    const int firstMin = down ? minH : minW;
    int found = 0;
    for (int t = down ? y : x; found < limit && t + firstMin < end;) {
        tagRECT outer, inner;
        const int score = down ? findSizedMark(image, x, t, w, end - t, pctRow, pctCol, maxInner, minW, minH,
                                               maxW, maxH, &outer, &inner)
                               : findSizedMarkByColumns(image, t, y, end - t, h, pctRow, pctCol, maxInner,
                                                        minW, minH, maxW, maxH, &outer, &inner);
        // A score has to exceed maxInner to count as a hit; the first miss ends the series.
        if (score <= maxInner)
            break;
        outers[found] = outer;
        inners[found] = inner;
        scores[found] = score;
        ++found;

        const int width = outer.right - outer.left + 1;
        const int height = outer.bottom - outer.top + 1;
        // The limits follow the latest box, so they can drift along a series: with tolerance 12, a
        // width of 40 allows 28 to 52, and a next box 50 wide allows 38 to 62. The floor of 1
        // keeps the minimum positive for small boxes.
        if (followWidth) {
            minW = std::max(1, width - widthTolerance);
            maxW = width + widthTolerance;
        }
        if (followHeight) {
            minH = std::max(1, height - heightTolerance);
            maxH = height + heightTolerance;
        }
        // With shared edges the next window starts 5 pixels before the end of the interior, so the
        // common border is still inside it as the next box's first edge. Going across, this
        // happens whatever sharedEdges says.
        int next;
        if (down)
            next = sharedEdges ? inner.bottom - 5 : outer.bottom + 2;
        else
            next = inner.right - 5;
        // A box with a tiny interior must not be found again.
        t = std::max(next, t + 1);
    }
    return found;
}

int TMarkMargins::locateMarksByX(TImageArea* image, int x, int y, int w, int h, int pct, int maxInner,
                                 int minW, int minH, int maxW, int maxH, tagRECT* outers, tagRECT* inners,
                                 int* scores, int* perSeries, int* seriesCount, int capacity) const {
    return locateGrid(true, image, x, y, w, h, pct, maxInner, minW, minH, maxW, maxH, outers, inners, scores,
                      perSeries, seriesCount, capacity);
}

int TMarkMargins::locateMarksByY(TImageArea* image, int x, int y, int w, int h, int pct, int maxInner,
                                 int minW, int minH, int maxW, int maxH, tagRECT* outers, tagRECT* inners,
                                 int* scores, int* perSeries, int* seriesCount, int capacity) const {
    return locateGrid(false, image, x, y, w, h, pct, maxInner, minW, minH, maxW, maxH, outers, inners, scores,
                      perSeries, seriesCount, capacity);
}

// Returns the number of boxes stored, or -1 for a null output, -4 when the first head lies too far
// in, -2 for series of unequal length and -3 when capacity is too small. After -2 or -3 the arrays
// may hold earlier series, and seriesCount still holds the number of heads.
int TMarkMargins::locateGrid(bool byRows, TImageArea* image, int x, int y, int w, int h, int pct,
                             int maxInner, int minW, int minH, int maxW, int maxH, tagRECT* outers,
                             tagRECT* inners, int* scores, int* perSeries, int* seriesCount,
                             int capacity) const {
    if (!outers || !inners || !scores || !perSeries || !seriesCount)
        return -1;

    // The first box of every row (column) of the grid.
    tagRECT heads[kMaxSeriesMarks], headInners[kMaxSeriesMarks];
    int headScores[kMaxSeriesMarks];
    // The strip is just wide enough for a box of maximum size that starts a full reach inside the
    // window.
    const int series =
        byRows ? findMarkSeriesDown(image, x, y, maxW + xReach, h, pct, pct, maxInner, minW, minH, maxW, maxH,
                                    true, true, true, heads, headInners, headScores)
               : findMarkSeriesAcross(image, x, y, w, maxH + yReach, pct, pct, maxInner, minW, minH, maxW,
                                      maxH, true, true, true, heads, headInners, headScores);
    if (series <= 0)
        return series;
    // Only the first head is tested. With x = 100 and a reach of 18, a left edge of 118 passes and
    // 119 fails.
    if (byRows ? heads[0].left > static_cast<long long>(x) + xReach
               : heads[0].top > static_cast<long long>(y) + yReach)
        return -4;

    *seriesCount = series;
    *perSeries = 0;
    int complete = 0;
    tagRECT rowOuters[kMaxSeriesMarks], rowInners[kMaxSeriesMarks];
    int rowScores[kMaxSeriesMarks];
    for (int s = 0; s < series; ++s) {
        const tagRECT& head = heads[s];
        const int bw = head.right - head.left + 1;
        const int bh = head.bottom - head.top + 1;
        // Limits now come from this head instead of the caller, so a box may exceed maxW or maxH
        // by the tolerance.
        const int loW = std::max(1, bw - widthTolerance), hiW = bw + widthTolerance;
        const int loH = std::max(1, bh - heightTolerance), hiH = bh + heightTolerance;
        // The strip extends 8 pixels beyond the head on both sides, leaving room for slight skew,
        // and starts at the window's edge, so it covers the head itself.
        const int n =
            byRows ? findMarkSeriesAcross(image, x, head.top - 8, w, bh + 16, pct, pct, maxInner, loW, loH,
                                          hiW, hiH, true, true, true, rowOuters, rowInners, rowScores)
                   : findMarkSeriesDown(image, head.left - 8, y, bw + 16, h, pct, pct, maxInner, loW, loH,
                                        hiW, hiH, true, true, true, rowOuters, rowInners, rowScores);
        if (n <= 0)
            break;
        if (s == 0)
            *perSeries = n;
        else if (n != *perSeries)
            return -2;
        // Checked before the series is copied: with 12 boxes each and capacity 30, the third needs
        // 36 and fails.
        if (static_cast<long long>(s + 1) * n > capacity)
            return -3;
        for (int i = 0; i < n; ++i) {
            outers[s * n + i] = rowOuters[i];
            inners[s * n + i] = rowInners[i];
            scores[s * n + i] = rowScores[i];
        }
        ++complete;
    }
    // Rows not read stay out of the count, so every counted entry is filled.
    *seriesCount = complete;
    return complete * *perSeries;
}
