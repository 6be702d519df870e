// One page held by a source between scanning it and handing it over: the pixels
// (8-bit grey, or blue-green-red), whether it is black and white, and its
// resolution. It describes itself as image information and packs itself into a
// DIB in a block of the application's memory.
#pragma once

#include <opencv2/core.hpp>

#include "platform/dsm/DsmEntry.h"

class DsmPage {
public:
    cv::Mat pixels;          // CV_8UC1 or CV_8UC3 (blue, green, red), top row first
    bool blackWhite = false; // grey pixels that are all 0 or 255, handed over as 1 bit
    double xdpi = 0;
    double ydpi = 0;

    // Converts to the pixel type a source was set to (TWPT_BW, TWPT_GRAY, TWPT_RGB);
    // any other value keeps the page as it is.
    void convertTo(int pixelType);

    int bitsPerPixel() const;
    void describe(TW_IMAGEINFO& info) const;
    // A packed DIB (header, colour table, bottom-up rows padded to 4 bytes) in a new
    // block of the application's memory; null when no block can be had.
    HGLOBAL toPackedDib(const TW_WINDOW& app) const;
};
