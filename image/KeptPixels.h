// A copy of the last page an encoder wrote, with the setting it was written with, to
// tell whether the same page is asked for again: a page kept in two folders (the
// room's backup copy, the examinee's whole page) is then encoded once. The memory
// keeps its size from page to page.
#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <memory>

class KeptPixels {
public:
    // The kept page has the image's type, size and pixels, and was kept with this setting.
    bool holds(const cv::Mat& image, int setting) const;
    // Keeps a copy of the image; false, and nothing kept, for a page above 64 MiB of
    // pixels or when the memory cannot be had.
    bool keep(const cv::Mat& image, int setting);
    void forget();

private:
    int type_ = -1;
    int rows_ = 0;
    int cols_ = 0;
    int setting_ = 0;
    std::unique_ptr<unsigned char[]> data_;
    std::size_t capacity_ = 0;
};
