/*
 * Corrects the shift dx, dy of an option group so that its cells are measured where they were
 * printed. fixPosition drives the work: it takes the shift from placeGroup, stops early when the
 * check point matches well, and otherwise searches the first row and then the first column in the
 * group's profiles. The border checks afterwards decide whether the found shift stays. Box groups
 * go another way, through relocateBoxes, which rewrites the cell borders and leaves the shift
 * alone. Throughout, the group's image corner is x - dx, y - dy, so a larger shift moves it left
 * and up.
 */
#include "recognition/GroupPosition.h"

#include "image/MarkSearch.h"
#include "image/TImageArea.h"
#include "recognition/MarkMatch.h"
#include "recognition/TMbLocateImg.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TOmrGroup.h"
#include "recognition/TOmrGroupDef.h"
#include "recognition/TPaperPage.h"

#include <algorithm>

namespace {

int at(const std::vector<int>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? v[i] : 0;
}

const TOmrGrid& layout(const TOmrGroup& g) {
    // The cast makes both branches the same base type, so the result refers to the definition or
    // the group itself and not to a temporary copy. Without a definition the group's own borders
    // serve as the template.
    return g.definition ? static_cast<const TOmrGrid&>(*g.definition) : g;
}

bool searchAllowed(const TOmrGroup& g) {
    return g.fillType != 3 && positionSearchOn(g) && !(g.definition && g.definition->cardmode == 2);
}

// First k in 0..bound-1 with dark(k); bound when there is none. Lines beyond the
// profile are never dark, so the search stops at its end.
template <class Dark> int firstDark(int bound, int size, Dark dark) {
    const int last = std::min(bound, size);
    for (int k = 0; k < last; ++k)
        if (dark(k))
            return k;
    return bound;
}

// Share of the inked bands at the borders, and of the clean gaps between them,
// across one direction of the group. share(a, b) measures the band a..b.
template <class Share> int checkBorders(const std::vector<int>& b, int n, int extent, Share share) {
    if (n <= 0 || static_cast<int>(b.size()) < 2 * n)
        return -1;
    int inked = 0;
    for (int i = 0; i < 2 * n; ++i)
        if (share(b[i] - 1, b[i] + 1) > 30)
            ++inked;
    // With n = 5 there are 10 borders, and 7 inked ones give 70 and pass while 6 give 60 and fail.
    if (inked * 100 * 0.5 / n < 70)
        return -1;
    int clean = 0;
    for (int k = 0; k <= n; ++k) {
        // The n + 1 gaps include the margins before the first border and after the last, so k = 0
        // and k = n take their outer limit from the group's extent.
        const int from = k == 0 ? 0 : b[2 * k - 1] + 1;
        const int to = k == n ? extent - 1 : b[2 * k] - 1;
        // A gap without width holds no ink.
        if (from > to || share(from, to) < 30)
            ++clean;
    }
    // With n = 5 there are six gaps: two clean ones give 33 and pass, one gives 16 and fails.
    if (clean * 100 / (n + 1) < 30)
        return -2;
    return 0;
}

} // namespace

bool positionSearchOn(const TOmrGroup& g) {
    int bits = g.page ? g.page->options[1] : -1;
    // -1 means the page gives no option bits. Any other value decides alone, so 0 switches the
    // search off even when the definition has the bit set.
    if (bits == -1)
        bits = g.definition ? g.definition->us : 0;
    return (bits & 0x80) != 0;
}

int rowCheckThreshold(const TOmrGroup& g) {
    return 4 * g.optionNum;
}

int columnCheckThreshold(const TOmrGroup& g) {
    const TOmrGrid& d = layout(g);
    // 60% of the first row's height is truncated before it is multiplied: borders 10 and 22 give
    // height 13, then 7, and five rows make 35, not 39.
    return static_cast<int>((at(d.ay, 1) - at(d.ay, 0) + 1) * 0.6) * g.itemNum;
}

int findRowStart(TOmrGroup& g) {
    if (!searchAllowed(g) || !g.image || g.height <= 0)
        return kStartNoSearch;
    g.calcLineProfile();
    const std::vector<int>& P = g.lineProfile;
    const int h = static_cast<int>(P.size());
    const int t = rowCheckThreshold(g);
    const TOmrGrid& d = layout(g);
    const int n = d.itemNum;
    const int m = g.ySearchMargin;
    // A light first line means the top of the group is in view, so the first dark line below it is
    // the row start.
    if (P[0] < t) {
        const int bound = m + at(d.ay, 0);
        const int k = firstDark(bound, h - 1, [&](int k) { return P[k + 1] >= t; });
        return k < bound ? k + 1 : kStartNotFound;
    }
    // The first line is dark, so the top may be cut off and the start is derived from the bottom
    // of the last row. That needs a light last line to tell where the row ends.
    if (P[h - 1] >= t)
        return kStartInkedBothEnds;
    const int bound = m + (at(d.ay, 2 * n - 1) - at(d.ay, 2 * n - 2));
    const int k = firstDark(bound, h, [&](int k) { return P[h - 1 - k] >= t; });
    if (k >= bound)
        return kStartNotFound;
    // The template's distance between first start and last end is taken off the bottom found. With
    // h = 100, k = 17 and borders 5 and 90, the bottom is 82 and the start -3, so a start above
    // the profile is a valid result.
    return h - 1 - k - at(d.ay, 2 * n - 1) + at(d.ay, 0);
}

int findColumnStart(TOmrGroup& g) {
    if (!searchAllowed(g) || !g.image || g.width <= 0)
        return kStartNoSearch;
    g.calcColumnProfile();
    const std::vector<int>& P = g.columnProfile;
    const int w = static_cast<int>(P.size());
    const int t = columnCheckThreshold(g);
    const TOmrGrid& d = layout(g);
    const int n = d.optionNum;
    const int m = g.xSearchMargin;
    if (P[0] > t) {
        if (P[w - 1] >= t)
            return kStartInkedBothEnds;
        const int bound = m + (at(d.ax, 2 * n - 1) - at(d.ax, 2 * n - 2));
        const int i = firstDark(bound, w, [&](int i) { return P[w - 1 - i] >= t; });
        if (i >= bound)
            return kStartNotFound;
        // The same derivation as for rows: with w = 200, i = 6 and borders 8 and 190, the last
        // dark column is 193 and the start 11.
        return w - at(d.ax, 2 * n - 1) - i + at(d.ax, 0) - 1;
    }
    const int bound = m + at(d.ax, 0);
    const int i = firstDark(bound, w - 1, [&](int i) { return P[1 + i] >= t; });
    return i < bound ? i + 1 : kStartNotFound;
}

int checkColumnBorders(TOmrGroup& g) {
    if (g.fillType == 3)
        return 0;
    if (!g.image || g.itemNum <= 0)
        return -1;
    const int X = g.x - g.dx;
    const int Y = g.y - g.dy;
    const int top = Y + at(g.ay, 0);
    const int bottom = Y + at(g.ay, 2 * g.itemNum - 1);
    const int t = columnCheckThreshold(g);
    return checkBorders(g.ax, g.optionNum, g.width, [&](int a, int b) {
        return TImageArea::findRectLineH(g.image, X + a, top, X + b, bottom, t);
    });
}

int checkRowBorders(TOmrGroup& g) {
    if (g.fillType == 3)
        return 0;
    if (!g.image || g.optionNum <= 0)
        return -1;
    const int X = g.x - g.dx;
    const int Y = g.y - g.dy;
    const int left = X + at(g.ax, 0);
    const int right = X + at(g.ax, 2 * g.optionNum - 1);
    const int t = rowCheckThreshold(g);
    return checkBorders(g.ay, g.itemNum, g.height, [&](int a, int b) {
        return TImageArea::findRectLineV(g.image, left, Y + a, right, Y + b, t);
    });
}

int relocateBoxes(TOmrGroup& g) {
    if (!g.image)
        return 0;
    const TOmrGrid& d = layout(g);
    const int cells = std::max(0, g.itemNum) * std::max(0, g.optionNum);
    const int X = g.x - g.dx;
    const int Y = g.y - g.dy;
    const int imgW = g.image->getWidth();
    const int imgH = g.image->getHeight();
    int found = 0;
    for (int k = 0; k < cells; ++k) {
        // A cell owns four entries in both vectors: the inner box at 4k and 4k + 1, the outer box
        // at 4k + 2 and 4k + 3. The loop ends at the first cell that any of the vectors cannot
        // hold.
        if (static_cast<int>(d.ax.size()) < 4 * k + 4 || static_cast<int>(d.ay.size()) < 4 * k + 4 ||
            static_cast<int>(g.ax.size()) < 4 * k + 4 || static_cast<int>(g.ay.size()) < 4 * k + 4)
            break;
        const int ol = X + d.ax[4 * k + 2], orr = X + d.ax[4 * k + 3];
        const int ot = Y + d.ay[4 * k + 2], ob = Y + d.ay[4 * k + 3];
        const int left = std::max(0, ol - 8), top = std::max(0, ot - 8);
        const int right = std::min(imgW - 1, orr + 8), bottom = std::min(imgH - 1, ob + 8);
        if (right < left || bottom < top)
            continue;
        // These are one less than the box's size in pixels: borders 10 and 29 are 20 wide, ow is
        // 19, and the limits passed below are 17 and 23.
        const int ow = orr - ol, oh = ob - ot;
        tagRECT outer{}, inner{};
        if (findSizedMark(g.image, left, top, right - left + 1, bottom - top + 1, 80, 80, 50, ow - 2, oh - 2,
                          ow + 4, oh + 4, &outer, &inner) <= 0)
            continue;
        const int rx = -g.x + g.dx, ry = -g.y + g.dy;
        g.ax[4 * k] = inner.left + rx;
        g.ax[4 * k + 1] = inner.right + rx;
        g.ax[4 * k + 2] = outer.left + rx;
        g.ax[4 * k + 3] = outer.right + rx;
        g.ay[4 * k] = inner.top + ry;
        g.ay[4 * k + 1] = inner.bottom + ry;
        g.ay[4 * k + 2] = outer.top + ry;
        g.ay[4 * k + 3] = outer.bottom + ry;
        ++found;
    }
    return found;
}

int nearestCheckPoint(const TPaperPage& page, int x, int y) {
    const TMbPage* tpage = page.templ ? page.templ->page(page.templ->currentPage) : nullptr;
    if (!tpage)
        return -1;
    // The starting value is also a limit: a check point about 1000 pixels away or farther is not
    // chosen, and -1 remains when there is no nearer one. On a tie the lower slot wins.
    long long best = 999999;
    int slot = -1;
    for (int i = 0; i < TPaperPage::kCheckSlots; ++i) {
        const TMbLocateImg* c = tpage->checkPoints[i].get();
        if (!c)
            continue;
        const long long ex = c->x - x + 1, ey = c->y - y + 1;
        const long long dist = ex * ex + ey * ey;
        if (dist < best) {
            best = dist;
            slot = i;
        }
    }
    return slot;
}

namespace {

// The rate of the check point searched for around (x, y) on the page image; a
// search already made at that place on that image is not made again.
int checkPointRate(TPaperPage& page, TMbLocateImg* c, int x, int y) {
    const TImageArea* image = page.image.get();
    for (const TPaperPage::CheckPointSearch& s : page.checkPointSearches)
        if (s.image == image && s.point == c && s.x == x && s.y == y)
            return s.rate;
    tagPOINT where{};
    const int rate = locate(c, page.image.get(), x, y, 100, 100, &where);
    page.checkPointSearches.push_back({image, c, x, y, rate});
    return rate;
}

} // namespace

bool testGroupCheckPoint(TPaperPage& page, TOmrGroup& g) {
    auto none = [&](int index) {
        g.checkIndex = index;
        // Having no check point counts as passed, yet the rate of 0 keeps fixPosition from
        // accepting the place on that ground, so the border search still runs.
        g.checkRate = 0;
        return true;
    };
    if (g.checkChoice == -2)
        return none(-2);
    int slot = g.checkChoice;
    if (slot < 0 || slot >= TPaperPage::kCheckSlots) {
        slot = nearestCheckPoint(page, g.centreX(), g.centreY());
        if (slot < 0)
            return none(-1);
    }
    g.checkIndex = slot;
    TMbPage* tpage = page.templatePage();
    TMbLocateImg* c = tpage ? tpage->checkPoints[slot].get() : nullptr;
    if (!c)
        return none(-1);
    g.checkRate = checkPointRate(page, c, c->x - g.dx, c->y - g.dy);
    return g.checkRate >= c->minRate;
}

bool fixPosition(TOmrGroup& g) {
    if (g.page)
        g.page->placeGroup(&g);
    if (g.fillType == 6) {
        if (positionSearchOn(g) && !(g.definition && g.definition->cardmode == 2))
            return relocateBoxes(g) > 0;
        return true;
    }
    if (g.page && testGroupCheckPoint(*g.page, g) && g.checkRate > 95)
        return true;
    const int a = findRowStart(g);
    if (a >= kStartNoSearch)
        return false;
    const TOmrGrid& d = layout(g);
    // With the template's first row at 12 and the printed one found at 9, dy grows by 3 and the
    // group moves up 3 lines. The column search then runs with this shift already applied.
    const int rowShift = at(d.ay, 0) - a;
    g.dy += rowShift;
    const int b = findColumnStart(g);
    if (b >= kStartNoSearch) {
        // A row start that the printed row borders do not confirm (a dark line
        // of filled cells on a sheet whose boxes dropped out) is not kept.
        if (rowShift != 0 && checkRowBorders(g) < 0)
            g.dy -= rowShift;
        return false;
    }
    const int columnShift = at(d.ax, 0) - b;
    g.dx += columnShift;
    if (a == 0 && b == 0)
        return true;
    // Both shifts are undone together, which restores the place from before the search. The result
    // is still true, because that earlier place is then the accepted one.
    if (checkColumnBorders(g) < 0 || checkRowBorders(g) < 0) {
        g.dy -= rowShift;
        g.dx -= columnShift;
    }
    return true;
}
