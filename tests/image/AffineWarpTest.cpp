// Page correction by point pairs.
#include "image/AffineWarp.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <memory>
#include <vector>

namespace {

// A white page with one black block at (40, 30), 20 x 10.
CGxImage blockPage() {
    cv::Mat page(100, 120, CV_8UC1, cv::Scalar(255));
    page(cv::Rect(40, 30, 20, 10)).setTo(0);
    return CGxImage(page, true);
}

// Centre of the dark mass of an image.
cv::Point2d darkCentre(CGxImage& img) {
    cv::Mat ink;
    cv::subtract(cv::Scalar(255), img.getMat(), ink);
    const cv::Moments m = cv::moments(ink);
    return {m.m10 / m.m00, m.m01 / m.m00};
}

std::vector<cv::Point2f> moved(const std::vector<cv::Point2f>& pts, float dx, float dy) {
    std::vector<cv::Point2f> out;
    for (const cv::Point2f& p : pts)
        out.emplace_back(p.x + dx, p.y + dy);
    return out;
}

} // namespace

TEST(AffineWarp, ThreePairsMoveThePage) {
    CGxImage page = blockPage();
    const std::vector<cv::Point2f> sources{{10, 10}, {100, 15}, {20, 90}};
    std::unique_ptr<CGxImage> same = warpAffineByPoints(sources, &page, sources);
    ASSERT_TRUE(same);
    EXPECT_EQ(cv::norm(same->getMat(), page.getMat(), cv::NORM_INF), 0);

    std::unique_ptr<CGxImage> right = warpAffineByPoints(moved(sources, 10, 0), &page, sources);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->getWidth(), 120);
    EXPECT_EQ(right->getHeight(), 100);
    const cv::Point2d c = darkCentre(*right);
    EXPECT_NEAR(c.x, 50 - 0.5 + 10, 0.01);
    EXPECT_NEAR(c.y, 35 - 0.5, 0.01);
    // The ten columns the page left are white paper.
    EXPECT_EQ(cv::countNonZero(right->getMat()(cv::Rect(0, 0, 10, 100)) != 255), 0);
    EXPECT_EQ(right->getImgLine(35)[55], 0);
}

TEST(AffineWarp, RobustFitIgnoresAnOutlier) {
    CGxImage page = blockPage();
    const std::vector<cv::Point2f> sources{{10, 10}, {110, 12}, {15, 95}, {105, 90}, {60, 50}};
    std::vector<cv::Point2f> targets = moved(sources, 3, -4);
    targets[4].x += 40; // one pair that does not belong
    std::unique_ptr<CGxImage> fixed = warpAffineByPoints(targets, &page, sources);
    ASSERT_TRUE(fixed);
    const cv::Point2d c = darkCentre(*fixed);
    EXPECT_NEAR(c.x, 49.5 + 3, 0.5);
    EXPECT_NEAR(c.y, 34.5 - 4, 0.5);
}

TEST(AffineWarp, TooFewOrDegeneratePairsFail) {
    CGxImage page = blockPage();
    const std::vector<cv::Point2f> two{{10, 10}, {100, 15}};
    const std::vector<cv::Point2f> one{{10, 10}};
    const std::vector<cv::Point2f> line{{10, 10}, {20, 20}, {30, 30}};
    const std::vector<cv::Point2f> lineOfFour{{10, 10}, {20, 20}, {30, 30}, {40, 40}};
    const std::vector<cv::Point2f> three{{10, 10}, {100, 15}, {20, 90}};
    // The caller must learn that the page was not corrected.
    EXPECT_THROW(warpAffineByPoints(two, &page, two), cv::Exception);
    EXPECT_THROW(warpAffineByPoints(one, &page, one), cv::Exception);
    EXPECT_THROW(warpAffineByPoints({}, &page, {}), cv::Exception);
    EXPECT_THROW(warpAffineByPoints(line, &page, three), cv::Exception);
    EXPECT_THROW(warpAffineByPoints(lineOfFour, &page, lineOfFour), cv::Exception);
    EXPECT_THROW(warpAffineByPoints(three, &page, two), cv::Exception);
    // No page: nothing to warp.
    EXPECT_EQ(warpAffineByPoints(three, nullptr, three), nullptr);
    CGxImage empty;
    EXPECT_EQ(warpAffineByPoints(three, &empty, three), nullptr);
}

TEST(AffineWarp, IntegerPointLists) {
    CGxImage page = blockPage();
    const std::vector<tagPOINT> sources{{10, 10}, {100, 15}, {20, 90}, {0, 0}};
    const std::vector<tagPOINT> targets{{10, 20}, {100, 25}, {20, 100}};
    std::unique_ptr<CGxImage> down = warpByPointList(targets, &page, sources);
    ASSERT_TRUE(down);
    EXPECT_NEAR(darkCentre(*down).y, 34.5 + 10, 0.01);
    EXPECT_THROW(warpByPointList(targets, &page, {{10, 10}, {100, 15}}), cv::Exception);
}

TEST(AffineWarp, NewRowsGoIntoTheStorageOfThePageTheyReplace) {
    cv::Mat noisy(100, 121, CV_8UC1); // a width whose rows are padded
    cv::randu(noisy, 0, 256);
    const std::vector<cv::Point2f> sources{{10, 10}, {100, 15}, {20, 90}};
    const std::vector<cv::Point2f> targets{{12.5f, 9}, {101, 17.25f}, {19, 93}};
    auto rowsOf = [](TImageArea& img) {
        std::vector<unsigned char> all;
        for (int y = 0; y < img.getHeight(); ++y)
            all.insert(all.end(), img.getImgLine(y), img.getImgLine(y) + img.getBytesPerLine());
        return all;
    };

    CGxImage page(noisy, true);
    std::unique_ptr<CGxImage> fresh = warpAffineByPoints(targets, &page, sources);
    ASSERT_TRUE(fresh);
    CGxImage spent(noisy, true);
    const unsigned char* storage = spent.getBits();
    std::unique_ptr<CGxImage> reused = warpAffineByPoints(targets, &page, sources, &spent);
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->getBits(), storage);
    EXPECT_EQ(rowsOf(*reused), rowsOf(*fresh)); // padding included
    EXPECT_EQ(reused->threshold, fresh->threshold);
    EXPECT_EQ(cv::norm(reused->getMat(), fresh->getMat(), cv::NORM_INF), 0);
    EXPECT_EQ(spent.getBits(), nullptr);
    EXPECT_EQ(spent.getWidth(), 0);

    // A page of another size, or a warp without a result, leaves it alone.
    CGxImage other(noisy(cv::Rect(0, 0, 120, 100)).clone(), true);
    ASSERT_TRUE(warpAffineByPoints(targets, &page, sources, &other));
    EXPECT_NE(other.getBits(), nullptr);
    const std::vector<cv::Point2f> line{{10, 10}, {20, 20}, {30, 30}};
    EXPECT_THROW(warpAffineByPoints(line, &page, line, &page), cv::Exception);
    EXPECT_EQ(page.getWidth(), 121);
    EXPECT_NE(page.getBits(), nullptr);
}
