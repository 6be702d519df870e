#include "platform/ui/UiStyle.h"

#include <QGroupBox>
#include <QPainter>
#include <QStyleOption>
#include <qdrawutil.h>

namespace ui {

namespace {
constexpr int kCaptionIndent = 6;
}

QRect UiStyle::GroupFrame(const QRect& rect, const QFontMetrics& metrics) {
    return rect.adjusted(0, metrics.height() / 2, 0, 0);
}

QRect UiStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                              const QWidget* widget) const {
    QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
    const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control == CC_GroupBox && sub == SC_GroupBoxLabel && group != nullptr &&
        (group->textAlignment & Qt::AlignHorizontal_Mask) == Qt::AlignLeft &&
        rect.left() < option->rect.left() + kCaptionIndent)
        rect.moveLeft(option->rect.left() + kCaptionIndent);
    return rect;
}

void UiStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
    if (element != PE_FrameGroupBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // A group without a caption has its line at the top of its rectangle.
    const auto* group = qobject_cast<const QGroupBox*>(widget);
    const bool captioned = group == nullptr || !group->title().isEmpty() || group->isCheckable();
    const QRect frame = captioned ? GroupFrame(option->rect, option->fontMetrics) : option->rect;
    // The caller leaves the caption out of the painted region, so the line stops on either side of it.
    qDrawShadeRect(painter, frame, option->palette, true, 1, 0);
}

} // namespace ui
