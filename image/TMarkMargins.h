// Tolerances of box series and grids, and the searches that use them. A series
// is a run of printed boxes one below another (or side by side) whose sizes
// follow the first box found; a grid is rows (or columns) of such series.
#pragma once

#include "image/MarkSearch.h"

class TImageArea;

class TMarkMargins {
public:
    TMarkMargins();
    ~TMarkMargins();

    // Boxes one below another: each later box may differ from the previous one
    // by widthTolerance in width (followWidth) and heightTolerance in height
    // (followHeight); with sharedEdges the next search starts inside the
    // previous box, whose bottom line is the next box's top line. Their number,
    // at most capacity and kMaxSeriesMarks; -1 when an array is null.
    int findMarkSeriesDown(TImageArea* image, int x, int y, int w, int h, int pctRow, int pctCol,
                           int maxInner, int minW, int minH, int maxW, int maxH, bool followWidth,
                           bool followHeight, bool sharedEdges, tagRECT* outers, tagRECT* inners, int* scores,
                           int capacity = kMaxSeriesMarks) const;
    // The same left to right; neighbours always share their frame line.
    int findMarkSeriesAcross(TImageArea* image, int x, int y, int w, int h, int pctRow, int pctCol,
                             int maxInner, int minW, int minH, int maxW, int maxH, bool followWidth,
                             bool followHeight, bool sharedEdges, tagRECT* outers, tagRECT* inners,
                             int* scores, int capacity = kMaxSeriesMarks) const;

    // A grid found row by row: the rows' first boxes down a strip of
    // maxW + xReach at x, then each row across. Box c of row r is stored at
    // r * perSeries + c. Returns seriesCount * perSeries, counting only rows
    // read whole; 0 or below: -1 a null array, -2 rows with different counts,
    // -3 more boxes than capacity, -4 the first box more than xReach right of
    // x, or the failure of the first series.
    int locateMarksByX(TImageArea* image, int x, int y, int w, int h, int pct, int maxInner, int minW,
                       int minH, int maxW, int maxH, tagRECT* outers, tagRECT* inners, int* scores,
                       int* perSeries, int* seriesCount, int capacity) const;
    // The same column by column (a top strip of maxH + yReach); box i of column
    // c is stored at c * perSeries + i; -4 when the first box starts more than
    // yReach below y.
    int locateMarksByY(TImageArea* image, int x, int y, int w, int h, int pct, int maxInner, int minW,
                       int minH, int maxW, int maxH, tagRECT* outers, tagRECT* inners, int* scores,
                       int* perSeries, int* seriesCount, int capacity) const;

    int widthTolerance;
    int heightTolerance;
    int xReach;
    int yReach;

private:
    int findSeries(bool down, TImageArea* image, int x, int y, int w, int h, int pctRow, int pctCol,
                   int maxInner, int minW, int minH, int maxW, int maxH, bool followWidth, bool followHeight,
                   bool sharedEdges, tagRECT* outers, tagRECT* inners, int* scores, int capacity) const;
    int locateGrid(bool byRows, TImageArea* image, int x, int y, int w, int h, int pct, int maxInner,
                   int minW, int minH, int maxW, int maxH, tagRECT* outers, tagRECT* inners, int* scores,
                   int* perSeries, int* seriesCount, int capacity) const;
};
