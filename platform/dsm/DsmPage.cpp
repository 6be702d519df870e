/*
 * Turns a scanned page into the pixel type a source was set to and packs it as a DIB in memory the
 * application allocates. convertTo settles the channel count and the black-and-white flag, and
 * bitsPerPixel derives the depth from those two alone. describe and toPackedDib both take their
 * depth from it, so the reported image information matches the block handed over.
 */
#include "platform/dsm/DsmPage.h"

#include <cmath>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "platform/win32/WinTypes.h"

namespace {

// 16.16 fixed point: 200.5 scales to 13139968, which splits into Whole 200 and Frac 32768.
TW_FIX32 toFix32(double value) {
    TW_FIX32 fix{};
    long scaled = std::lround(value * 65536.0);
    fix.Whole = static_cast<TW_INT16>(scaled >> 16);
    fix.Frac = static_cast<TW_UINT16>(scaled & 0xFFFF);
    return fix;
}

// An inch is 0.0254 m, so 300 dpi becomes 11811 pixels per metre.
int32_t pelsPerMeter(double dpi) {
    return static_cast<int32_t>(std::lround(dpi / 0.0254));
}

} // namespace

void DsmPage::convertTo(int pixelType) {
    if (pixels.empty())
        return;
    if (pixelType == TWPT_RGB) {
        if (pixels.channels() == 1)
            cv::cvtColor(pixels, pixels, cv::COLOR_GRAY2BGR);
        blackWhite = false;
    } else if (pixelType == TWPT_GRAY || pixelType == TWPT_BW) {
        if (pixels.channels() == 3)
            cv::cvtColor(pixels, pixels, cv::COLOR_BGR2GRAY);
        // Cleared for grey too: a black-and-white page then goes out at 8 bits, its pixels still
        // only 0 and 255.
        blackWhite = false;
        if (pixelType == TWPT_BW) {
            // Otsu's level copes with pale scans better than a fixed middle.
            cv::threshold(pixels, pixels, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
            blackWhite = true;
        }
    }
}

int DsmPage::bitsPerPixel() const {
    if (pixels.channels() == 3)
        return 24;
    return blackWhite ? 1 : 8;
}

void DsmPage::describe(TW_IMAGEINFO& info) const {
    std::memset(&info, 0, sizeof info);
    info.XResolution = toFix32(xdpi);
    info.YResolution = toFix32(ydpi);
    info.ImageWidth = pixels.cols;
    info.ImageLength = pixels.rows;
    const int bits = bitsPerPixel();
    info.SamplesPerPixel = bits == 24 ? 3 : 1;
    for (int i = 0; i < info.SamplesPerPixel; ++i)
        info.BitsPerSample[i] = bits == 1 ? 1 : 8;
    info.BitsPerPixel = static_cast<TW_INT16>(bits);
    info.Planar = 0;
    info.PixelType = static_cast<TW_INT16>(bits == 24 ? TWPT_RGB : bits == 8 ? TWPT_GRAY : TWPT_BW);
    info.Compression = TWCP_NONE;
}

HGLOBAL DsmPage::toPackedDib(const TW_WINDOW& app) const {
    if (pixels.empty() || !app.alloc || !app.lock || !app.unlock)
        return nullptr;
    const int bits = bitsPerPixel();
    const int width = pixels.cols;
    const int height = pixels.rows;
    // Rows are rounded up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, which take 4
    // words or 16 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const int colours = bits == 8 ? 256 : bits == 1 ? 2 : 0;
    const std::size_t header = sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD);
    const std::size_t imageBytes = stride * height;

    HGLOBAL block = app.alloc(header + imageBytes);
    if (!block)
        return nullptr;
    auto* base = static_cast<unsigned char*>(app.lock(block));
    if (!base) {
        if (app.free)
            app.free(block);
        return nullptr;
    }

    BITMAPINFOHEADER bih;
    bih.biSize = sizeof(BITMAPINFOHEADER);
    bih.biWidth = width;
    // A positive height marks the rows as bottom-up, which is why the copy below flips them.
    bih.biHeight = height;
    bih.biPlanes = 1;
    bih.biBitCount = static_cast<uint16_t>(bits);
    bih.biCompression = BI_RGB;
    bih.biSizeImage = static_cast<uint32_t>(imageBytes);
    bih.biXPelsPerMeter = pelsPerMeter(xdpi);
    bih.biYPelsPerMeter = pelsPerMeter(ydpi);
    bih.biClrUsed = static_cast<uint32_t>(colours);
    std::memcpy(base, &bih, sizeof bih);

    auto* table = base + sizeof bih;
    for (int i = 0; i < colours; ++i) {
        // Two colours give black and white, so a set bit means white; 256 give a grey ramp where
        // the index equals the level.
        const auto level = static_cast<unsigned char>(colours == 2 ? i * 255 : i);
        RGBQUAD q;
        q.rgbBlue = q.rgbGreen = q.rgbRed = level;
        std::memcpy(table + i * sizeof q, &q, sizeof q);
    }

    // The block is zero-filled, so padding and unset bits stay 0.
    unsigned char* out = base + header;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = pixels.ptr<unsigned char>(y);
        unsigned char* line = out + stride * (height - 1 - y);
        // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x20 in byte 1.
        if (bits == 1) {
            for (int x = 0; x < width; ++x)
                if (row[x])
                    line[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        } else {
            std::memcpy(line, row, static_cast<std::size_t>(width) * (bits / 8));
        }
    }
    app.unlock(block);
    return block;
}
