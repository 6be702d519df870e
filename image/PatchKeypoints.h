// The keypoints and descriptors of one template patch, found once when its
// template is loaded and kept with it, so that a page searches only its own side
// of the match; and a reduced copy of the patch that tells where on the page to look.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <vector>

class PatchKeypoints {
public:
    // Finds the patch's keypoints and descriptors (none for an empty patch).
    explicit PatchKeypoints(const cv::Mat& patch);

    cv::Size size() const { return size_; }
    const std::vector<cv::KeyPoint>& keypoints() const { return keys_; }
    const cv::Mat& descriptors() const { return descriptors_; }
    // The patch reduced by reduction() on both axes for the coarse search; empty
    // when the patch is too small to be found that way.
    const cv::Mat& reduced() const { return reduced_; }
    int reduction() const { return reduction_; }

    // The detector both sides of a match use: one per thread, made once.
    static cv::SIFT& detector();

private:
    cv::Size size_;
    std::vector<cv::KeyPoint> keys_;
    cv::Mat descriptors_;
    cv::Mat reduced_;
    int reduction_ = 1;
};
