// Where the result drawing of a recognised page goes: the page image view implements it.
// Coordinates are image pixels; the target scales them to its display. Drawing a figure
// twice with R2_NOTXORPEN removes it again.
#pragma once

class TImageDrawTarget {
public:
    static constexpr int R2_NOTXORPEN = 10;

    virtual ~TImageDrawTarget() = default;
    // Outline of the rectangle with corners (x1, y1) and (x2, y2); does not repaint the view.
    virtual int DrawImageRect(int x1, int y1, int x2, int y2, int rop2) = 0;
    // Line from (x1, y1) to (x2, y2); does not repaint the view.
    virtual int DrawImageLine(int x1, int y1, int x2, int y2, int rop2) = 0;
    // Repaints the whole view from what was drawn, without erasing it first.
    virtual void InvalidateView() = 0;
};
