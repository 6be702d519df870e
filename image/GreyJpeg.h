// Decodes a JPEG straight into grey rows that the caller provides. The pixels are those of cv::imdecode with
// IMREAD_GRAYSCALE: the same library with the same settings.
//
// Only the plain case is taken: 8-bit samples in one or three components, read
// without a single warning. Anything else (four components, damaged or cut-off
// data) is refused, and the caller decodes it the usual way, which then reports
// or repairs it as it always did.
#pragma once

#include "image/GreyPlane.h"

#include <cstddef>
#include <functional>

class GreyJpeg {
public:
    // `size` is called once with the picture's size and returns the rows to fill (at
    // least that size). `decoded`, when given, is called for each band of rows as soon
    // as they are final, top to bottom, while they are still in the cache. False when
    // the data is not taken (see above); the rows may then be partly filled.
    static bool decode(const unsigned char* data, std::size_t length,
                       const std::function<GreyPlane(int cols, int rows)>& size,
                       const std::function<void(int first, int count)>& decoded = {});

    // True when the data starts like a JPEG file.
    static bool looksLikeJpeg(const unsigned char* data, std::size_t length);
};
