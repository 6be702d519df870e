// The picture size that an encoded image declares in its header, read without decoding it, so that
// an image too large for memory (a few hundred bytes can declare gigapixels) is refused beforehand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ImageHeader {
public:
    // Far above any scanned A3 page at 600 dpi (about 70 million pixels).
    static constexpr std::int64_t kMaxPixels = 150'000'000;

    // True with the declared width and height when the bytes begin like a JPEG, PNG, TIFF (also
    // BigTIFF), BMP, PNM (P1 to P6), WebP or Sun raster image whose header holds them.
    static bool readSize(const unsigned char* data, std::size_t size, std::int64_t& width,
                         std::int64_t& height);
    // Empty when the image may be decoded; otherwise the message for the operator. Images of other
    // formats are left to the decoder.
    static std::string checkPixels(const unsigned char* data, std::size_t size);
};
