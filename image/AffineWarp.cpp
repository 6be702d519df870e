#include "image/AffineWarp.h"

#include "image/PageBufferPool.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <mutex>
#include <utility>

namespace {

// A usable page transform: finite, and not folding the page onto a line.
bool usable(const cv::Mat& transform) {
    if (transform.empty() || transform.rows != 2 || transform.cols != 3 || transform.type() != CV_64F)
        return false;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(transform.at<double>(r, c)))
                return false;
    const double det = transform.at<double>(0, 0) * transform.at<double>(1, 1) -
                       transform.at<double>(0, 1) * transform.at<double>(1, 0);
    return std::abs(det) > 1e-6;
}

} // namespace

std::unique_ptr<CGxImage> warpAffineByPoints(const std::vector<cv::Point2f>& targets, CGxImage* image,
                                             const std::vector<cv::Point2f>& sources, TImageArea* spent) {
    if (!image)
        return nullptr;
    const cv::Mat page = image->getMat();
    if (page.empty())
        return nullptr;
    if (targets.size() < 3 || sources.size() != targets.size())
        CV_Error(cv::Error::StsBadArg, "an affine correction needs three or more pairs of points");
    cv::Mat transform;
    if (targets.size() == 3)
        transform = cv::getAffineTransform(sources, targets);
    else
        transform = cv::estimateAffine2D(sources, targets, cv::noArray(), cv::RANSAC);
    // Points in a line have no solution; the library then returns nothing,
    // zeros or infinities rather than raising, and a page warped with that
    // would pass for a corrected one.
    if (!usable(transform))
        CV_Error(cv::Error::StsBadArg, "the pairs of points give no affine correction");
    cv::Mat out;
    // The straightened pages of a run reuse one another's storage.
    out.allocator = PageBufferPool::instance();
    cv::warpAffine(page, out, transform, page.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   cv::Scalar::all(255));
    return CGxImage::reusingRows(std::move(out), spent);
}

std::unique_ptr<CGxImage> warpByPointList(const std::vector<tagPOINT>& targets, CGxImage* image,
                                          const std::vector<tagPOINT>& sources, TImageArea* spent) {
    if (sources.size() < targets.size())
        CV_Error(cv::Error::StsBadArg, "fewer source points than target points");
    std::vector<cv::Point2f> t, s;
    for (size_t i = 0; i < targets.size(); ++i) {
        t.emplace_back(static_cast<float>(targets[i].x), static_cast<float>(targets[i].y));
        s.emplace_back(static_cast<float>(sources[i].x), static_cast<float>(sources[i].y));
    }
    return warpAffineByPoints(t, image, s, spent);
}

void warmUpAffineWarp(int dpi) {
    // Only a warm-up: whatever fails here, the pages report for themselves.
    try {
        if (dpi > 0 && dpi <= 1200)
            PageBufferPool::instance()->reserve(static_cast<int>(std::lround(297 / 25.4 * dpi)),
                                                static_cast<int>(std::lround(210 / 25.4 * dpi)), CV_8UC1);
        static std::once_flag once;
        std::call_once(once, [] {
            CGxImage page(cv::Mat(48, 64, CV_8UC1, cv::Scalar(255)), true);
            const std::vector<cv::Point2f> sources{{4, 4}, {60, 5}, {3, 44}, {59, 43}};
            const std::vector<cv::Point2f> targets{{5, 4}, {60, 6}, {4, 43}, {60, 44}};
            warpAffineByPoints(targets, &page, sources);
            warpAffineByPoints({targets.begin(), targets.begin() + 3}, &page,
                               {sources.begin(), sources.begin() + 3});
        });
    } catch (const std::exception&) {
    }
}
