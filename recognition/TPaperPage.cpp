/*
 * Sets up a scanned page, creates its reading groups from the template page and places them on the
 * image. buildReferencePoints lists candidate points in template coordinates and must run before
 * groups are placed. placeGroup then starts from the page's shift, and anchorGroup picks a
 * candidate, has it checked on the image and turns the offset into the group's own shift. Groups
 * share refPoints, foundRate and foundPos, so a rejected point is gone for later groups and a mark
 * once found is not searched for again.
 */
#include "recognition/TPaperPage.h"

#include "image/TImageArea.h"
#include "recognition/MarkMatch.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TextValue.h"

TPaperPage::TPaperPage() {
    init();
}

TPaperPage::TPaperPage(std::unique_ptr<TImageArea> img, int page, TMbTemplate* tpl) {
    // Must come before the assignments, since init drops the image and the template pointer.
    init();
    image = std::move(img);
    pageno = page;
    templ = tpl;
}

TPaperPage::~TPaperPage() {
    destroyPaperPage(this);
}

void TPaperPage::init() {
    pageno = 0;
    templ = nullptr;
    image.reset();
    checkPointSearches.clear();
    status = 0;
    message.clear();
    dx = 0;
    dy = 0;
    groups.clear();
    paperOmrGroupNum = 0;
    pageNoGroup.reset();
    clearFoundMarks();
    checkRate.fill(0);
    for (auto& s : strips)
        s.reset();
    turned = false;
    options[0] = -1;
    options[1] = -1;
}

void TPaperPage::clearFoundMarks() {
    foundRate.fill(0);
    foundPos.fill(tagPOINT{0, 0});
}

TMbPage* TPaperPage::templatePage() const {
    return templ ? templ->page(pageno) : nullptr;
}

bool TPaperPage::isMarkFound(int i) const {
    TMbPage* tpage = templatePage();
    if (!tpage || i < 0 || i >= kMarkSlots || !tpage->marks[i])
        return false;
    // Strictly above: with a minRate of 60, a rate of 60 is not found and 61 is.
    return tpage->marks[i]->minRate < foundRate[i];
}

void TPaperPage::fail(int code, const std::string& text) {
    status = code;
    message = cutToBytes(text, kMessageMax);
}

int TPaperPage::initOmrGroups(TMbTemplate* tpl) {
    if (!tpl)
        return kMissingInput;
    // The cast turns a negative page number into a huge value, so one test rejects both ends of
    // the range.
    if (static_cast<unsigned>(pageno) > kMaxPageIndex)
        return kNoSuchPage;
    tpl->currentPage = pageno;
    TMbPage* tpage = tpl->page(pageno);
    if (!tpage)
        return kNoSuchPage;

    auto makeGroup = [&](TOmrGroupDef* def) {
        auto g = std::make_unique<TOmrGroup>(def->itemNum, def->optionNum);
        g->initFromDefinition(def);
        // The group borrows the image and the page. Replacing the image later means creating the
        // groups again.
        g->image = image.get();
        g->page = this;
        g->dx = dx;
        g->dy = dy;
        return g;
    };
    groups.clear();
    // Groups keep the index of their definition. An empty definition leaves a null entry that
    // paperOmrGroupNum still counts, so loops over groups must test for null.
    groups.resize(tpage->groups.size());
    paperOmrGroupNum = static_cast<int>(groups.size());
    status = 0;
    for (std::size_t i = 0; i < tpage->groups.size(); ++i)
        if (tpage->groups[i])
            groups[i] = makeGroup(tpage->groups[i].get());
    if (tpage->pageNoGroup)
        pageNoGroup = makeGroup(tpage->pageNoGroup.get());
    return 0;
}

void TPaperPage::release() {
    image.reset();
    checkPointSearches.clear();
    pageNoGroup.reset();
    groups.clear();
    // The array is gone, so is its count: nothing may walk the old entries.
    paperOmrGroupNum = 0;
    for (auto& s : strips)
        s.reset();
    refPoints.clear();
    answers.clear();
}

void destroyPaperPage(TPaperPage* page) {
    if (!page)
        return;
    page->release();
    // The items are what release leaves in place.
    page->items.clear();
    page->answers.clear();
    page->refPoints.clear();
}

// ---------------------------------------------------------------------------
// Reference points and the placing of groups.

void TPaperPage::buildReferencePoints() {
    refPoints.clear();
    TMbPage* tpage = templatePage();
    if (!tpage)
        return;
    for (int i = 0; i < kMarkSlots; ++i) {
        // Slot 6 is the page-number mark, which moves from page to page.
        if (i == 6 || !tpage->marks[i])
            continue;
        const TMbLocateImg& m = *tpage->marks[i];
        refPoints.push_back({m.x, m.y, m.type == 1 ? TRefPoint::kBoxMark : TRefPoint::kOtherMark, i});
    }
    for (int k = 0; k < kStripSlots; ++k) {
        const TMbDwt* s = tpage->strips[k].get();
        if (!s || s->direct != 2)
            continue;
        // The id packs strip and block, so block 5 of strip 2 becomes 2005; acceptReferencePoint
        // and referenceFound unpack it with / 1000 and % 1000.
        for (std::size_t b = 0; b < s->blocks.size(); ++b)
            refPoints.push_back({s->blocks[b].left, s->blocks[b].top, TRefPoint::kStripBlock,
                                 k * 1000 + static_cast<int>(b)});
    }
}

bool TPaperPage::placeGroup(TOmrGroup* group) {
    if (!group)
        return false;
    // This shift remains in force when no reference point can be accepted.
    group->dx = dx;
    group->dy = dy;
    return anchorGroup(group);
}

bool TPaperPage::anchorGroup(TOmrGroup* group) {
    if (!group)
        return false;
    int p = -1;
    // The group's chosen mark goes first, then the nearest point. A rejected point is erased from
    // the list, so the next round finds another one and the loop ends at the latest when the list
    // is empty.
    do {
        p = -1;
        if (group->markChoice >= 0 && group->markChoice < kMarkSlots)
            p = findReferencePoint(group->markChoice);
        if (p < 0)
            p = nearestReferencePoint(group->centreX(), group->centreY());
        if (p < 0)
            return false;
    } while (!acceptReferencePoint(static_cast<std::size_t>(p)));
    const TRefPoint& rp = refPoints[p];
    // A point at 500 in the template and found at 492 gives a shift of 8.
    group->dx = rp.x - referenceFoundX(rp);
    group->dy = rp.y - referenceFoundY(rp);
    group->markIndex = rp.id;
    return true;
}

bool TPaperPage::acceptReferencePoint(std::size_t index) {
    if (index >= refPoints.size())
        return false;
    // A copy, because the erase below would invalidate a reference.
    const TRefPoint p = refPoints[index];
    bool ok = false;
    if (p.kind == TRefPoint::kStripBlock) {
        const int s = p.id / 1000, b = p.id % 1000;
        ok = p.id >= 0 && s < kStripSlots && strips[s] && b < strips[s]->num &&
             static_cast<std::size_t>(b) < strips[s]->densities.size() && strips[s]->densities[b] > 80;
    } else if (p.id >= 0 && p.id < kMarkSlots) {
        if (isMarkFound(p.id)) {
            ok = true;
        } else if (TMbPage* tpage = templatePage(); tpage && tpage->marks[p.id]) {
            TMbLocateImg* mark = tpage->marks[p.id].get();
            // Searches around the expected place at the page's shift. Rate and position are
            // stored, so the next group that needs this mark takes the isMarkFound branch.
            foundRate[p.id] = locate(mark, image.get(), mark->x - dx, mark->y - dy, 50, 50, &foundPos[p.id]);
            ok = foundRate[p.id] > mark->minRate;
        }
    }
    if (!ok)
        refPoints.erase(refPoints.begin() + static_cast<std::ptrdiff_t>(index));
    return ok;
}

int TPaperPage::findReferencePoint(int slot) const {
    for (std::size_t i = 0; i < refPoints.size(); ++i)
        if ((refPoints[i].kind == TRefPoint::kBoxMark || refPoints[i].kind == TRefPoint::kOtherMark) &&
            refPoints[i].id == slot)
            return static_cast<int>(i);
    return -1;
}

int TPaperPage::nearestReferencePoint(int x, int y) const {
    // Compared with squared distances, so points about 10000 pixels away or more are never chosen.
    long long best = 99999999;
    int at = -1;
    for (std::size_t i = 0; i < refPoints.size(); ++i) {
        const TRefPoint& p = refPoints[i];
        const long long ddx = static_cast<long long>(p.x) - x + 1, ddy = static_cast<long long>(p.y) - y + 1;
        long long d = ddx * ddx + ddy * ddy;
        // Other marks are less sure than box marks and strip blocks.
        if (p.kind == TRefPoint::kOtherMark)
            d = static_cast<long long>(static_cast<double>(d) * 1.2);
        if (d < best) {
            best = d;
            at = static_cast<int>(i);
        }
    }
    return at;
}

tagPOINT TPaperPage::referenceFound(const TRefPoint& p) const {
    if (p.kind == TRefPoint::kStripBlock) {
        const int s = p.id / 1000, b = p.id % 1000;
        if (p.id >= 0 && s < kStripSlots && strips[s] &&
            static_cast<std::size_t>(b) < strips[s]->blocks.size())
            return {strips[s]->blocks[b].left, strips[s]->blocks[b].top};
        // Without a found strip the template position stands in, which amounts to a shift of 0.
        return {p.x, p.y};
    }
    // For marks, foundPos means something only once acceptReferencePoint has accepted the point.
    return p.id >= 0 && p.id < kMarkSlots ? foundPos[p.id] : tagPOINT{p.x, p.y};
}

int TPaperPage::referenceFoundX(const TRefPoint& p) const {
    return referenceFound(p).x;
}

int TPaperPage::referenceFoundY(const TRefPoint& p) const {
    return referenceFound(p).y;
}
