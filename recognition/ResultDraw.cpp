/*
 * Draws groups, cells and marks over a page by turning group or template coordinates into image
 * coordinates and passing them through rect and line, which clip them. The drawing entry points do
 * nothing without a view or a subject. drawResultString rebuilds a page from its stored text and
 * sends it through the same functions as a live one.
 */
#include "recognition/ResultDraw.h"

#include "recognition/ResultString.h"
#include "recognition/TImageDrawTarget.h"
#include "recognition/TMbLocateImg.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TOmrGroup.h"
#include "recognition/TPaperPage.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kRop = TImageDrawTarget::R2_NOTXORPEN;

// Positions and sizes come from stored result strings and may hold any int:
// they are added in 64 bits and kept within a range far beyond any page, so
// that the view can still scale them to its display.
constexpr long long kFar = 1 << 24;

// An x of 2147483647 less a dx of -10 would overflow an int; in 64 bits it is 2147483657 and comes
// out as 16777216.
int clip(long long v) {
    return static_cast<int>(std::clamp(v, -kFar, kFar));
}

// An index outside the array gives 0, so callers may pass rows and columns without checking them
// against the layout.
long long border(const std::vector<int>& v, long long i) {
    return i >= 0 && i < static_cast<long long>(v.size()) ? v[static_cast<std::size_t>(i)] : 0;
}

long long groupLeft(const TOmrGrid* g) {
    return static_cast<long long>(g->x) - g->dx;
}

long long groupTop(const TOmrGrid* g) {
    return static_cast<long long>(g->y) - g->dy;
}

void rect(TImageDrawTarget* view, long long x1, long long y1, long long x2, long long y2) {
    view->DrawImageRect(clip(x1), clip(y1), clip(x2), clip(y2), kRop);
}

void line(TImageDrawTarget* view, long long x1, long long y1, long long x2, long long y2) {
    view->DrawImageLine(clip(x1), clip(y1), clip(x2), clip(y2), kRop);
}

// Borders come in pairs, so cell k uses entries 2k and 2k+1. With left at 100 and ax {10, 30, 50,
// 70}, column 1 runs from 148 to 172, the 2 pixel margin included.
void cellRect(TImageDrawTarget* view, const TOmrGrid* g, long long row, long long column) {
    const long long left = groupLeft(g);
    const long long top = groupTop(g);
    rect(view, left + border(g->ax, 2 * column) - 2, top + border(g->ay, 2 * row) - 2,
         left + border(g->ax, 2 * column + 1) + 2, top + border(g->ay, 2 * row + 1) + 2);
}

void markRect(TImageDrawTarget* view, const TMbLocateImg* m, long long x, long long y) {
    // Corners are inclusive: a mark 20 wide at x 100 ends at 119.
    rect(view, x, y, x + m->getWidth() - 1, y + m->getHeight() - 1);
}

// Borders past the end of a layout array are 0 and not drawn.
long long drawnBorders(const std::vector<int>& v, long long count) {
    // This also bounds the loops when a stored count is huge: 5 rows over 6 stored borders give 6
    // steps, not 10.
    return std::min<long long>(2 * count, static_cast<long long>(v.size()));
}

} // namespace

void drawGroupGrid(TImageDrawTarget* view, const TOmrGrid* g) {
    if (!view || !g)
        return;
    // With fillType 3 the borders form a fixed grid of 3 rows and 2 columns, whatever itemNum and
    // optionNum say.
    const long long rows = g->fillType == 3 ? 3 : g->itemNum;
    const long long columns = g->fillType == 3 ? 2 : g->optionNum;
    const long long left = groupLeft(g);
    const long long top = groupTop(g);
    for (long long i = 0; i < drawnBorders(g->ay, rows); ++i)
        if (const long long a = border(g->ay, i))
            line(view, left, top + a, left + g->width - 1, top + a);
    for (long long i = 0; i < drawnBorders(g->ax, columns); ++i)
        if (const long long a = border(g->ax, i))
            line(view, left + a, top, left + a, top + g->height - 1);
    view->InvalidateView();
}

void drawGroupFrame(TImageDrawTarget* view, const TOmrGrid* g) {
    if (!view || !g)
        return;
    const long long left = groupLeft(g);
    const long long top = groupTop(g);
    rect(view, left, top, left + g->width - 1, top + g->height - 1);
    view->InvalidateView();
}

void drawCellRect(TImageDrawTarget* view, const TOmrGrid* g, int row, int column, bool invalidate) {
    if (!view || !g)
        return;
    cellRect(view, g, row, column);
    // Passing false lets a caller draw several cells and refresh the view once.
    if (invalidate)
        view->InvalidateView();
}

void drawGroupMarks(TImageDrawTarget* view, const TOmrGroup* g) {
    // With fillType 3, ax and ay hold the fixed 3 by 2 grid rather than a pair for each item and
    // option, so table cells cannot be placed by them.
    if (!view || !g || g->fillType == 3)
        return;
    // With direction 1 a table line is a row of cells, otherwise a column: a '1' at [2][0] marks
    // row 2, column 0 in the first case and row 0, column 2 in the second.
    const bool byRow = g->omrGroupDirection == 1;
    for (std::size_t i = 0; i < g->answerTable.size(); ++i) {
        const std::string& line = g->answerTable[i];
        for (std::size_t j = 0; j < line.size(); ++j)
            if (line[j] == '1') {
                const auto a = static_cast<long long>(i);
                const auto b = static_cast<long long>(j);
                cellRect(view, g, byRow ? a : b, byRow ? b : a);
            }
    }
    view->InvalidateView();
}

void drawMarkRect(TImageDrawTarget* view, TMbLocateImg* mark, int mode) {
    if (!view || !mark)
        return;
    // Drawing a shown mark again would erase it, so a request that is already met returns here and
    // keeps the flag in step with the screen.
    if ((mode == 1 && mark->shown) || (mode == 0 && !mark->shown))
        return;
    markRect(view, mark, mark->x, mark->y);
    mark->shown = !mark->shown;
    view->InvalidateView();
}

int drawFoundMarks(TImageDrawTarget* view, const TPaperPage* page) {
    if (!view || !page)
        return 0;
    if (const TMbPage* tpage = page->templatePage()) {
        // foundPos is already an image position and takes no shift, unlike the check points below:
        // one at template x 500 with a dx of 3 is drawn at 497.
        for (int i = 0; i < TPaperPage::kMarkSlots; ++i)
            if (const TMbLocateImg* m = tpage->marks[i].get(); m && page->foundRate[i] > 0)
                markRect(view, m, page->foundPos[i].x, page->foundPos[i].y);
        for (const auto& c : tpage->checkPoints)
            if (c)
                markRect(view, c.get(), static_cast<long long>(c->x) - page->dx,
                         static_cast<long long>(c->y) - page->dy);
    }
    view->InvalidateView();
    return 1;
}

void drawResultString(TImageDrawTarget* view, const std::string& resultString, bool grid, bool marks) {
    auto page = std::make_unique<TPaperPage>();
    // Declared after page, so it would be destroyed first at the end of the scope; the explicit
    // release below reverses that order.
    std::unique_ptr<TMbTemplate> templ;
    // Any negative code skips all drawing, even if groups had been read by then. A broken group
    // alone does not give one, so it is drawn with whatever was read of it.
    if (fromResultString(page.get(), resultString, templ) >= 0 && view) {
        auto drawGroup = [&](const TOmrGroup* g) {
            if (!g)
                return;
            if (grid)
                drawGroupGrid(view, g);
            drawGroupMarks(view, g);
        };
        for (const auto& g : page->groups)
            drawGroup(g.get());
        drawGroup(page->pageNoGroup.get());
        if (marks)
            drawFoundMarks(view, page.get());
    }
    // The page goes before the template it points into.
    destroyPaperPage(page.get());
    page.reset();
}
