/*
 * Remembers one page as rows packed without gaps, with its type, size and setting. A later page
 * counts as the same only when all of these and each pixel byte match. A negative type_ means
 * nothing is kept: keep sets the real type only after copying, and forget resets it but leaves the
 * memory for reuse.
 */
#include "image/KeptPixels.h"

#include <cstring>
#include <new>

namespace {

// Pages up to this many bytes of pixels are kept for a second save.
constexpr std::size_t kKeptPixelsMax = std::size_t{64} << 20;

} // namespace

bool KeptPixels::holds(const cv::Mat& image, int setting) const {
    if (type_ < 0 || type_ != image.type() || rows_ != image.rows || cols_ != image.cols ||
        setting_ != setting || image.dims != 2)
        return false;
    // Compared row by row, since the image may have padding between its rows and the copy has
    // none.
    const std::size_t rowBytes = image.cols * image.elemSize();
    for (int y = 0; y < image.rows; ++y)
        if (std::memcmp(data_.get() + y * rowBytes, image.ptr(y), rowBytes) != 0)
            return false;
    return true;
}

bool KeptPixels::keep(const cv::Mat& image, int setting) {
    forget();
    if (image.empty() || image.dims != 2)
        return false;
    const std::size_t rowBytes = image.cols * image.elemSize();
    const std::size_t size = rowBytes * image.rows;
    if (size > kKeptPixelsMax)
        return false;
    if (size > capacity_) {
        data_.reset(new (std::nothrow) unsigned char[size]);
        // reset has released the old block even when the new one failed, so the capacity must drop
        // to 0.
        capacity_ = data_ ? size : 0;
        if (!data_)
            return false;
    }
    for (int y = 0; y < image.rows; ++y)
        std::memcpy(data_.get() + y * rowBytes, image.ptr(y), rowBytes);
    type_ = image.type();
    rows_ = image.rows;
    cols_ = image.cols;
    setting_ = setting;
    return true;
}

void KeptPixels::forget() {
    type_ = -1;
}
