// Pixel matching of small template images.
#include "image/PatchMatch.h"
#include "image/TImageArea.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

// Black-and-white noise, one byte per pixel, threshold 128.
std::unique_ptr<TImageArea> noise(int w, int h, unsigned seed) {
    std::unique_ptr<TImageArea> img(TImageArea::create(w, h));
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->getImgLine(y)[x] = rng() % 2 ? 255 : 0;
    img->threshold = 128;
    return img;
}

std::unique_ptr<TImageArea> cut(TImageArea& img, int x, int y, int w, int h) {
    std::unique_ptr<TImageArea> patch(img.clip(x, y, w, h));
    return patch;
}

void invertRows(TImageArea& img, int first, int count) {
    for (int y = first; y < first + count; ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            img.getImgLine(y)[x] = 255 - img.getImgLine(y)[x];
}

} // namespace

TEST(PatchMatch, AgreementOfAPatchLaidOnThePage) {
    auto img = noise(100, 80, 1);
    auto patch = cut(*img, 30, 20, 16, 12);
    EXPECT_EQ(calcMatchRate(img.get(), 30, 20, patch.get(), 100), 100);

    auto inverted = cut(*img, 30, 20, 16, 12);
    invertRows(*inverted, 0, 12);
    EXPECT_EQ(calcMatchRate(img.get(), 30, 20, inverted.get(), 100), 0);

    // Two wrong rows of twelve: 83 when compared whole, 0 when the comparison
    // stops at 10 % disagreement after the second row.
    auto topWrong = cut(*img, 30, 20, 16, 12);
    invertRows(*topWrong, 0, 2);
    EXPECT_EQ(calcMatchRate(img.get(), 30, 20, topWrong.get(), 100), 83);
    EXPECT_EQ(calcMatchRate(img.get(), 30, 20, topWrong.get(), 10), 0);

    // Off the page pixels disagree; nothing is read there.
    EXPECT_EQ(calcMatchRate(img.get(), 92, 20, patch.get(), 100) <= 50, true);
    EXPECT_EQ(calcMatchRate(img.get(), -1000, -1000, patch.get(), 100), 0);
}

TEST(PatchMatch, BinaryImagesCompareBytes) {
    auto img = noise(40, 30, 2);
    auto patch = cut(*img, 5, 5, 10, 10);
    // Another shade of black: the same for the threshold, not byte for byte.
    for (int x = 0; x < 10; ++x)
        if (patch->getImgLine(0)[x] == 0)
            patch->getImgLine(0)[x] = 10;
    EXPECT_EQ(calcMatchRateBinary(img.get(), 5, 5, patch.get(), 100), 100);
    img->bitCount = 1;
    patch->bitCount = 1;
    EXPECT_LT(calcMatchRateBinary(img.get(), 5, 5, patch.get(), 100), 100);
}

TEST(PatchMatch, BestMatchNearTheExpectedPlace) {
    auto img = noise(120, 90, 3);
    auto patch = cut(*img, 60, 40, 14, 10);
    tagPOINT pos{-1, -1};
    EXPECT_EQ(findBestMatch(img.get(), 55, 37, 10, 10, patch.get(), 100, 100, &pos), 100);
    EXPECT_EQ(pos.x, 60);
    EXPECT_EQ(pos.y, 40);

    // Corners, searched with reaches that go past the page.
    auto corner = cut(*img, 0, 0, 14, 10);
    EXPECT_EQ(findBestMatch(img.get(), 3, 2, 30, 30, corner.get(), 100, 100, &pos), 100);
    EXPECT_EQ(pos.x, 0);
    EXPECT_EQ(pos.y, 0);
    auto farCorner = cut(*img, 106, 80, 14, 10);
    EXPECT_EQ(findBestMatch(img.get(), 200, 200, 20, 20, farCorner.get(), 100, 100, &pos), 100);
    EXPECT_EQ(pos.x, 106);
    EXPECT_EQ(pos.y, 80);

    // A patch larger than the page has no place on it.
    auto big = noise(200, 100, 4);
    pos = {5, 5};
    EXPECT_EQ(findBestMatch(img.get(), 0, 0, 10, 10, big.get(), 100, 100, &pos), 0);
    EXPECT_EQ(pos.x, 0);
    EXPECT_EQ(pos.y, 0);
}
