// A window that shows a UiSurface from a scroll origin, with scroll bars its owner drives
// and the mouse and scroll events handed to callbacks. The owner decides ranges, positions
// and what a scroll does; the view only lays the bars out and paints. A sunken edge of
// kEdge pixels frames it; client coordinates (mouse positions, ClientWidth/ClientHeight) are
// those inside the edge.
#pragma once

#include "platform/ui/UiIds.h"

#include <QWidget>

#include <algorithm>
#include <functional>

class QScrollBar;

namespace ui {

class UiSurface;

class UiSurfaceView : public QWidget {
public:
    explicit UiSurfaceView(QWidget* parent = nullptr);

    void SetSurface(const UiSurface* surface) { surface_ = surface; }
    void SetOrigin(int x, int y);
    int OriginX() const { return originX_; }
    int OriginY() const { return originY_; }
    void SetBackground(UiColor color) { background_ = color; }

    // Scroll bars: shown, range 0..max with the page, position.
    void ShowBar(bool vertical, bool show);
    bool BarShown(bool vertical) const;
    void SetBarRange(bool vertical, int max, int page);
    int BarMax(bool vertical) const;
    void SetBarPos(bool vertical, int pos);
    int BarPos(bool vertical) const;
    static int BarWidth();
    static constexpr int kEdge = 2;
    // The area inside the edge, scroll bars included.
    int ClientWidth() const { return std::max(0, width() - 2 * kEdge); }
    int ClientHeight() const { return std::max(0, height() - 2 * kEdge); }

    // Mouse: button 1 left, 2 right; x, y in client pixels; flags carry Qt keyboard modifiers.
    std::function<void(int button, int flags, int x, int y)> onMouseDown, onMouseUp;
    std::function<void(int flags, int x, int y)> onMouseMove;
    // A scroll action: SB_ code and the thumb position for SB_THUMBTRACK / SB_THUMBPOSITION.
    std::function<void(bool vertical, int code, int pos)> onScroll;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void LayoutBars();
    QScrollBar* Bar(bool vertical) const { return vertical ? vbar_ : hbar_; }
    const UiSurface* surface_ = nullptr;
    QScrollBar* hbar_;
    QScrollBar* vbar_;
    int originX_ = 0, originY_ = 0;
    UiColor background_ = UiRgb(128, 128, 128);
};

} // namespace ui
