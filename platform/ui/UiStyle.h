// The look of the window layer's controls where it must match the layouts in res/: the layouts
// place a group box's first row of controls just below its caption, as the group line runs
// through the middle of the caption. Qt's own style draws the line below the whole caption,
// through those controls; this style draws it through the caption's middle, as an etched line,
// with the caption set in from the left edge, and leaves everything else to the style it wraps. UiApp::Ensure
// makes it the application's.
#pragma once

#include <QProxyStyle>

namespace ui {

class UiStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    // A group's caption stands a little in from the group's left edge, so the line starts
    // before it.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    // The frame of a group box of rect whose caption is drawn in a font of metrics.
    static QRect GroupFrame(const QRect& rect, const QFontMetrics& metrics);
};

} // namespace ui
