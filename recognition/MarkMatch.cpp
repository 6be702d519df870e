/*
 * Finds template marks on a page image and keeps the forms of a mark that are costly to build.
 * findMark calls locate with a growing reach, and locate tries the quick box search before it
 * falls back to matching the picture. The matrix and the keypoints are stored in the mark at first
 * use and shared by later calls.
 */
#include "recognition/MarkMatch.h"

#include "image/CGxImage.h"
#include "image/MarkSearch.h"
#include "image/PatchMatch.h"
#include "recognition/TMbLocateImg.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"

#include <algorithm>

int rateAt(TMbLocateImg* mark, TImageArea* image, int x, int y, int cutoff) {
    if (!image || !mark)
        return 0;
    if (x < 0 || y < 0)
        return -1;
    // The sum is formed in long long so that a large x or y cannot overflow int and pass the test.
    if (static_cast<long long>(x) + mark->getWidth() > image->getWidth() ||
        static_cast<long long>(y) + mark->getHeight() > image->getHeight())
        return -2;
    return calcMatchRateBinary(image, x, y, mark, cutoff);
}

int locate(TMbLocateImg* mark, TImageArea* image, int x, int y, int reachX, int reachY, tagPOINT* point) {
    if (!mark || !image)
        return 0;
    tagPOINT found{0, 0};
    if (mark->type == 1 && mark->boxLeft > 0) {
        // A solid box is found by its row and column densities, far faster than
        // matching the picture position by position.
        const int x0 = std::max(mark->boxLeft - reachX, 0);
        // The box is looked for around its own template place; x and y serve the picture match
        // further down.
        const int y0 = std::max(mark->boxTop - reachY, 0);
        const int x1 = std::min(mark->boxRight + reachX, image->getWidth() - 1);
        const int y1 = std::min(mark->boxBottom + reachY, image->getHeight() - 1);
        const int bw = mark->boxRight - mark->boxLeft + 1;
        const int bh = mark->boxBottom - mark->boxTop + 1;
        tagRECT rect{0, 0, 0, 0};
        if (x1 >= x0 && y1 >= y0) {
            const int density = findMarkRect(image, x0, y0, x1 - x0 + 1, y1 - y0 + 1, 75, 95, bw - 2, bh - 2,
                                             bw + 2, bh + 2, &rect);
            if (density >= mark->minRate) {
                // The mark's corner moves as far as its box did: with mark x 100 and boxLeft 110,
                // a box found at 117 puts the corner at 107.
                found.x = mark->x + rect.left - mark->boxLeft;
                found.y = mark->y + rect.top - mark->boxTop;
                const int rate = rateAt(mark, image, found.x, found.y, 100);
                // A box of the right size may belong to something else, so the whole picture is
                // compared there, and a poor rate falls through to the full match.
                if (rate >= mark->minRate) {
                    if (point)
                        *point = found;
                    return rate;
                }
            }
        }
    }
    const int rate =
        findBestMatch(image, x, y, reachX, reachY, mark, mark->mismatchCutoff, mark->targetRate, &found);
    // The point is written even for a poor rate, so callers have to compare the rate with minRate
    // before using it.
    if (point)
        *point = found;
    return rate;
}

bool findMark(TMbLocateImg* mark, TImageArea* image, int dx, int dy, int tries, tagPOINT* point, int* rate) {
    if (!mark)
        return false;
    const int reachX = mark->reachX, reachY = mark->reachY;
    int last = 0;
    bool found = false;
    for (int k = 0; k < tries && !found; ++k) {
        last = locate(mark, image, mark->x - dx, mark->y - dy, reachX + 200 * k, reachY + 200 * k, point);
        found = last >= mark->minRate;
    }
    if (rate)
        *rate = last;
    return found;
}

const PatchKeypoints& keypointsOf(TMbLocateImg* mark) {
    // If the search throws, nothing is stored and the next call tries again. The mark must not be
    // null.
    if (!mark->keypoints)
        mark->keypoints = std::make_shared<const PatchKeypoints>(toMat(mark));
    return *mark->keypoints;
}

void prepareFeatureAreas(TMbTemplate* tpl) {
    if (!tpl)
        return;
    for (int p = 0; p < tpl->pageCount; ++p)
        if (TMbPage* page = tpl->page(p))
            for (auto& mark : page->marks)
                if (mark && mark->type == 2) {
                    // Caught per mark, so one failing area does not stop the preparation of the
                    // others.
                    try {
                        keypointsOf(mark.get());
                    } catch (const cv::Exception&) {
                        // an area the library cannot search fails its pages by itself
                    }
                }
}

cv::Mat toMat(TMbLocateImg* mark) {
    if (!mark)
        return {};
    // A matrix once built is returned as it is and does not follow later changes of the mark's
    // bits.
    if (mark->getBits() == nullptr || mark->matrix.total() != 0)
        return mark->matrix;
    mark->matrix = CGxImage::imageAreaToMat(mark);
    return mark->matrix;
}
