#include "platform/ui/UiSurface.h"

#include <QPainter>

#include <cstdlib>

namespace ui {

namespace {
QRgb ToRgb(UiColor c) {
    return qRgb(UiRed(c), UiGreen(c), UiBlue(c));
}
UiColor FromRgb(QRgb c) {
    return UiRgb(qRed(c), qGreen(c), qBlue(c));
}
} // namespace

void UiSurface::Resize(int width, int height, UiColor fill) {
    if (width <= 0 || height <= 0) {
        image_ = QImage();
        return;
    }
    image_ = QImage(width, height, QImage::Format_RGB32);
    image_.fill(ToRgb(fill));
}

void UiSurface::Fill(UiColor color) {
    if (!image_.isNull())
        image_.fill(ToRgb(color));
}

void UiSurface::FillRect(int x, int y, int width, int height, UiColor color) {
    QRect r = QRect(x, y, width, height).intersected(image_.rect());
    for (int row = r.top(); row <= r.bottom(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(row));
        for (int col = r.left(); col <= r.right(); ++col)
            line[col] = ToRgb(color);
    }
}

void UiSurface::Blit(const QImage& picture, int x, int y) {
    if (image_.isNull() || picture.isNull())
        return;
    QPainter painter(&image_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(x, y, picture);
}

UiColor UiSurface::Apply(int rop, UiColor pen, UiColor dest) {
    // The raster code minus one is a truth table over (pen bit, destination bit):
    // bit 0 for (0,0), bit 1 for (0,1), bit 2 for (1,0), bit 3 for (1,1).
    const unsigned table = static_cast<unsigned>(rop - 1) & 0xF;
    const UiColor all = 0xFFFFFF;
    const UiColor p = pen & all, d = dest & all;
    UiColor out = 0;
    if (table & 1)
        out |= ~p & ~d;
    if (table & 2)
        out |= ~p & d;
    if (table & 4)
        out |= p & ~d;
    if (table & 8)
        out |= p & d;
    return out & all;
}

void UiSurface::Plot(int x, int y, int rop) {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return;
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
    line[x] = ToRgb(Apply(rop, pen_, FromRgb(line[x])));
}

void UiSurface::DrawLine(int x1, int y1, int x2, int y2, int rop) {
    if (image_.isNull())
        return;
    // Bresenham from the start point up to, but not including, the end point.
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    while (x != x2 || y != y2) {
        Plot(x, y, rop);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void UiSurface::DrawRect(int x1, int y1, int x2, int y2, int rop) {
    // Four segments, each without its end point, as the outline is drawn there and back;
    // a zero-sized rectangle therefore draws nothing.
    DrawLine(x1, y1, x1, y2, rop);
    DrawLine(x1, y2, x2, y2, rop);
    DrawLine(x2, y2, x2, y1, rop);
    DrawLine(x2, y1, x1, y1, rop);
}

UiColor UiSurface::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return 0;
    return FromRgb(image_.pixel(x, y));
}

} // namespace ui
