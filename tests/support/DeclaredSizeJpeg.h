// A JPEG of a few hundred bytes whose header declares a picture of any size: what a damaged or
// hostile file can ask a decoder for.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <vector>

// The bytes of a small grey JPEG with the width and height of its frame header replaced; empty when
// no frame header was found.
inline std::vector<unsigned char> DeclaredSizeJpeg(int width, int height) {
    std::vector<unsigned char> jpeg;
    if (!cv::imencode(".jpg", cv::Mat(16, 16, CV_8UC1, cv::Scalar(128)), jpeg))
        return {};
    for (std::size_t i = 0; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = static_cast<unsigned char>(height >> 8);
            jpeg[i + 6] = static_cast<unsigned char>(height & 0xFF);
            jpeg[i + 7] = static_cast<unsigned char>(width >> 8);
            jpeg[i + 8] = static_cast<unsigned char>(width & 0xFF);
            return jpeg;
        }
    }
    return {};
}
