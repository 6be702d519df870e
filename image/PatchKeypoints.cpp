#include "image/PatchKeypoints.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace {

// The coarse search works on copies reduced by up to 4, as long as the reduced
// patch keeps at least this many pixels on its shorter side.
constexpr int kMaxReduction = 4;
constexpr int kReducedSideMin = 16;

} // namespace

PatchKeypoints::PatchKeypoints(const cv::Mat& patch) : size_(patch.size()) {
    if (patch.empty())
        return;
    detector().detectAndCompute(patch, cv::noArray(), keys_, descriptors_);
    reduction_ = std::clamp(std::min(patch.cols, patch.rows) / kReducedSideMin, 1, kMaxReduction);
    if (std::min(patch.cols, patch.rows) / reduction_ >= kReducedSideMin && reduction_ > 1)
        cv::resize(patch, reduced_, cv::Size(patch.cols / reduction_, patch.rows / reduction_), 0, 0,
                   cv::INTER_AREA);
}

cv::SIFT& PatchKeypoints::detector() {
    // SIFT stands in for the scale- and rotation-invariant detector with float
    // descriptors; it lives in the main features module. Its settings are the
    // library's defaults (three layers an octave, the first octave at twice the
    // size, which the library always makes): on our feature-area pages two layers
    // saved no measurable time and moved the correction more.
    thread_local cv::Ptr<cv::SIFT> sift = cv::SIFT::create();
    return *sift;
}
