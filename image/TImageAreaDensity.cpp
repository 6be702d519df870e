// Black counts and densities, the histogram threshold and binarisation of TImageArea.
#include "image/TImageArea.h"

#include "image/GreyHistogram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

int TImageArea::calcDensityPerLine(unsigned char* row, int threshold, int x, int n) {
    if (n <= 0 || threshold <= 0)
        return 0;
    if (threshold > 255)
        return n;
    // Byte against byte, counted in blocks that a byte counter holds: the
    // compiler turns this into wide compares.
    const auto t = static_cast<unsigned char>(threshold);
    const unsigned char* p = row + x;
    int count = 0;
    while (n > 0) {
        const int m = std::min(n, 255);
        unsigned char block = 0;
        for (int i = 0; i < m; ++i)
            block += p[i] < t;
        count += block;
        p += m;
        n -= m;
    }
    return count;
}

int TImageArea::calcDensityPerLineR(unsigned char* row, int threshold, int x, int n) {
    int count = 0;
    for (int i = x + n - 1; i >= x; --i)
        count += row[i] < threshold;
    return count;
}

int TImageArea::calcDensityPerLine(int x, int y, int n) {
    return calcDensityPerLine(getImgLine(y), threshold, x, n);
}

int TImageArea::calcDensityPerLine(TImageArea* image, int y) {
    return calcDensityPerLine(image->getImgLine(y), image->threshold, 0, image->width);
}

// The runs stop at the image edge as well: past it lie the row padding and the next row.
int TImageArea::calcBlackPerLine(int x, int y, int n) {
    unsigned char* row = getImgLine(y);
    if (!row || n < 1)
        return 0;
    int run = 0;
    while (run < n && x + run < width && row[x + run] < threshold)
        ++run;
    return run;
}

int TImageArea::calcBlackPerLineR(int x, int y, int n) {
    unsigned char* row = getImgLine(y);
    if (!row || n < 1)
        return 0;
    int run = 0;
    while (run < n && x - run >= 0 && x - run < width && row[x - run] < threshold)
        ++run;
    return run;
}

int TImageArea::calcDensityPerColumn(int x, int y, int n) {
    return calcDensityPerColumn(this, x, y, n);
}

int TImageArea::calcDensityPerColumn(TImageArea* image, int x) {
    return calcDensityPerColumn(image, x, 0, image->height);
}

int TImageArea::calcDensityPerColumn(TImageArea* image, int x, int y, int n) {
    int count = 0;
    for (int i = y; i < y + n; ++i)
        count += image->getImgLine(i)[x] < image->threshold;
    return count;
}

void TImageArea::calcDensityPerColumns(TImageArea* image, int x, int y, int w, int h, int* counts) {
    if (w <= 0)
        return;
    std::fill(counts, counts + w, 0);
    const int t = image->threshold;
    if (t <= 0)
        return;
    // Row by row: one row pointer per row and a straight run of bytes, instead
    // of a row pointer per pixel down every column.
    for (int i = y; i < y + h; ++i) {
        const unsigned char* row = image->getImgLine(i) + x;
        for (int j = 0; j < w; ++j)
            counts[j] += row[j] < t;
    }
}

int TImageArea::calcDensityPerColumnR(TImageArea* image, int x) {
    return calcDensityPerColumnR(image, x, 0, image->height);
}

int TImageArea::calcDensityPerColumnR(TImageArea* image, int x, int y, int n) {
    int count = 0;
    for (int i = y + n - 1; i >= y; --i)
        count += image->getImgLine(i)[x] < image->threshold;
    return count;
}

namespace {

// The densest window of `win` samples among the window starts first, first + step, ...
// (`starts` of them); black(i) tells whether sample i is black. The count of the
// starting window is built once and then slid, one sample in and one out.
template <typename Black>
int densestWindow(int first, int starts, int step, int win, int target, int* pos, Black black) {
    if (win < 1)
        return 0;
    if (target == 0)
        target = win;
    // Samples of the window at start s: s, s+1, ..., s+win-1 in sample order, whatever the step.
    int count = 0;
    for (int i = first; i < first + win; ++i)
        count += black(i);
    int best = 0;
    for (int k = 0; k < starts; ++k) {
        const int s = first + k * step;
        if (k > 0) {
            // Slide by one sample in the direction of the step.
            if (step > 0)
                count += black(s + win - 1) - black(s - 1);
            else
                count += black(s) - black(s + win);
        }
        if (count > best) {
            best = count;
            if (pos)
                *pos = s;
            if (best >= target)
                return best;
        }
    }
    return best;
}

} // namespace

int TImageArea::maxDensityPerLine(unsigned char* row, int threshold, int x, int len, int win, int target,
                                  int* pos) {
    if (len < win)
        return -1;
    return densestWindow(x, len - win + 1, 1, win, target, pos,
                         [&](int i) { return row[i] < threshold ? 1 : 0; });
}

int TImageArea::maxDensityPerLineR(unsigned char* row, int threshold, int x, int len, int win, int target,
                                   int* pos) {
    if (len < win)
        return -1;
    return densestWindow(x + len - win, len - win + 1, -1, win, target, pos,
                         [&](int i) { return row[i] < threshold ? 1 : 0; });
}

int TImageArea::maxDensityPerColumn(int x, int y, int len, int win, int target, int* pos) {
    return maxDensityPerColumn(this, x, y, len, win, target, pos);
}

int TImageArea::maxDensityPerColumn(TImageArea* image, int x, int y, int len, int win, int target, int* pos) {
    if (len < win)
        return -1;
    return densestWindow(y, len - win + 1, 1, win, target, pos,
                         [&](int i) { return image->getImgLine(i)[x] < image->threshold ? 1 : 0; });
}

int TImageArea::maxDensityPerColumnR(TImageArea* image, int x, int y, int len, int win, int target,
                                     int* pos) {
    if (len < win)
        return -1;
    return densestWindow(y + len - win, len - win + 1, -1, win, target, pos,
                         [&](int i) { return image->getImgLine(i)[x] < image->threshold ? 1 : 0; });
}

int TImageArea::calcRectDensityVal(TImageArea* image, int x, int y, int w, int h) {
    int count = 0;
    for (int i = y; i < y + h; ++i)
        count += calcDensityPerLine(image->getImgLine(i), image->threshold, x, w);
    return count;
}

double TImageArea::calcRectDensityVal(int x, int y, int w, int h) {
    return calcRectDensityVal(this, x, y, w, h);
}

double TImageArea::calcRectDensity(TImageArea* image, int x, int y, int w, int h) {
    // An empty rectangle gives infinity or NaN, as callers of this measure expect from the division.
    return calcRectDensityVal(image, x, y, w, h) * 100.0 / w / h;
}

double TImageArea::calcRectDensity(int x, int y, int w, int h) {
    return calcRectDensity(this, x, y, w, h);
}

double TImageArea::calcRectDensity(TImageArea* image, tagPOINT p1, tagPOINT p2) {
    return calcRectDensity(image, p1.x, p1.y, p2.x - p1.x + 1, p2.y - p1.y + 1);
}

double TImageArea::calcRectMarkAvgGray(TImageArea* image, int x, int y, int w, int h) {
    if (h <= 0)
        return 255.0;
    const int t = image->threshold;
    long long sum = 0;
    long long count = 0;
    for (int i = y; i < y + h; ++i) {
        const unsigned char* row = image->getImgLine(i) + x;
        // Sums of up to 2^16 pixels in ints, without a branch per pixel, so
        // that they vectorise.
        for (int from = 0; from < w; from += 1 << 16) {
            const int to = std::min(w, from + (1 << 16));
            int partSum = 0, partCount = 0;
            for (int j = from; j < to; ++j) {
                const int black = row[j] < t;
                partSum += black * row[j];
                partCount += black;
            }
            sum += partSum;
            count += partCount;
        }
    }
    return count ? static_cast<double>(sum) / static_cast<double>(count) : 255.0;
}

double TImageArea::findRectLineH(TImageArea* image, int x1, int y1, int x2, int y2, int minCount) {
    int hits = 0;
    // Columns beyond the width are misses; rows beyond the page are blank paper.
    const int from = std::max(x1, 0), to = std::min(x2, image->width - 1);
    const int top = std::max(y1, 0), bottom = std::min(y2, image->height - 1);
    if (from <= to && top <= bottom) {
        std::vector<int> counts(static_cast<std::size_t>(to - from + 1));
        calcDensityPerColumns(image, from, top, to - from + 1, bottom - top + 1, counts.data());
        for (int c : counts)
            if (c >= minCount)
                ++hits;
    }
    return hits * 100.0 / (x2 - x1 + 1);
}

double TImageArea::findRectLineV(TImageArea* image, int x1, int y1, int x2, int y2, int minCount) {
    int hits = 0;
    // Rows beyond the height are misses; columns beyond the page are blank paper.
    const int left = std::max(x1, 0), right = std::min(x2, image->width - 1);
    for (int y = y1; y <= y2; ++y) {
        if (y < 0 || y >= image->height)
            continue;
        if (calcDensityPerLine(image->getImgLine(y), image->threshold, left, right - left + 1) >= minCount)
            ++hits;
    }
    return hits * 100.0 / (y2 - y1 + 1);
}

int TImageArea::calcOptimalThreshold(int method, tagRECT* rect, TImageArea* mask) {
    if (!bits)
        return -1;
    if (bitCount != 8)
        return -2;
    if (mask && (mask->width != width || mask->height != height))
        return -3;

    int x0 = 0, x1 = width, y0 = 0, y1 = height;
    if (rect) {
        // The bottom field holds the first row and the top field the end row.
        x0 = std::max<int>(rect->left, 0);
        x1 = std::min<int>(rect->right, width);
        y0 = std::max<int>(rect->bottom, 0);
        y1 = std::min<int>(rect->top, height);
        if (x0 >= x1 || y0 >= y1)
            return -4;
    }

    GreyHistogram histogram;
    for (int y = y0; y < y1; ++y) {
        const unsigned char* row = getImgLine(y) + x0;
        if (mask)
            histogram.addRow(row, mask->getImgLine(y) + x0, x1 - x0);
        else
            histogram.addRow(row, x1 - x0);
    }
    return histogram.optimalThreshold(method);
}

TImageArea* TImageArea::genBinarizeImage(TImageArea* image, int threshold) {
    if (!image)
        return nullptr;
    std::unique_ptr<TImageArea> dst(create(image->width, image->height));
    dst->bitCount = 1;
    dst->threshold = threshold;
    for (int y = 0; y < image->height; ++y) {
        const unsigned char* src = image->getImgLine(y);
        unsigned char* out = dst->getImgLine(y);
        for (int x = 0; x < image->width; ++x)
            out[x] = src[x] >= threshold ? 255 : 0;
    }
    return dst.release();
}

TImageArea* TImageArea::genBinarizeImage(int threshold) {
    return genBinarizeImage(this, threshold);
}

int TImageArea::binarize(int threshold) {
    if (threshold <= 0) {
        threshold = calcOptimalThreshold(0, nullptr, nullptr);
        // No threshold could be found (not grey, no pixels, all black): keep the
        // pixels as they are rather than turn the whole picture white.
        if (threshold < 0) {
            this->threshold = threshold;
            return 0;
        }
    }
    for (int y = 0; y < height; ++y) {
        unsigned char* row = getImgLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = row[x] >= threshold ? 255 : 0;
    }
    this->threshold = threshold;
    return 0;
}
