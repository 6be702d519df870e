#include "image/PatchFeatures.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/flann.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace {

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

int matchFeatures(const cv::Mat& patch, const cv::Mat& window, std::vector<cv::Point2f>& patchPoints,
                  std::vector<cv::Point2f>& windowPoints) {
    if (patch.empty() || window.empty())
        return -1;

    // SIFT stands in for the scale- and rotation-invariant detector with float
    // descriptors; it lives in the main features module.
    cv::Ptr<cv::SIFT> sift = cv::SIFT::create();
    std::vector<cv::KeyPoint> patchKeys, windowKeys;
    cv::Mat patchDesc, windowDesc;
    sift->detectAndCompute(patch, cv::noArray(), patchKeys, patchDesc);
    if (patchKeys.empty())
        return -1;
    sift->detectAndCompute(window, cv::noArray(), windowKeys, windowDesc);
    if (windowKeys.empty())
        return -1;

    cv::FlannBasedMatcher matcher(cv::makePtr<cv::flann::KDTreeIndexParams>(4),
                                  cv::makePtr<cv::flann::SearchParams>(32, 0.0f, true));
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

    const float w = static_cast<float>(patch.cols - 1);
    const float hgt = static_cast<float>(patch.rows - 1);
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

int matchPatchFeatures(const cv::Mat& patch, const cv::Mat& window, std::vector<cv::Point2f>& patchPoints,
                       std::vector<cv::Point2f>& windowPoints) {
    // The library reports odd inputs (an unusual matrix type, a degenerate
    // fit) by throwing; to the engine that is just a patch not found.
    try {
        return matchFeatures(patch, window, patchPoints, windowPoints);
    } catch (const cv::Exception&) {
        return -1;
    }
}
