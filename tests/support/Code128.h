// Code 128 symbols for test pages: encodes a text and paints its bars into a
// grey page matrix, the way a label printer puts an examinee number on a sheet.
#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <vector>

class Code128 {
public:
    // Symbol values from the start code to the check character (the stop
    // pattern is not a value). Digit runs use code set C, the rest code set B;
    // only printable ASCII (32..126) can be encoded: anything else throws
    // std::invalid_argument, as does an empty text.
    static std::vector<int> encode(const std::string& text);

    // Bar and space widths (in modules) of one symbol value 0..105, or of the
    // stop pattern for 106.
    static const char* pattern(int value);

    // The whole symbol as modules, quiet zones included: true is a bar.
    static std::vector<bool> modules(const std::string& text, int quietModules = 10);

    // Paints the symbol (quiet zones white, bars black) with its top-left at
    // (x, y) into an 8-bit one- or three-channel page; parts outside the page
    // are cut off. Returns the painted rectangle before clipping.
    static cv::Rect draw(cv::Mat& page, int x, int y, const std::string& text, int moduleWidth,
                         int barHeight);

    // As draw, with the module width (0.33 mm, at least 1 pixel) and a bar
    // height of 12 mm scaled to the given resolution.
    static cv::Rect drawLabel(cv::Mat& page, int x, int y, const std::string& text, int dpi);
};
