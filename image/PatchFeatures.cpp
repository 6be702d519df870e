#include "image/PatchFeatures.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// The coarse search's best score (normalised correlation) that is taken as the
// patch's place, and the margin kept around it (pixels of the page): measured on
// our feature-area pages, margins of 16, 24 and 32 pixels give the same pairs,
// whose correction lies within a fifth of a pixel of the true one.
constexpr double kLikelyScoreMin = 0.5;
constexpr int kLikelyMargin = 16;
// A patch turned by up to 3 degrees moves its ends by this share of its longer side.
constexpr double kTurnAllowance = 0.026;

// One axis of the search window: [first, last] inclusive.
std::pair<int, int> windowSpan(int pageLen, int patchLen, int pos, int reach) {
    int first = std::max(pos - reach + 1, 0);
    int last = first + patchLen + 2 * reach - 1;
    if (last >= pageLen) {
        last = pageLen - 1;
        first = std::max(pageLen - 2 * reach - patchLen, 0);
    }
    return {first, last};
}

// Pairs of patch and window keypoints; the window's found in region of it only.
int matchFeatures(const PatchKeypoints& patch, const cv::Mat& window, cv::Rect region,
                  std::vector<cv::Point2f>& patchPoints, std::vector<cv::Point2f>& windowPoints) {
    const std::vector<cv::KeyPoint>& patchKeys = patch.keypoints();
    const cv::Mat& patchDesc = patch.descriptors();
    if (patchKeys.empty())
        return -1;
    std::vector<cv::KeyPoint> windowKeys;
    cv::Mat windowDesc;
    PatchKeypoints::detector().detectAndCompute(window(region), cv::noArray(), windowKeys, windowDesc);
    if (windowKeys.empty())
        return -1;
    for (cv::KeyPoint& k : windowKeys)
        k.pt += cv::Point2f(static_cast<float>(region.x), static_cast<float>(region.y));

    // Each patch descriptor's nearest window descriptor, found exactly: for the few
    // hundred descriptors of a patch and its place that costs less than building a
    // tree index for the page, and the pairs no longer depend on the random trees
    // (and so on the pages matched before).
    cv::BFMatcher matcher(cv::NORM_L2);
    std::vector<cv::DMatch> matches;
    matcher.match(patchDesc, windowDesc, matches);
    if (matches.size() != static_cast<size_t>(patchDesc.rows))
        return -1;

    float maxDist = 0;
    for (const cv::DMatch& m : matches)
        maxDist = std::max(maxDist, m.distance);
    std::vector<cv::Point2f> goodPatch, goodWindow;
    for (const cv::DMatch& m : matches) {
        if (m.distance < 0.4f * maxDist) {
            goodPatch.push_back(patchKeys[m.queryIdx].pt);
            goodWindow.push_back(windowKeys[m.trainIdx].pt);
        }
    }
    if (goodPatch.size() < 4)
        return -1;

    std::vector<unsigned char> inlier;
    const cv::Mat h = cv::findHomography(goodPatch, goodWindow, cv::RANSAC, 3.0, inlier);
    if (h.empty() || inlier.size() != goodPatch.size())
        return -1;

    const float w = static_cast<float>(patch.size().width - 1);
    const float hgt = static_cast<float>(patch.size().height - 1);
    const std::vector<cv::Point2f> corners{{0, 0}, {w, 0}, {w, hgt}, {0, hgt}};
    std::vector<cv::Point2f> outline;
    cv::perspectiveTransform(corners, outline, h);

    std::vector<cv::Point2f> keptPatch, keptWindow;
    for (size_t i = 0; i < goodPatch.size(); ++i) {
        // Printed patches repeat shapes (letters, boxes), so a descriptor can
        // match its twin elsewhere inside the outline: only pairs that agree
        // with the fitted homography are kept.
        if (inlier[i] && cv::pointPolygonTest(outline, goodWindow[i], false) > 0) {
            keptPatch.push_back(goodPatch[i]);
            keptWindow.push_back(goodWindow[i]);
        }
    }
    patchPoints = std::move(keptPatch);
    windowPoints = std::move(keptWindow);
    return 0;
}

// Where in the window the patch most likely lies, with a margin: the best place
// of the reduced patch in the reduced window, when it stands out clearly; else
// the whole window. Keypoints are found only there, a few hundred thousand
// pixels instead of a million: the pairs that end up kept lie inside the patch's
// outline, and a keypoint there sees no further than the margin.
cv::Rect likelyRegion(const PatchKeypoints& patch, const cv::Mat& window) {
    const cv::Rect whole(0, 0, window.cols, window.rows);
    const int k = patch.reduction();
    const cv::Mat& small = patch.reduced();
    if (small.empty() || window.cols / k < small.cols + 2 || window.rows / k < small.rows + 2)
        return whole;
    thread_local cv::Mat reducedWindow, score;
    cv::resize(window, reducedWindow, cv::Size(window.cols / k, window.rows / k), 0, 0, cv::INTER_AREA);
    cv::matchTemplate(reducedWindow, small, score, cv::TM_CCOEFF_NORMED);
    double best = 0;
    cv::Point at;
    cv::minMaxLoc(score, nullptr, &best, nullptr, &at);
    if (!(best >= kLikelyScoreMin))
        return whole;
    const int margin =
        kLikelyMargin +
        static_cast<int>(std::ceil(kTurnAllowance * std::max(patch.size().width, patch.size().height)));
    const cv::Rect found(at.x * k - margin, at.y * k - margin, patch.size().width + 2 * margin,
                         patch.size().height + 2 * margin);
    return found & whole;
}

int matchInWindow(const PatchKeypoints& patch, const cv::Mat& window, std::vector<cv::Point2f>& patchPoints,
                  std::vector<cv::Point2f>& windowPoints) {
    if (patch.size().empty() || window.empty())
        return -1;
    const cv::Rect whole(0, 0, window.cols, window.rows);
    const cv::Rect region = likelyRegion(patch, window);
    // A patch not matched where it seemed to be is looked for in the whole window.
    if (region != whole && matchFeatures(patch, window, region, patchPoints, windowPoints) == 0)
        return 0;
    return matchFeatures(patch, window, whole, patchPoints, windowPoints);
}

} // namespace

cv::Rect patchSearchWindow(cv::Size page, cv::Size patch, int x, int y, int reachX, int reachY) {
    if (page.width <= 0 || page.height <= 0)
        return {};
    const auto [left, right] = windowSpan(page.width, patch.width, x, reachX);
    const auto [top, bottom] = windowSpan(page.height, patch.height, y, reachY);
    return {left, top, right - left + 1, bottom - top + 1};
}

int matchPatchInWindow(const cv::Mat& patch, const cv::Mat& page, int x, int y,
                       std::vector<cv::Point2f>& templatePoints, std::vector<cv::Point2f>& pagePoints,
                       int reachX, int reachY) {
    try {
        return matchPatchInWindow(PatchKeypoints(patch), page, x, y, templatePoints, pagePoints, reachX,
                                  reachY);
    } catch (const cv::Exception&) {
        return -1;
    }
}

int matchPatchInWindow(const PatchKeypoints& patch, const cv::Mat& page, int x, int y,
                       std::vector<cv::Point2f>& templatePoints, std::vector<cv::Point2f>& pagePoints,
                       int reachX, int reachY) {
    const cv::Rect win = patchSearchWindow(page.size(), patch.size(), x, y, reachX, reachY);
    if (win.empty())
        return -1;
    std::vector<cv::Point2f> patchPts, windowPts;
    if (matchPatchFeatures(patch, page(win), patchPts, windowPts) != 0)
        return -1;
    for (size_t i = patchPts.size(); i-- > 0;) {
        templatePoints.emplace_back(patchPts[i].x + x, patchPts[i].y + y);
        pagePoints.emplace_back(windowPts[i].x + win.x, windowPts[i].y + win.y);
    }
    return 0;
}

int matchPatchFeatures(const PatchKeypoints& patch, const cv::Mat& window,
                       std::vector<cv::Point2f>& patchPoints, std::vector<cv::Point2f>& windowPoints) {
    try {
        return matchInWindow(patch, window, patchPoints, windowPoints);
    } catch (const cv::Exception&) {
        return -1;
    }
}

int matchPatchFeatures(const cv::Mat& patch, const cv::Mat& window, std::vector<cv::Point2f>& patchPoints,
                       std::vector<cv::Point2f>& windowPoints) {
    // The library reports odd inputs (an unusual matrix type, a degenerate
    // fit) by throwing; to the engine that is just a patch not found.
    try {
        return matchInWindow(PatchKeypoints(patch), window, patchPoints, windowPoints);
    } catch (const cv::Exception&) {
        return -1;
    }
}
