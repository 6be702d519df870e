// Searches for what is printed on a sheet: filled black marks (positioning and
// timing marks) and printed frames ("boxes": a dark outline around a light
// interior). They read the rows of an image with its black threshold, return
// integers and allocate nothing.
//
// Every search first cuts its window (x, y, w, h) down to the part that lies on
// the image, so any window is safe; a window with nothing on the image finds
// nothing. Rectangles are inclusive (left, top, right, bottom). Percentages
// applied to a length are whole pixels: n * pct / 100.
#pragma once

#include "platform/win32/WinTypes.h"

class TImageArea;

// Most marks or boxes a series returns.
constexpr int kMaxSeriesMarks = 100;

// Cuts the window down to the part that lies on the image; false when nothing
// of it does (or the image has no rows).
bool clipWindowToImage(TImageArea* image, int& x, int& y, int& w, int& h);

// A filled mark of minW..maxW x minH..maxH pixels whose rows and columns are at
// least pct percent black, searched row by row from the top of the window. The
// mark must be found by its own edges: a run of black that goes on past the
// size limits is not cut down to fit. Returns its density (its rectangle in
// rect), 0 when none is found, -1 when no row of the window is dark enough to
// start one. minDensity is not used here.
int findMarkRect(TImageArea* image, int x, int y, int w, int h, int pct, int minDensity, int minW, int minH,
                 int maxW, int maxH, tagRECT* rect);
// The same search column by column from the left.
int findMarkRectByColumns(TImageArea* image, int x, int y, int w, int h, int pct, int minDensity, int minW,
                          int minH, int maxW, int maxH, tagRECT* rect);

// Marks one below another (each search starts 3 rows under the last mark) as
// long as each is denser than minDensity: their number, at most capacity and
// kMaxSeriesMarks; -1 when rects or densities is null.
int findMarksDown(TImageArea* image, int x, int y, int w, int h, int pct, int minDensity, int minW, int minH,
                  int maxW, int maxH, tagRECT* rects, int* densities, int capacity = kMaxSeriesMarks);
// The same left to right.
int findMarksAcross(TImageArea* image, int x, int y, int w, int h, int pct, int minDensity, int minW,
                    int minH, int maxW, int maxH, tagRECT* rects, int* densities,
                    int capacity = kMaxSeriesMarks);

// A box of minW..maxW x minH..maxH whose frame rows reach pctRow and frame
// columns pctCol percent, with an interior less than maxInner percent black:
// returns 100 - interior density (outline in outer, interior in inner), 0 when
// the rows are used up, -1 when no row can start a box.
int findSizedMark(TImageArea* image, int x, int y, int w, int h, int pctRow, int pctCol, int maxInner,
                  int minW, int minH, int maxW, int maxH, tagRECT* outer, tagRECT* inner);
// The same search column by column from the left.
int findSizedMarkByColumns(TImageArea* image, int x, int y, int w, int h, int pctRow, int pctCol,
                           int maxInner, int minW, int minH, int maxW, int maxH, tagRECT* outer,
                           tagRECT* inner);
