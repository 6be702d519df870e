/*
 * Shows part of a surface inside a sunken edge and passes scroll and mouse input to its owner. A
 * scroll action goes through onScroll; the owner answers with SetBarPos, and the bar then takes
 * that stored position instead of the one Qt proposed. Range and position are also kept as
 * properties on the bars, because the sliders hold clamped values. The surface is borrowed, so it
 * must outlive its use here or be cleared with SetSurface(nullptr).
 */
#include "platform/ui/UiSurfaceView.h"

#include "platform/ui/UiSurface.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace ui {

UiSurfaceView::UiSurfaceView(QWidget* parent)
    : QWidget(parent), hbar_(new QScrollBar(Qt::Horizontal, this)),
      vbar_(new QScrollBar(Qt::Vertical, this)) {
    hbar_->hide();
    vbar_->hide();
    // Promises Qt that paintEvent covers every pixel, which its first fill of the whole rectangle
    // does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // moves arrive with or without a button down
    for (bool vertical : {false, true}) {
        QScrollBar* bar = Bar(vertical);
        bar->setSingleStep(1);
        QObject::connect(bar, &QAbstractSlider::actionTriggered, this, [this, vertical, bar](int action) {
            int code = -1;
            // Both bars report the vertical names, so SB_LINEUP from the horizontal bar means one
            // step left.
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
                code = SB_LINEUP;
                break;
            case QAbstractSlider::SliderSingleStepAdd:
                code = SB_LINEDOWN;
                break;
            case QAbstractSlider::SliderPageStepSub:
                code = SB_PAGEUP;
                break;
            case QAbstractSlider::SliderPageStepAdd:
                code = SB_PAGEDOWN;
                break;
            case QAbstractSlider::SliderToMinimum:
                code = SB_TOP;
                break;
            case QAbstractSlider::SliderToMaximum:
                code = SB_BOTTOM;
                break;
            case QAbstractSlider::SliderMove:
                code = SB_THUMBTRACK;
                break;
            default:
                return;
            }
            // Qt emits actionTriggered after moving the slider position but before adopting it as
            // the value, so this is the proposed position and can still be overruled.
            const int wanted = bar->sliderPosition();
            // The owner decides the new position; the bar shows what it decided.
            if (onScroll)
                onScroll(vertical, code, wanted);
            // Without an answer from the owner this puts the slider back: a drag from 10 to 25
            // returns to 10 unless onScroll called SetBarPos.
            bar->setSliderPosition(BarPos(vertical));
        });
    }
}

int UiSurfaceView::BarWidth() {
    static const int width = [] {
        QScrollBar probe(Qt::Vertical);
        return probe.sizeHint().width();
    }();
    return width;
}

// Only stores the origin; repainting is left to the caller.
void UiSurfaceView::SetOrigin(int x, int y) {
    originX_ = x;
    originY_ = y;
}

void UiSurfaceView::ShowBar(bool vertical, bool show) {
    Bar(vertical)->setVisible(show);
    // Each bar's length depends on whether the other is shown, so both are laid out again.
    LayoutBars();
}

bool UiSurfaceView::BarShown(bool vertical) const {
    // Asks for the bar's own hidden flag, as isVisible would be false while the view itself is not
    // yet shown.
    return !Bar(vertical)->isHidden();
}

void UiSurfaceView::SetBarRange(bool vertical, int max, int page) {
    // With max 99 and page 20 the slider runs 0..80, and at 80 the page covers 80..99. A page
    // larger than the range leaves only 0.
    QScrollBar* bar = Bar(vertical);
    // A slider's maximum is the last position of the page's start; the bar's range is 0..max.
    bar->setRange(0, std::max(0, max - std::max(page, 1) + 1));
    bar->setPageStep(std::max(page, 1));
    bar->setProperty("ui_max", max);
}

int UiSurfaceView::BarMax(bool vertical) const {
    return Bar(vertical)->property("ui_max").toInt();
}

void UiSurfaceView::SetBarPos(bool vertical, int pos) {
    QScrollBar* bar = Bar(vertical);
    QSignalBlocker block(bar);
    bar->setValue(pos);
    // Keeps the position as given, while the slider clamps it: for max 99 and page 20, position 90
    // puts the slider at 80 but BarPos returns 90.
    bar->setProperty("ui_pos", pos);
}

int UiSurfaceView::BarPos(bool vertical) const {
    return Bar(vertical)->property("ui_pos").toInt();
}

// In a view of 204 by 104 with bars 16 wide, the client area is 200 by 100. With both shown, the
// horizontal bar is 184 long at y 86 and the vertical one 84 long at x 186, leaving the corner
// free.
void UiSurfaceView::LayoutBars() {
    const int w = BarWidth();
    const bool h = BarShown(false), v = BarShown(true);
    const int cw = ClientWidth(), ch = ClientHeight();
    hbar_->setGeometry(kEdge, kEdge + ch - w, cw - (v ? w : 0), w);
    vbar_->setGeometry(kEdge + cw - w, kEdge, w, ch - (h ? w : 0));
}

void UiSurfaceView::resizeEvent(QResizeEvent*) {
    LayoutBars();
}

void UiSurfaceView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The sunken edge: dark above and left, light below and right.
    const QPalette& pal = palette();
    // The light colour covers everything first, so it remains at the right and bottom edges and in
    // the corner between the bars.
    painter.fillRect(rect(), pal.color(QPalette::Light));
    painter.fillRect(QRect(0, 0, width(), kEdge), pal.color(QPalette::Dark));
    painter.fillRect(QRect(0, 0, kEdge, height()), pal.color(QPalette::Dark));
    const int bw = BarWidth();
    QRect client(kEdge, kEdge, ClientWidth() - (BarShown(true) ? bw : 0),
                 ClientHeight() - (BarShown(false) ? bw : 0));
    painter.fillRect(client, QColor(UiRed(background_), UiGreen(background_), UiBlue(background_)));
    if (surface_ != nullptr && !surface_->IsNull()) {
        painter.setClipRect(client);
        // Source and target have the same size, so pixels are copied unscaled; where the surface
        // ends early, the background stays.
        painter.drawImage(client.topLeft(), surface_->Image(),
                          QRect(originX_, originY_, client.width(), client.height()));
    }
}

void UiSurfaceView::mousePressEvent(QMouseEvent* e) {
    if (onMouseDown)
        onMouseDown(e->button() == Qt::RightButton ? 2 : 1, static_cast<int>(e->modifiers()),
                    e->position().toPoint().x() - kEdge, e->position().toPoint().y() - kEdge);
}

// Qt keeps sending events to the pressed widget during a drag, so the coordinates may be negative
// or lie beyond the client area.
void UiSurfaceView::mouseReleaseEvent(QMouseEvent* e) {
    if (onMouseUp)
        onMouseUp(e->button() == Qt::RightButton ? 2 : 1, static_cast<int>(e->modifiers()),
                  e->position().toPoint().x() - kEdge, e->position().toPoint().y() - kEdge);
}

void UiSurfaceView::mouseMoveEvent(QMouseEvent* e) {
    // Widget position (12, 7) becomes client position (10, 5); the scroll origin is not added.
    if (onMouseMove)
        onMouseMove(static_cast<int>(e->modifiers()), e->position().toPoint().x() - kEdge,
                    e->position().toPoint().y() - kEdge);
}

} // namespace ui
