#include "image/PatchMatch.h"

#include "image/TImageArea.h"

#include <algorithm>

namespace {

bool hasPixels(TImageArea* image) {
    return image && image->getBits() && image->getWidth() > 0 && image->getHeight() > 0;
}

int matchRate(TImageArea* image, int x, int y, TImageArea* patch, int maxMismatch, bool exactBytes) {
    if (!hasPixels(image) || !hasPixels(patch))
        return 0;
    const int pw = patch->getWidth();
    const int ph = patch->getHeight();
    const long long area = static_cast<long long>(pw) * ph;
    const int imageThreshold = image->threshold;
    const int patchThreshold = patch->threshold;
    long long agree = 0, disagree = 0;
    for (int i = 0; i < ph; ++i) {
        const unsigned char* patchRow = patch->getImgLine(i);
        const long long row = static_cast<long long>(y) + i;
        const unsigned char* imageRow =
            row >= 0 && row < image->getHeight() ? image->getImgLine(static_cast<int>(row)) : nullptr;
        for (int j = 0; j < pw; ++j) {
            const long long col = static_cast<long long>(x) + j;
            if (!imageRow || col < 0 || col >= image->getWidth()) {
                ++disagree;
                continue;
            }
            const int a = imageRow[col];
            const int b = patchRow[j];
            const bool same = exactBytes ? a == b : (a < imageThreshold) == (b < patchThreshold);
            if (same)
                ++agree;
            else
                ++disagree;
        }
        if (disagree * 100 / area > maxMismatch)
            break;
    }
    return static_cast<int>(agree * 100 / area);
}

// Placements of a patch edge along one axis: [first, last], inside the page.
void placements(int pageLen, int patchLen, int pos, int reach, int& first, int& last) {
    first = std::max(pos - reach + 1, 0);
    int edge = patchLen + 2 * reach + first - 1;
    if (edge >= pageLen) {
        edge = pageLen - 1;
        first = std::max(pageLen - 2 * reach - patchLen, 0);
    }
    last = std::min(edge - patchLen + 1, pageLen - patchLen);
}

} // namespace

int calcMatchRate(TImageArea* image, int x, int y, TImageArea* patch, int maxMismatch) {
    return matchRate(image, x, y, patch, maxMismatch, false);
}

int calcMatchRateBinary(TImageArea* image, int x, int y, TImageArea* patch, int maxMismatch) {
    const bool binary = image && patch && image->bitCount == 1 && patch->bitCount == 1;
    return matchRate(image, x, y, patch, maxMismatch, binary);
}

int findBestMatch(TImageArea* image, int x, int y, int reachX, int reachY, TImageArea* patch, int maxMismatch,
                  int target, tagPOINT* pos) {
    int best = 0;
    tagPOINT bestPos{0, 0};
    if (hasPixels(image) && hasPixels(patch)) {
        int x0, x1, y0, y1;
        placements(image->getWidth(), patch->getWidth(), x, reachX, x0, x1);
        placements(image->getHeight(), patch->getHeight(), y, reachY, y0, y1);
        for (int py = y0; py <= y1; ++py) {
            int rowBest = 0;
            for (int px = x0; px <= x1; ++px) {
                const int score = calcMatchRateBinary(image, px, py, patch, maxMismatch);
                rowBest = std::max(rowBest, score);
                if (score > best) {
                    best = score;
                    bestPos = {px, py};
                }
                if (score >= target)
                    break;
            }
            if (rowBest >= target)
                break;
        }
    }
    if (pos)
        *pos = bestPos;
    return best;
}
