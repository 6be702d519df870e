/*
 * Decides which template page an image shows and builds the recognised page for it. A search tries
 * the page-number mark and then the page-number group, first on the image and then on a
 * half-turned copy. The leader mark yields a shift that both checks use. Results of the search
 * live in the template (currentPage, shiftX, shiftY, foundRate, foundPos, foundMark), and
 * genPaperPage copies them into the new page, so two searches must not share a template at the
 * same time.
 */
#include "recognition/PaperPageEntry.h"

#include "image/MarkSearch.h"
#include "image/TImageArea.h"
#include "recognition/MarkMatch.h"
#include "recognition/TMbLocateImg.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TOmrGroup.h"
#include "recognition/TPaperPage.h"
#include "recognition/TextValue.h"

#include <fmt/format.h>
#include <opencv2/core.hpp>

#include <exception>

namespace {

// Page indexes the search can confirm; the last page of a full template is
// reached only through a trusted hint.
constexpr int kLastSearchedPage = 13;
constexpr int kLeaderSlot = 7;   // "页码前导"
constexpr int kPageMarkSlot = 6; // "页码"
constexpr std::size_t kThrownMax = 199;

std::string thrownText(const std::string& text) {
    return cutToBytes(text, kThrownMax);
}

TMbPage* searchablePage(TMbTemplate* templ, int index) {
    if (!templ || index < 0 || index > kLastSearchedPage)
        return nullptr;
    // A check that fails still leaves its index here; genPaperPage sets the final one after the
    // search.
    templ->currentPage = index;
    return templ->page(index);
}

} // namespace

bool findPageLeader(TMbTemplate* templ, TImageArea* image, int index) {
    TMbPage* tpage = searchablePage(templ, index);
    if (!tpage)
        return false;
    // Slot 0 stands in when the page has no mark in slot 7. The slot used goes into foundMark, so
    // that genPaperPage files rate and position under the right index.
    int slot = kLeaderSlot;
    TMbLocateImg* leader = tpage->marks[slot].get();
    if (!leader) {
        slot = 0;
        leader = tpage->marks[slot].get();
    }
    if (!leader)
        return false;
    tagPOINT p{};
    int rate = 0;
    if (!findMark(leader, image, 0, 0, 3, &p, &rate)) {
        templ->status = -1101;
        templ->message = fmt::format("查找页码前导图标失败,rate={}", rate);
        return false;
    }
    // The shift is template place minus found place, so it is subtracted to get from template to
    // image: a leader at x 100 found at 97 gives 3, and a mark at 400 is then expected at 397.
    templ->shiftX = leader->x - p.x;
    templ->shiftY = leader->y - p.y;
    templ->foundRate = rate;
    templ->foundPos = p;
    templ->foundMark = slot;
    return true;
}

bool checkPageNoMark(TMbTemplate* templ, TImageArea* image, int index) {
    if (!findPageLeader(templ, image, index))
        return false;
    TMbLocateImg* mark = templ->page(index)->marks[kPageMarkSlot].get();
    if (!mark)
        return false;
    const int x = mark->x - templ->shiftX;
    const int y = mark->y - templ->shiftY;
    if (rateAt(mark, image, x, y, mark->mismatchCutoff) > mark->minRate)
        return true;
    // Marks of type 1 get a second try as a rectangle of the same place and size, which needs a
    // result of at least 95.
    if (mark->type == 1) {
        tagRECT r{};
        if (findMarkRect(image, x, y, mark->getWidth(), mark->getHeight(), 70, mark->minRate, 16, 14, 26, 20,
                         &r) >= 95)
            return true;
    }
    return false;
}

bool checkPageNoGroup(TMbTemplate* templ, TImageArea* image, int index) {
    TMbPage* tpage = searchablePage(templ, index);
    if (!tpage || !tpage->pageNoGroup)
        return false;
    const auto group = readGroupAt(image, templ->shiftX, templ->shiftY, tpage->pageNoGroup.get());
    // Pages are counted from 1 in the group but from 0 here: index 2 needs marked values adding up
    // to 3.
    return group && group->sumMarkedValues() == index + 1;
}

bool checkPageNo(TMbTemplate* templ, TImageArea* image, int index) {
    // The mark check must run first, because it calls findPageLeader, whose shift the group check
    // reads from the template.
    return checkPageNoMark(templ, image, index) || checkPageNoGroup(templ, image, index);
}

int findPageNo(TMbTemplate* templ, TImageArea* image, int hint, std::unique_ptr<TImageArea>& turnedImage) {
    turnedImage.reset();
    if (!image)
        return -1001;
    if (!templ)
        return -1;
    hint = std::max(hint, 0);
    auto search = [&](TImageArea* img) {
        // The hint is tried ahead of the loop and skipped inside it, so no page is checked twice
        // on one image.
        if (checkPageNo(templ, img, hint))
            return hint;
        for (int i = 0; i < templ->pageCount; ++i)
            if (i != hint && checkPageNo(templ, img, i))
                return i;
        return -1;
    };
    if (const int found = search(image); found >= 0)
        return found;
    // The turned copy is made only after every page has failed on the image as scanned, so an
    // upright match wins.
    std::unique_ptr<TImageArea> turned(TImageArea::genRotateImage(image, 180));
    if (!turned)
        return -1;
    if (const int found = search(turned.get()); found >= 0) {
        turnedImage = std::move(turned);
        return found;
    }
    return -1;
}

std::unique_ptr<TPaperPage> genPaperPage(TMbTemplate* templ, std::unique_ptr<TImageArea> image, int pageHint,
                                         int mode, const int* options, bool turned) {
    if (!templ)
        throw thrownText(fmt::format("确定页码出错,错误号：{}", -1));
    // Cleared so that the test after the page is built sees only a leader found during this call.
    templ->foundMark = -1;
    int index = 0;
    bool turnedBySearch = false;
    if (templ->pageCount != 1) {
        // pageHint counts from 1: 3 gives index 2, while 0 and negative values give index 0. A
        // template with one page ignores the hint.
        index = std::max(pageHint - 1, 0);
        if (mode != 1 && mode != 2) {
            std::unique_ptr<TImageArea> turnedImage;
            int found = -1;
            try {
                found = findPageNo(templ, image.get(), index, turnedImage);
            } catch (const std::string& text) {
                throw thrownText("预处理图像出错,内部错误:" + text);
            } catch (const std::exception& e) {
                throw thrownText(std::string("预处理图像出错,内部错误:") + e.what());
            }
            if (found < 0)
                throw thrownText(fmt::format("确定页码出错,错误号：{}", found));
            if (turnedImage) {
                // The turned copy replaces the scan, so the page owns the orientation that
                // matched.
                image = std::move(turnedImage);
                turnedBySearch = true;
            }
            index = found;
        }
    }
    templ->currentPage = index;
    auto page = std::make_unique<TPaperPage>(std::move(image), index, templ);
    if (options)
        std::copy(options, options + page->options.size(), page->options.begin());
    page->turned = turnedBySearch || turned;
    // Holds only when the search ran and found a leader; with modes 1 and 2 or a single page
    // foundMark is still -1 and these page fields are left alone.
    if (templ->foundMark >= 0 && templ->foundMark < TPaperPage::kMarkSlots) {
        page->foundRate[templ->foundMark] = templ->foundRate;
        page->foundPos[templ->foundMark] = templ->foundPos;
        page->dx = templ->shiftX;
        page->dy = templ->shiftY;
    }
    int r = 0;
    try {
        r = page->locateAndCorrect(templ);
        const TMbPage* tpage = templ->page(index);
        if (r >= 0 && tpage && !tpage->groups.empty())
            page->initOmrGroups(templ);
    } catch (const std::string& text) {
        throw thrownText("预处理图像出错,内部错误:" + text);
    } catch (const cv::Exception& e) {
        throw thrownText(std::string("预处理图像出错,内部错误:") + e.what());
    } catch (const std::bad_alloc&) {
        // Must stand before the std::exception handler, which would otherwise turn it into a text.
        throw;
    } catch (const std::exception& e) {
        throw thrownText(std::string("预处理图像出错,内部错误:") + e.what());
    }
    if (r < 0)
        throw thrownText("预处理图像出错," + page->message);
    return page;
}
