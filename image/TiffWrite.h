// TIFF files of page images, written by libtiff into kept memory; the strips are
// compressed by our own LzwEncoder, the same bytes as libtiff's LZW.
//
// The bytes are those the library's own TIFF encoder (cv::imencode / cv::imwrite with
// no options) has always written for our pages, so that a page kept before and a page
// kept now are the same file: LZW with horizontal differencing, strips of as many rows
// as fit in 8 KiB (at least one), unsigned samples, grey as "min is black", colour as RGB.
//
// A scanned page is kept as TIFF in more than one folder (the room's backup copy, the
// examinee's whole page). Each thread keeps the last page it encoded, with a copy of its
// pixels: the same pixels asked for again get the same bytes without a second encoding.
// The kept memory is reused from page to page.
#pragma once

#include <opencv2/core.hpp>

#include <cstddef>

struct TiffBytes {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// The TIFF file of an 8-bit matrix of one channel (grey) or three (blue, green,
// red). Empty for any other matrix or when encoding fails. The bytes stay valid
// until the calling thread encodes again.
TiffBytes encodeTiff(const cv::Mat& image);
