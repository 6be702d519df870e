// An off-screen drawing surface: the page is rendered into it once, overlays are drawn into
// it with a raster operation, and windows copy the visible part of it when they paint.
// Lines and rectangle outlines touch each pixel once and leave out a line's end point, so
// drawing a figure twice with R2_NOTXORPEN (or R2_XORPEN) gives back the original pixels.
#pragma once

#include "platform/ui/UiIds.h"

#include <QImage>

namespace ui {

class UiSurface {
public:
    // Contents become the fill colour.
    void Resize(int width, int height, UiColor fill = UiRgb(128, 128, 128));
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    bool IsNull() const { return image_.isNull(); }

    void Fill(UiColor color);
    void FillRect(int x, int y, int width, int height, UiColor color);
    // Copies picture at (x, y), clipped to the surface.
    void Blit(const QImage& picture, int x, int y);

    void SetPenColor(UiColor color) { pen_ = color; }
    UiColor PenColor() const { return pen_; }
    void DrawLine(int x1, int y1, int x2, int y2, int rop);
    // Outline (x1, y1) -> (x1, y2) -> (x2, y2) -> (x2, y1) -> (x1, y1); nothing for a single point.
    void DrawRect(int x1, int y1, int x2, int y2, int rop);

    UiColor Pixel(int x, int y) const;
    const QImage& Image() const { return image_; }

    // Result of raster operation rop for pen colour pen over destination dest (both 0x00BBGGRR).
    static UiColor Apply(int rop, UiColor pen, UiColor dest);

private:
    void Plot(int x, int y, int rop);
    QImage image_;
    UiColor pen_ = UiRgb(255, 0, 0);
};

} // namespace ui
