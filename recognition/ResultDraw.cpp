#include "recognition/ResultDraw.h"

#include "recognition/ResultString.h"
#include "recognition/TImageDrawTarget.h"
#include "recognition/TMbLocateImg.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TOmrGroup.h"
#include "recognition/TPaperPage.h"

#include <memory>

namespace {

constexpr int kRop = TImageDrawTarget::R2_NOTXORPEN;

int border(const std::vector<int>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? v[i] : 0;
}

void cellRect(TImageDrawTarget* view, const TOmrGrid* g, int row, int column) {
    const int left = g->x - g->dx;
    const int top = g->y - g->dy;
    view->DrawImageRect(left + border(g->ax, 2 * column) - 2, top + border(g->ay, 2 * row) - 2,
                        left + border(g->ax, 2 * column + 1) + 2, top + border(g->ay, 2 * row + 1) + 2, kRop);
}

void markRect(TImageDrawTarget* view, const TMbLocateImg* m, int x, int y) {
    view->DrawImageRect(x, y, x + m->getWidth() - 1, y + m->getHeight() - 1, kRop);
}

} // namespace

void drawGroupGrid(TImageDrawTarget* view, const TOmrGrid* g) {
    if (!view || !g)
        return;
    const int rows = g->fillType == 3 ? 3 : g->itemNum;
    const int columns = g->fillType == 3 ? 2 : g->optionNum;
    const int left = g->x - g->dx;
    const int top = g->y - g->dy;
    for (int i = 0; i < 2 * rows; ++i)
        if (const int a = border(g->ay, i))
            view->DrawImageLine(left, top + a, left + g->width - 1, top + a, kRop);
    for (int i = 0; i < 2 * columns; ++i)
        if (const int a = border(g->ax, i))
            view->DrawImageLine(left + a, top, left + a, top + g->height - 1, kRop);
    view->InvalidateView();
}

void drawGroupFrame(TImageDrawTarget* view, const TOmrGrid* g) {
    if (!view || !g)
        return;
    const int left = g->x - g->dx;
    const int top = g->y - g->dy;
    view->DrawImageRect(left, top, left + g->width - 1, top + g->height - 1, kRop);
    view->InvalidateView();
}

void drawCellRect(TImageDrawTarget* view, const TOmrGrid* g, int row, int column, bool invalidate) {
    if (!view || !g)
        return;
    cellRect(view, g, row, column);
    if (invalidate)
        view->InvalidateView();
}

void drawGroupMarks(TImageDrawTarget* view, const TOmrGroup* g) {
    if (!view || !g || g->fillType == 3)
        return;
    const bool byRow = g->omrGroupDirection == 1;
    for (std::size_t i = 0; i < g->answerTable.size(); ++i) {
        const std::string& line = g->answerTable[i];
        for (std::size_t j = 0; j < line.size(); ++j)
            if (line[j] == '1') {
                const int a = static_cast<int>(i);
                const int b = static_cast<int>(j);
                cellRect(view, g, byRow ? a : b, byRow ? b : a);
            }
    }
    view->InvalidateView();
}

void drawMarkRect(TImageDrawTarget* view, TMbLocateImg* mark, int mode) {
    if (!view || !mark)
        return;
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
        for (int i = 0; i < TPaperPage::kMarkSlots; ++i)
            if (const TMbLocateImg* m = tpage->marks[i].get(); m && page->foundRate[i] > 0)
                markRect(view, m, page->foundPos[i].x, page->foundPos[i].y);
        for (const auto& c : tpage->checkPoints)
            if (c)
                markRect(view, c.get(), c->x - page->dx, c->y - page->dy);
    }
    view->InvalidateView();
    return 1;
}

void drawResultString(TImageDrawTarget* view, const std::string& resultString, bool grid, bool marks) {
    auto page = std::make_unique<TPaperPage>();
    std::unique_ptr<TMbTemplate> templ;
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
