/*
 * Finds filled marks and framed boxes by counting black pixels along rows and columns. Each public
 * search clips its window; the single searches then wrap the image in an Axis, which says whether
 * lines are rows or columns, and pass it to findMark or findBox. Both look for a line dark enough
 * to start on, slide along its positions, measure across the lines first and along them second,
 * and move to a later line when no position fits. The series functions repeat the single search
 * behind each mark found. Ranges are half-open until Axis::rect takes inclusive bounds.
 */
#include "image/MarkSearch.h"

#include "image/TImageArea.h"

#include <algorithm>

// The sums are made in long long so that x + w cannot overflow, and the arguments change only on
// success. With x = -5 and w = 20 on an image 100 wide, the window becomes x = 0, w = 15. A zero
// or negative size gives false.
bool clipWindowToImage(TImageArea* image, int& x, int& y, int& w, int& h) {
    if (!image || !image->getBits())
        return false;
    const long long x0 = std::max<long long>(x, 0);
    const long long y0 = std::max<long long>(y, 0);
    const long long x1 = std::min<long long>(static_cast<long long>(x) + w, image->getWidth());
    const long long y1 = std::min<long long>(static_cast<long long>(y) + h, image->getHeight());
    if (x1 <= x0 || y1 <= y0)
        return false;
    x = static_cast<int>(x0);
    y = static_cast<int>(y0);
    w = static_cast<int>(x1 - x0);
    h = static_cast<int>(y1 - y0);
    return true;
}

namespace {

// [from, from + n) cut to [0, limit); false when empty.
bool clampSegment(int limit, int& from, int& n) {
    const long long a = std::max<long long>(from, 0);
    const long long b = std::min<long long>(static_cast<long long>(from) + n, limit);
    if (b <= a)
        return false;
    from = static_cast<int>(a);
    n = static_cast<int>(b - a);
    return true;
}

// A row off the image counts as 0, and a segment partly outside counts only its inner part.
// findBox depends on this when it counts maxA positions that may run past the edge.
int rowCount(TImageArea* image, int y, int x, int n) {
    if (y < 0 || y >= image->getHeight() || !clampSegment(image->getWidth(), x, n))
        return 0;
    return TImageArea::calcDensityPerLine(image->getImgLine(y), image->threshold, x, n);
}

int columnCount(TImageArea* image, int x, int y, int n) {
    if (x < 0 || x >= image->getWidth() || !clampSegment(image->getHeight(), y, n))
        return 0;
    return TImageArea::calcDensityPerColumn(image, x, y, n);
}

// The searches are written once for rows and reused for columns: a "line" is
// a row (or a column), and positions run along it.
struct Axis {
    TImageArea* image;
    bool columns;

    int lineLength() const { return columns ? image->getHeight() : image->getWidth(); }
    // Black pixels of line `line` over positions [from, from + n).
    int count(int line, int from, int n) const {
        return columns ? columnCount(image, line, from, n) : rowCount(image, line, from, n);
    }
    // Black pixels at position `pos` across lines [from, from + n).
    int cross(int pos, int from, int n) const {
        return columns ? rowCount(image, pos, from, n) : columnCount(image, pos, from, n);
    }
    // Densest window of `win` positions of the segment; -1 when it does not fit.
    int densest(int line, int from, int len, int win, int target, int* pos) const {
        // The line itself is not checked, unlike in count: callers must pass a line of a clipped
        // window. When the window does not fit, pos keeps the caller's value.
        if (!clampSegment(lineLength(), from, len) || len < win)
            return -1;
        if (columns)
            return TImageArea::maxDensityPerColumn(image, line, from, len, win, target, pos);
        return TImageArea::maxDensityPerLine(image->getImgLine(line), image->threshold, from, len, win,
                                             target, pos);
    }
    tagRECT rect(int lineFirst, int posFirst, int lineLast, int posLast) const {
        if (columns)
            return {lineFirst, posFirst, lineLast, posLast};
        return {posFirst, lineFirst, posLast, lineLast};
    }
    int density(const tagRECT& r) const {
        return static_cast<int>(
            TImageArea::calcRectDensity(image, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1));
    }
};

// A filled mark: lines [lineFirst, lineEnd), positions [posFirst, posEnd); its
// size along the lines is minA..maxA, across them minX..maxX.
int findMark(const Axis& ax, int lineFirst, int lineEnd, int posFirst, int posEnd, int pct, int minA,
             int maxA, int minX, int maxX, int densestWin, tagRECT* rect) {
    if (minX >= lineEnd - lineFirst)
        return 0;
    const int len = posEnd - posFirst;
    // Both thresholds come from the smallest size, also when a longer run is counted: minA 20 and
    // pct 70 ask for 14 black pixels even over a run of 30.
    const int c = minA * pct / 100;
    const int cm = minX * pct / 100;
    for (int p = lineFirst;;) {
        int i = p;
        int e = posFirst;
        for (; i < lineEnd; ++i) {
            // A line with fewer than c black pixels in all cannot hold a window that reaches c, so
            // the window search is skipped.
            if (ax.count(i, posFirst, len) < c)
                continue;
            int pos = posFirst;
            if (ax.densest(i, posFirst, len, densestWin, c, &pos) >= c) {
                e = pos;
                break;
            }
        }
        // Also reached after earlier start lines were tried and rejected, when none of the
        // remaining lines is dark enough.
        if (i >= lineEnd)
            return -1;

        for (int v = e; v + minA < posEnd; ++v) {
            // From v, up to maxA positions are counted on each line; the unbroken dark lines from
            // i on give the mark's size across the lines.
            const int run = std::min(posEnd - v, maxA);
            int j = i;
            while (j < lineEnd && ax.count(j, v, run) >= c)
                ++j;
            const int n = j - i;
            if (n < minX || n > maxX)
                continue;
            // v may lie before the mark, so light positions are skipped, but only so far: with
            // minA 20 and maxA 30 the first dark one must come within 20 positions of v.
            const int giveUp = v + 2 * (maxA - minA);
            int k = v;
            while (k < posEnd && k <= giveUp && ax.cross(k, i, n) < cm)
                ++k;
            if (k >= posEnd || k > giveUp)
                continue;
            int l = k;
            while (l < posEnd && ax.cross(l, i, n) >= cm)
                ++l;
            if (l - k < minA || l - k > maxA)
                continue;
            // A longer run of black would otherwise be cut down to the size
            // limits: the first column and row must be the mark's own edges.
            if (k > posFirst && ax.cross(k - 1, i, n) >= cm)
                continue;
            // At the window's first line or position there is no neighbour inside the window to
            // test. The far edges need no such test, because a longer run already fails the size
            // limits.
            if (i > lineFirst && ax.count(i - 1, k, l - k) >= c)
                continue;
            const tagRECT found = ax.rect(i, k, j - 1, l - 1);
            if (rect)
                *rect = found;
            return ax.density(found);
        }
        // The entry test again, for a search starting at i + 1: more than minX lines must remain.
        if (i + minX + 1 >= lineEnd)
            return 0;
        p = i + 1;
    }
}

// A box (dark frame, light interior), same frame of reference as findMark.
int findBox(const Axis& ax, int lineFirst, int lineEnd, int posFirst, int posEnd, int pctLine, int pctCross,
            int maxInner, int minA, int maxA, int minX, int maxX, bool longRunFallback, tagRECT* outer,
            tagRECT* inner) {
    const int len = posEnd - posFirst;
    const int g = minA * pctLine / 100;
    for (int s = lineFirst; s < lineEnd;) {
        int j = s;
        int p0 = posFirst;
        for (; j < lineEnd; ++j) {
            if (ax.count(j, posFirst, len) < g)
                continue;
            int pos = posFirst;
            if (ax.densest(j, posFirst, len, minA, g, &pos) >= g) {
                p0 = pos;
                break;
            }
            // Rows only: a line without a dark enough stretch of minA may still start a box when
            // maxA positions from pos reach the same percentage, 48 of 60 at 80 percent.
            if (longRunFallback && ax.count(j, pos, maxA) >= maxA * pctLine / 100) {
                p0 = pos;
                break;
            }
        }
        // Also reached after earlier start lines failed. The 0 at the end is returned only when
        // the window's last line was itself a start that failed.
        if (j >= lineEnd)
            return -1;

        for (int p = p0; p + minA < posEnd; ++p) {
            const int n = std::min(minA, posEnd - p);
            // Down the lines: top band, interior, bottom band; a frame too
            // small takes in the next interior and band below.
            int r = j;
            while (r < lineEnd && ax.count(r, p, n) >= g)
                ++r;
            const int innerFirst = r;
            int innerLast = 0, outerLast = 0, extent = 0;
            bool sized = false;
            while (r < lineEnd) {
                while (r < lineEnd && ax.count(r, p, n) < g)
                    ++r;
                if (r >= lineEnd)
                    break;
                innerLast = r - 1;
                while (r < lineEnd && ax.count(r, p, n) >= g)
                    ++r;
                outerLast = r - 1;
                extent = outerLast + 1 - j;
                if (extent > maxX)
                    break;
                if (extent >= minX) {
                    sized = true;
                    break;
                }
            }
            if (!sized)
                continue;

            // Along the lines: first band, interior, second band.
            const int m = extent * pctCross / 100;
            // The outline starts at p, so p must already lie in the first band. The threshold
            // follows the extent just measured, not a limit: 32 lines at 70 percent ask for 22
            // black pixels.
            if (ax.cross(p, j, extent) < m)
                continue;
            int q = p;
            while (q < posEnd && ax.cross(q, j, extent) >= m)
                ++q;
            const int innerFrom = q;
            while (q < posEnd && ax.cross(q, j, extent) < m)
                ++q;
            const int innerTo = q - 1;
            while (q < posEnd && ax.cross(q, j, extent) >= m)
                ++q;
            // The second band must end inside the window, with a lighter position after it; only
            // then is its outer edge known.
            if (q >= posEnd)
                break; // ran off the window: give up this line
            const int outerTo = q - 1;
            const int size = outerTo + 1 - p;
            if (size < minA || size > maxA)
                continue;
            const tagRECT in = ax.rect(innerFirst, innerFrom, innerLast, innerTo);
            const int d = ax.density(in);
            // An interior 5 percent black returns 95. One that reaches maxInner is refused, and
            // the search goes on at the next position.
            if (d < maxInner) {
                if (outer)
                    *outer = ax.rect(j, p, outerLast, outerTo);
                if (inner)
                    *inner = in;
                return 100 - d;
            }
        }
        s = j + 1;
    }
    return 0;
}

} // namespace

int findMarkRect(TImageArea* image, int x, int y, int w, int h, int pct, int, int minW, int minH, int maxW,
                 int maxH, tagRECT* rect) {
    if (minH >= h || !clipWindowToImage(image, x, y, w, h))
        return 0;
    // w is the clipped width by now. A start window longer than that would not fit on any line,
    // and the search would never start.
    return findMark({image, false}, y, y + h, x, x + w, pct, minW, maxW, minH, maxH, std::min(w, maxW), rect);
}

int findMarkRectByColumns(TImageArea* image, int x, int y, int w, int h, int pct, int, int minW, int minH,
                          int maxW, int maxH, tagRECT* rect) {
    if (minW >= w || !clipWindowToImage(image, x, y, w, h))
        return 0;
    // Lines are columns here, so the height limits apply along them and the width limits across.
    // The start window is minH long, not the largest size as in the row search.
    return findMark({image, true}, x, x + w, y, y + h, pct, minH, maxH, minW, maxW, minH, rect);
}

int findMarksDown(TImageArea* image, int x, int y, int w, int h, int pct, int minDensity, int minW, int minH,
                  int maxW, int maxH, tagRECT* rects, int* densities, int capacity) {
    if (!rects || !densities)
        return -1;
    if (minH >= h || !clipWindowToImage(image, x, y, w, h))
        return 0;
    // A capacity of 0 or less leaves the loop unentered and returns 0.
    const int limit = std::min(capacity, kMaxSeriesMarks);
    int found = 0;
    for (int t = y; found < limit && t + minH < y + h;) {
        tagRECT r;
        const int d = findMarkRect(image, x, t, w, y + h - t, pct, minDensity, minW, minH, maxW, maxH, &r);
        // With minDensity at 0 or above this also stops on the results 0 and -1, for which r has
        // not been filled.
        if (d <= minDensity)
            break;
        rects[found] = r;
        densities[found] = d;
        ++found;
        // bottom is inclusive: after a mark ending on row 40 the search resumes at row 43, leaving
        // out 41 and 42.
        t = r.bottom + 3;
    }
    return found;
}

int findMarksAcross(TImageArea* image, int x, int y, int w, int h, int pct, int minDensity, int minW,
                    int minH, int maxW, int maxH, tagRECT* rects, int* densities, int capacity) {
    if (!rects || !densities)
        return -1;
    if (minW >= w || !clipWindowToImage(image, x, y, w, h))
        return 0;
    const int limit = std::min(capacity, kMaxSeriesMarks);
    int found = 0;
    for (int l = x; found < limit && l + minW < x + w;) {
        tagRECT r;
        // The right end of the window stays put while l moves: with x 10, w 100 and l 43, 67
        // columns remain.
        const int d =
            findMarkRectByColumns(image, l, y, x + w - l, h, pct, minDensity, minW, minH, maxW, maxH, &r);
        if (d <= minDensity)
            break;
        rects[found] = r;
        densities[found] = d;
        ++found;
        l = r.right + 3;
    }
    return found;
}

int findSizedMark(TImageArea* image, int x, int y, int w, int h, int pctRow, int pctCol, int maxInner,
                  int minW, int minH, int maxW, int maxH, tagRECT* outer, tagRECT* inner) {
    if (!clipWindowToImage(image, x, y, w, h))
        return 0;
    return findBox({image, false}, y, y + h, x, x + w, pctRow, pctCol, maxInner, minW, maxW, minH, maxH, true,
                   outer, inner);
}

int findSizedMarkByColumns(TImageArea* image, int x, int y, int w, int h, int pctRow, int pctCol,
                           int maxInner, int minW, int minH, int maxW, int maxH, tagRECT* outer,
                           tagRECT* inner) {
    if (!clipWindowToImage(image, x, y, w, h))
        return 0;
    // Frame columns are the lines here, so pctCol takes the place of the line percentage and
    // pctRow that of the cross one, and the height and width limits change places too. The
    // fallback over maxA positions is off.
    return findBox({image, true}, x, x + w, y, y + h, pctCol, pctRow, maxInner, minH, maxH, minW, maxW, false,
                   outer, inner);
}
