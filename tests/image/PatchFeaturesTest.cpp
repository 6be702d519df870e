// Locating a template patch on a page by its features.
#include "image/PatchFeatures.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace {

// A patch with print-like content: blobs, bars, strokes and text.
cv::Mat texturedPatch(int cols, int rows) {
    cv::Mat patch(rows, cols, CV_8UC1, cv::Scalar(255));
    cv::RNG rng(7);
    for (int i = 0; i < 40; ++i) {
        const cv::Point c(rng.uniform(0, cols), rng.uniform(0, rows));
        const int r = rng.uniform(3, 15);
        const cv::Scalar ink(rng.uniform(0, 120));
        if (i % 3 == 0)
            cv::circle(patch, c, r, ink, -1);
        else if (i % 3 == 1)
            cv::rectangle(patch, cv::Rect(c.x, c.y, 2 * r, r), ink, -1);
        else
            cv::line(patch, c, cv::Point(rng.uniform(0, cols), rng.uniform(0, rows)), cv::Scalar(0), 2);
    }
    cv::putText(patch, "EXAM 2026", cv::Point(20, rows * 3 / 5), cv::FONT_HERSHEY_SIMPLEX, 1.0, cv::Scalar(0),
                2);
    return patch;
}

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

} // namespace

TEST(PatchFeatures, SearchWindowHoldsEveryPlacementOfThePatch) {
    const cv::Size page(2000, 3000), patch(200, 100);
    struct Case {
        int x, y;
        cv::Rect window;
    } cases[] = {
        // Clamped at the top-left corner: placements 0..700 need columns up to 899.
        {100, 80, {0, 0, 900, 800}},
        // Near the right edge the window ends at the last page column.
        {1900, 80, {1100, 0, 900, 800}},
        {1000, 1500, {651, 1151, 900, 800}},
        // Near the bottom edge, and beyond both edges.
        {1000, 2950, {651, 2200, 900, 800}},
        {5000, -400, {1100, 0, 900, 800}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(patchSearchWindow(page, patch, c.x, c.y, 350, 350), c.window) << c.x << "," << c.y;
    // A page smaller than the reach is searched whole.
    EXPECT_EQ(patchSearchWindow({300, 200}, patch, 50, 50, 350, 350), cv::Rect(0, 0, 300, 200));
    EXPECT_TRUE(patchSearchWindow({0, 0}, patch, 50, 50, 350, 350).empty());
}

TEST(PatchFeatures, FindsAPastedPatchWithinTwoPixels) {
    cv::Mat page(3000, 2000, CV_8UC1, cv::Scalar(255));
    const cv::Mat patch = texturedPatch(200, 100);
    // Expected at (500, 800), printed 37 px right and 12 px lower.
    patch.copyTo(page(cv::Rect(537, 812, 200, 100)));

    std::vector<cv::Point2f> templatePts{{1, 1}}, pagePts{{2, 2}};
    ASSERT_EQ(matchPatchInWindow(patch, page, 500, 800, templatePts, pagePts, 350, 350), 0);
    ASSERT_EQ(templatePts.size(), pagePts.size());
    ASSERT_GE(templatePts.size(), 5u); // appended after what was there
    EXPECT_EQ(templatePts[0], cv::Point2f(1, 1));
    for (size_t i = 1; i < templatePts.size(); ++i) {
        // Template points are patch points moved to the patch's template place.
        EXPECT_GE(templatePts[i].x, 500);
        EXPECT_LT(templatePts[i].x, 700);
        EXPECT_NEAR(pagePts[i].x - templatePts[i].x, 37, 2) << i;
        EXPECT_NEAR(pagePts[i].y - templatePts[i].y, 12, 2) << i;
    }
}

TEST(PatchFeatures, EveryPairOfAScannedPageIsRight) {
    // Printed text repeats its letters; each must be paired with itself.
    cv::Mat patch(80, 300, CV_8UC1, cv::Scalar(255));
    cv::putText(patch, "Mathematics Paper II", cv::Point(5, 35), cv::FONT_HERSHEY_SIMPLEX, 0.9, cv::Scalar(0),
                2);
    cv::putText(patch, "2026 Exam", cv::Point(60, 70), cv::FONT_HERSHEY_SIMPLEX, 0.9, cv::Scalar(0), 2);
    cv::Mat sheet(1400, 1000, CV_8UC1, cv::Scalar(255));
    patch.copyTo(sheet(cv::Rect(437, 612, 300, 80)));
    // Scanned slightly turned, blurred, noisy and JPEG-compressed.
    const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(500, 700), 0.8, 1.0);
    cv::Mat scan;
    cv::warpAffine(sheet, scan, turn, sheet.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
    cv::GaussianBlur(scan, scan, cv::Size(3, 3), 0.8);
    cv::Mat noise(scan.size(), CV_16S);
    cv::randn(noise, 0, 12);
    cv::Mat wide;
    scan.convertTo(wide, CV_16S);
    wide += noise;
    wide.convertTo(scan, CV_8U);
    std::vector<unsigned char> jpeg;
    cv::imencode(".jpg", scan, jpeg, {cv::IMWRITE_JPEG_QUALITY, 75});
    scan = cv::imdecode(jpeg, cv::IMREAD_GRAYSCALE);

    std::vector<cv::Point2f> templatePts, pagePts;
    ASSERT_EQ(matchPatchInWindow(patch, scan, 400, 600, templatePts, pagePts, 350, 350), 0);
    ASSERT_GE(templatePts.size(), 10u);
    for (size_t i = 0; i < templatePts.size(); ++i) {
        const cv::Point2d printed(templatePts[i].x + 37, templatePts[i].y + 12);
        const cv::Point2d expected(
            turn.at<double>(0, 0) * printed.x + turn.at<double>(0, 1) * printed.y + turn.at<double>(0, 2),
            turn.at<double>(1, 0) * printed.x + turn.at<double>(1, 1) * printed.y + turn.at<double>(1, 2));
        EXPECT_LT(cv::norm(expected - cv::Point2d(pagePts[i])), 3.0) << i;
    }
}

// A patch printed larger than it was cut does not fit the place the reduced
// patch points to; its keypoints must still pair point for point.
TEST(PatchFeatures, FindsAPatchPrintedLargerThanCut) {
    cv::Mat page(1400, 1200, CV_8UC1, cv::Scalar(255));
    const cv::Mat patch = texturedPatch(200, 100);
    cv::Mat larger;
    cv::resize(patch, larger, cv::Size(260, 130), 0, 0, cv::INTER_CUBIC);
    larger.copyTo(page(cv::Rect(420, 610, 260, 130)));
    const PatchKeypoints kept(patch);
    std::vector<cv::Point2f> templatePts, pagePts;
    ASSERT_EQ(matchPatchInWindow(kept, page, 400, 600, templatePts, pagePts, 350, 350), 0);
    ASSERT_GE(templatePts.size(), 4u);
    for (size_t i = 0; i < templatePts.size(); ++i) {
        const cv::Point2f expected((templatePts[i].x - 400) * 1.3f + 420,
                                   (templatePts[i].y - 600) * 1.3f + 610);
        // Keypoints found at a larger scale sit a little less exactly; a twin lies a letter away.
        EXPECT_LT(cv::norm(expected - pagePts[i]), 4.0) << i;
    }
}

TEST(PatchFeatures, FindsAPatchAgainstThePageEdge) {
    cv::Mat page(1200, 900, CV_8UC1, cv::Scalar(255));
    const cv::Mat patch = texturedPatch(200, 100);
    patch.copyTo(page(cv::Rect(700, 1100, 200, 100))); // flush with the right and bottom edges
    std::vector<cv::Point2f> templatePts, pagePts;
    ASSERT_EQ(matchPatchInWindow(patch, page, 690, 1090, templatePts, pagePts, 350, 350), 0);
    ASSERT_GE(templatePts.size(), 4u);
    std::vector<double> dx;
    for (size_t i = 0; i < templatePts.size(); ++i)
        dx.push_back(pagePts[i].x - templatePts[i].x);
    EXPECT_NEAR(median(dx), 10, 2);
}

TEST(PatchFeatures, FailuresLeaveTheListsAlone) {
    cv::Mat page(800, 600, CV_8UC1, cv::Scalar(255));
    texturedPatch(200, 100).copyTo(page(cv::Rect(100, 100, 200, 100)));
    const cv::Mat uniform(100, 200, CV_8UC1, cv::Scalar(128));
    std::vector<cv::Point2f> templatePts{{1, 1}}, pagePts{{2, 2}};
    EXPECT_EQ(matchPatchInWindow(uniform, page, 100, 100, templatePts, pagePts, 350, 350), -1);
    EXPECT_EQ(matchPatchInWindow(cv::Mat(), page, 100, 100, templatePts, pagePts, 350, 350), -1);
    EXPECT_EQ(matchPatchInWindow(texturedPatch(200, 100), cv::Mat(), 0, 0, templatePts, pagePts, 350, 350),
              -1);
    // A blank page has nothing to match.
    const cv::Mat blank(800, 600, CV_8UC1, cv::Scalar(255));
    EXPECT_EQ(matchPatchInWindow(texturedPatch(200, 100), blank, 100, 100, templatePts, pagePts, 350, 350),
              -1);
    EXPECT_EQ(templatePts.size(), 1u);
    EXPECT_EQ(pagePts.size(), 1u);
}
