// Rotation, zoom, shift and transpose of TImageArea: nearest source pixel, white
// where there is none. The rotation works in single precision throughout; its
// rounding decides which border row and column of a page survive a turn, and the
// recognition of turned pages is tuned to that, so the arithmetic stays as it is.
#include "image/TImageArea.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

struct Turn {
    float sin;
    float cos;
};

// Whole turns beyond ±360 are removed, a negative angle is made positive, and
// the radians, sine and cosine are single-precision values.
Turn prepareAngle(double degrees) {
    if (degrees > 360 || degrees < -360)
        degrees -= 360 * std::trunc(degrees / 360);
    if (degrees < 0)
        degrees += 360;
    // Quarter turns take exact values: the single-precision sine and cosine of a
    // right angle are off by a few 1e-8, which tips the + 0.5 truncations that
    // land exactly on whole pixels and shifts a row or column of a turned page.
    if (std::fmod(degrees, 90) == 0) {
        switch (static_cast<int>(degrees) / 90 % 4) {
        case 0:
            return {0.0f, 1.0f};
        case 1:
            return {1.0f, 0.0f};
        case 2:
            return {0.0f, -1.0f};
        default:
            return {-1.0f, 0.0f};
        }
    }
    const float radians = static_cast<float>(degrees * 3.1415926535 / 180);
    return {static_cast<float>(std::sin(radians)), static_cast<float>(std::cos(radians))};
}

// + 0.5, then truncation toward zero.
int roundHalf(float v) {
    return static_cast<int>(v + 0.5f);
}

std::unique_ptr<TImageArea> newLike(TImageArea* src, int width, int height) {
    std::unique_ptr<TImageArea> dst(TImageArea::create(width, height));
    dst->bitCount = src->bitCount;
    dst->threshold = src->threshold;
    return dst;
}

} // namespace

TImageArea* TImageArea::genRotateImage(TImageArea* src, double degrees) {
    if (!src)
        return nullptr;
    const Turn t = prepareAngle(degrees);
    const int w = src->width;
    const int h = src->height;

    // Corners about the centre, y pointing up, with integer halves.
    const int x1 = -((w - 1) / 2), x2 = (w - 1) / 2;
    const int y1 = (h - 1) / 2, y2 = -((h - 1) / 2);
    auto turnX = [&](int x, int y) { return x * t.cos + y * t.sin; };
    auto turnY = [&](int x, int y) { return -x * t.sin + y * t.cos; };
    const int newW = roundHalf(
        std::max(std::fabs(turnX(x2, y2) - turnX(x1, y1)), std::fabs(turnX(x1, y2) - turnX(x2, y1))));
    const int newH = roundHalf(
        std::max(std::fabs(turnY(x2, y2) - turnY(x1, y1)), std::fabs(turnY(x1, y2) - turnY(x2, y1))));

    const float f1 = 0.5f * (w - 1) - (t.cos * 0.5f * (newW - 1) + t.sin * 0.5f * (newH - 1));
    const float f2 = t.sin * 0.5f * (newW - 1) - t.cos * 0.5f * (newH - 1) + 0.5f * (h - 1);

    auto dst = newLike(src, newW, newH);
    for (int i = 0; i < newH; ++i) {
        unsigned char* out = dst->getImgLine(i);
        for (int j = 0; j < newW; ++j) {
            const int sx = roundHalf(j * t.cos + i * t.sin + f1);
            const int sy = roundHalf(i * t.cos - j * t.sin + f2);
            out[j] = (sx >= 0 && sx < w && sy >= 0 && sy < h) ? src->getImgLine(sy)[sx] : 255;
        }
    }
    return dst.release();
}

TImageArea* TImageArea::genRotateImage(double degrees) {
    return genRotateImage(this, degrees);
}

tagPOINT TImageArea::calcRotateXY(TImageArea* image, double degrees, int x, int y) {
    const Turn t = prepareAngle(degrees);
    const int cx = (image->width - 1) / 2;
    const int cy = (image->height - 1) / 2;
    const float dx = static_cast<float>(x - cx);
    const float dy = static_cast<float>(cy - y);
    tagPOINT p;
    p.x = static_cast<int>(dx * t.cos + dy * t.sin + cx);
    p.y = static_cast<int>(cy - (dy * t.cos - dx * t.sin));
    return p;
}

TImageArea* TImageArea::genZoomImage(TImageArea* src, double zx, double zy) {
    if (!src)
        return nullptr;
    const int w = src->width;
    const int h = src->height;
    // A factor of zero or below gives an empty image rather than a negative size.
    const int newW = std::max(0, static_cast<int>(w * zx + 0.5));
    const int newH = std::max(0, static_cast<int>(h * zy + 0.5));
    auto dst = newLike(src, newW, newH);
    for (int i = 0; i < newH; ++i) {
        unsigned char* out = dst->getImgLine(i);
        const int sy = static_cast<int>(i / zy + 0.5);
        const unsigned char* row = (sy >= 0 && sy < h) ? src->getImgLine(sy) : nullptr;
        for (int j = 0; j < newW; ++j) {
            const int sx = static_cast<int>(j / zx + 0.5);
            out[j] = (row && sx >= 0 && sx < w) ? row[sx] : 255;
        }
    }
    return dst.release();
}

TImageArea* TImageArea::genZoomImage(TImageArea* src, double z) {
    return genZoomImage(src, z, z);
}

TImageArea* TImageArea::genZoomImage(double zx, double zy) {
    return genZoomImage(this, zx, zy);
}

TImageArea* TImageArea::genShiftImage(TImageArea* src, int dx, int dy) {
    if (!src)
        return nullptr;
    const int w = src->width;
    const int h = src->height;
    auto dst = newLike(src, w, h);
    // Columns x with 0 <= x - dx < w; empty when the shift is a whole width or more.
    const int first = std::clamp(dx, 0, w);
    const int end = std::clamp(w + dx, 0, w);
    for (int y = 0; y < h; ++y) {
        unsigned char* out = dst->getImgLine(y);
        const int sy = y - dy;
        if (sy < 0 || sy >= h || first >= end) {
            std::memset(out, 255, static_cast<std::size_t>(dst->bytesPerLine));
            continue;
        }
        std::memset(out, 255, static_cast<std::size_t>(w));
        std::memcpy(out + first, src->getImgLine(sy) + first - dx, static_cast<std::size_t>(end - first));
    }
    return dst.release();
}

TImageArea* TImageArea::genTransposeImage(TImageArea* src) {
    if (!src)
        return nullptr;
    auto dst = newLike(src, src->height, src->width);
    for (int i = 0; i < src->width; ++i) {
        unsigned char* out = dst->getImgLine(i);
        for (int j = 0; j < src->height; ++j)
            out[j] = src->getImgLine(j)[i];
    }
    return dst.release();
}
