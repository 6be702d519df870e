// Finds a template patch (a logo, a printed title block cut from the blank
// sheet) near its expected place on a scanned page and returns pairs of
// corresponding points for the affine correction.
#pragma once

#include "image/PatchKeypoints.h"

#include <opencv2/core.hpp>

#include <vector>

// The page region searched for a patch expected with its top-left at (x, y):
// every placement of the patch whose left edge lies within x - reachX + 1 ...
// x + reachX (rows likewise) is wholly inside it. Near the right or bottom edge
// the region is moved back so that it ends at the last page column or row; it
// never leaves the page and is empty only for an empty page.
cv::Rect patchSearchWindow(cv::Size page, cv::Size patch, int x, int y, int reachX, int reachY);

// Looks for the patch in patchSearchWindow of the page. On success (0) the
// matched points are appended to the lists, the patch points moved by (x, y)
// to templatePoints and the page points in page coordinates to pagePoints,
// the last match first. On failure (-1) the lists are untouched.
int matchPatchInWindow(const PatchKeypoints& patch, const cv::Mat& page, int x, int y,
                       std::vector<cv::Point2f>& templatePoints, std::vector<cv::Point2f>& pagePoints,
                       int reachX, int reachY);
// The same for a patch whose keypoints are not kept.
int matchPatchInWindow(const cv::Mat& patch, const cv::Mat& page, int x, int y,
                       std::vector<cv::Point2f>& templatePoints, std::vector<cv::Point2f>& pagePoints,
                       int reachX, int reachY);

// Replaces the two lists with the pairs of patch and window keypoints that
// agree with a RANSAC homography (window points strictly inside the patch's
// projected outline). 0 on success, also when no pair survives; -1 when either
// image is empty or has no keypoints, when fewer than 4 matches pass the
// distance filter, or when no homography can be fitted (lists untouched then).
// The window's keypoints are looked for first where a coarse search of the
// reduced patch puts it (with a margin), and in the whole window when that
// fails.
int matchPatchFeatures(const PatchKeypoints& patch, const cv::Mat& window,
                       std::vector<cv::Point2f>& patchPoints, std::vector<cv::Point2f>& windowPoints);
int matchPatchFeatures(const cv::Mat& patch, const cv::Mat& window, std::vector<cv::Point2f>& patchPoints,
                       std::vector<cv::Point2f>& windowPoints);
