// Location and correction of a scanned page: correction pairs from box marks,
// image marks or feature areas, the warp onto template coordinates, check point 1,
// then the positioning strips and the reference points of the groups.
#include "recognition/TPaperPage.h"

#include "image/AffineWarp.h"
#include "image/CGxImage.h"
#include "image/MarkSearch.h"
#include "image/PatchFeatures.h"
#include "recognition/MarkMatch.h"
#include "recognition/TMbTemplate.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr const char* kTooFewText = "前6个纠偏点不到3个精度满足要求,无法纠正图像";
constexpr const char* kFeatureText = "特征区域检测失败，请调整模板，特征区域最好大一些，特征明显一些。";
constexpr const char* kInconsistentText = "找到的纠偏点异常，无法纠正图像";

// The page's matrix, for the warps and the feature search: the page itself when
// it is a matrix-backed image, else a matrix-only copy of its rows held in keep
// (no rows or threshold of its own: nothing reads them).
CGxImage* asGxImage(TImageArea* image, std::unique_ptr<CGxImage>& keep) {
    if (auto* gx = dynamic_cast<CGxImage*>(image))
        return gx;
    keep = std::make_unique<CGxImage>(CGxImage::imageAreaToMat(image), false);
    return keep.get();
}

// Slots 6 and 7 (page-number mark and its leader) serve the page-number search.
bool isPageNumberSlot(int i) {
    return i == 6 || i == 7;
}

} // namespace

int TPaperPage::locateAndCorrect(TMbTemplate* tpl) {
    if (pageno < 0 || !image || !tpl)
        return kMissingInput;
    status = 0;
    message.clear();
    checkPointSearches.clear();
    if (static_cast<unsigned>(pageno) > kMaxPageIndex)
        return 1;
    tpl->currentPage = pageno;
    TMbPage* tpage = tpl->page(pageno);
    if (!tpage)
        return 1;

    std::vector<tagPOINT> tplPoints, imgPoints;
    std::unique_ptr<CGxImage> corrected;
    const int a = findBoxMarks(tpage, tplPoints, imgPoints);
    int g = 0;
    if (a < 3)
        g = findPlainMarks(tpage, tplPoints, imgPoints);

    if (a + g >= 3) {
        if (!checkMarkDistances(tplPoints, imgPoints)) {
            fail(kInconsistentMarks, kInconsistentText);
            return kInconsistentMarks;
        }
        try {
            std::unique_ptr<CGxImage> keep;
            // The page as scanned is replaced by a warped one: the new rows go
            // into its row storage.
            corrected = warpByPointList(tplPoints, asGxImage(image.get(), keep), imgPoints, image.get());
        } catch (const cv::Exception&) {
            // Points the warp cannot use are marks that do not fit together.
            fail(kInconsistentMarks, kInconsistentText);
            return kInconsistentMarks;
        }
    } else {
        std::vector<cv::Point2f> tplF, imgF;
        for (std::size_t i = 0; i < tplPoints.size(); ++i) {
            tplF.emplace_back(static_cast<float>(tplPoints[i].x), static_cast<float>(tplPoints[i].y));
            imgF.emplace_back(static_cast<float>(imgPoints[i].x), static_cast<float>(imgPoints[i].y));
        }
        const int h = findFeatureAreas(tpage, tplF, imgF);
        if (h < 1 || a + g + h < 2) {
            fail(kTooFewMarks, kTooFewText);
            return kTooFewMarks;
        }
        try {
            std::unique_ptr<CGxImage> keep;
            corrected = warpAffineByPoints(tplF, asGxImage(image.get(), keep), imgF);
        } catch (const cv::Exception&) {
            fail(kFeatureCheck, kFeatureText);
            return kFeatureCheck;
        }
        // The marks found so far must still agree with the page as scanned.
        for (int i = 0; i < kMarkSlots; ++i) {
            TMbLocateImg* m = tpage->marks[i].get();
            if (isPageNumberSlot(i) || !m || m->type == 1 || foundRate[i] < m->minRate)
                continue;
            const int r = rateAt(m, image.get(), m->x, m->y, 100);
            if (m->minRate * 0.75 > r) {
                fail(kFeatureCheck, kFeatureText);
                return kFeatureCheck;
            }
        }
    }

    // A warp that gives no image leaves the page as scanned.
    if (corrected)
        image = std::move(corrected);
    clearFoundMarks();
    dx = 0;
    dy = 0;

    if (TMbLocateImg* point = tpage->checkPoints[0].get()) {
        const int r = rateAt(point, image.get(), point->x, point->y, 100);
        checkRate[0] = r;
        if (point->ec == 1 && r < point->minRate) {
            fail(kCheckPointWeak, fmt::format("第{}检查点精度太低({}):{}", 1, r, point->emsg));
            return kCheckPointWeak;
        }
    }
    findStrips(tpage);
    buildReferencePoints();
    return 0;
}

int TPaperPage::findSlotMarks(TMbPage* tpage, int type, std::vector<tagPOINT>& tplPoints,
                              std::vector<tagPOINT>& imgPoints) {
    if (!tpage)
        return 0;
    std::array<bool, 6> taken{};
    int count = 0;
    for (int widen : {0, 200}) {
        for (int j = 0; j < 6; ++j) {
            TMbLocateImg* m = tpage->marks[j].get();
            if (!m || m->type != type || (type == 1 && m->boxLeft == 0))
                continue;
            if (foundRate[j] < m->minRate)
                foundRate[j] = locate(m, image.get(), m->x - dx, m->y - dy, m->reachX + widen,
                                      m->reachY + widen, &foundPos[j]);
            // A box mark must beat its minRate; an image mark may equal it.
            const bool good = type == 1 ? foundRate[j] > m->minRate : foundRate[j] >= m->minRate;
            if (good && !taken[j]) {
                tplPoints.push_back({m->x, m->y});
                imgPoints.push_back(foundPos[j]);
                taken[j] = true;
                if (++count > 2)
                    return count;
            }
        }
    }
    return count;
}

int TPaperPage::findBoxMarks(TMbPage* tpage, std::vector<tagPOINT>& tplPoints,
                             std::vector<tagPOINT>& imgPoints) {
    return findSlotMarks(tpage, 1, tplPoints, imgPoints);
}

int TPaperPage::findPlainMarks(TMbPage* tpage, std::vector<tagPOINT>& tplPoints,
                               std::vector<tagPOINT>& imgPoints) {
    return findSlotMarks(tpage, 0, tplPoints, imgPoints);
}

int TPaperPage::findFeatureAreas(TMbPage* tpage, std::vector<cv::Point2f>& tplPoints,
                                 std::vector<cv::Point2f>& imgPoints) {
    if (!tpage || !image)
        return 0;
    std::unique_ptr<CGxImage> keep;
    CGxImage* page = nullptr;
    int count = 0;
    for (int i = 0; i < kMarkSlots && count <= 2; ++i) {
        TMbLocateImg* m = tpage->marks[i].get();
        if (isPageNumberSlot(i) || !m || m->type != 2)
            continue;
        int r = -1;
        try {
            if (!page)
                page = asGxImage(image.get(), keep);
            r = matchPatchInWindow(keypointsOf(m), page->getMat(), m->x, m->y, tplPoints, imgPoints, 350, 350);
        } catch (const cv::Exception&) {
            r = -1; // an area the library cannot search is an area not found
        }
        if (r == 0) {
            ++count;
            foundRate[i] = m->minRate;
            foundPos[i] = {m->x, m->y};
        }
    }
    return count;
}

bool TPaperPage::checkMarkDistances(std::vector<tagPOINT> tplPoints, std::vector<tagPOINT> imgPoints) {
    if (tplPoints.size() != imgPoints.size() || tplPoints.size() < 2)
        return false;
    auto distance = [](const tagPOINT& p, const tagPOINT& q) {
        const double ddx = static_cast<double>(p.x) - q.x, ddy = static_cast<double>(p.y) - q.y;
        return static_cast<int>(static_cast<float>(std::sqrt(ddx * ddx + ddy * ddy)));
    };
    for (std::size_t i = 0; i < tplPoints.size(); ++i)
        for (std::size_t j = i + 1; j < tplPoints.size(); ++j) {
            const int dT = distance(tplPoints[i], tplPoints[j]);
            const int dI = distance(imgPoints[i], imgPoints[j]);
            // Two marks at one template place cannot measure anything.
            if (dT == 0)
                return false;
            if (std::abs(static_cast<double>(dI) - dT) / dT > 0.03)
                return false;
        }
    return true;
}

int TPaperPage::findStrips(TMbPage* tpage) {
    if (!tpage || !image)
        return 0;
    int found = 0;
    for (int k = 0; k < kStripSlots; ++k) {
        strips[k].reset();
        const TMbDwt* s = tpage->strips[k].get();
        if (!s)
            continue;
        int minW = 0, minH = 0, maxW = 0, maxH = 0;
        s->blockSizeRange(minW, minH, maxW, maxH);
        std::array<tagRECT, kMaxSeriesMarks> rects{};
        std::array<int, kMaxSeriesMarks> dens{};
        const int n = findMarksDown(image.get(), s->x - dx, s->y - dy, s->width, s->height, 70, 85, minW - 3,
                                    minH - 3, maxW + 3, maxH + 3, rects.data(), dens.data(), kMaxSeriesMarks);
        if (n > 0 && n == s->num) {
            auto copy = s->copyShape();
            for (int b = 0; b < n && static_cast<std::size_t>(b) < copy->blocks.size(); ++b) {
                copy->blocks[b] = rects[b];
                copy->densities[b] = dens[b];
            }
            strips[k] = std::move(copy);
            ++found;
        }
    }
    return found;
}
