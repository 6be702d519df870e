#include "platform/ui/UiStyle.h"

#include <QGroupBox>
#include <QPainter>
#include <QStyleOption>
#include <qdrawutil.h>

namespace ui {

QRect UiStyle::GroupFrame(const QRect& rect, const QFontMetrics& metrics) {
    return rect.adjusted(0, metrics.height() / 2, 0, 0);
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
