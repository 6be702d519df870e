/*
 * Stretches a form's controls by filtering the form's resize events: each Resize runs Apply, which
 * recomputes the registered controls from their stored design geometry and the form's extra size,
 * then calls the resized callback. Add records a control's geometry at the moment of the call as
 * the base for all later results, so it belongs before the first resize.
 */
#include "app/FormGrowLayout.h"

#include "platform/ui/UiDialog.h"

#include <QEvent>

#include <algorithm>

FormGrowLayout::FormGrowLayout(QWidget* form, QSize design, std::function<void()> resized)
    : QObject(form), form_(form), design_(design), resized_(std::move(resized)) {
    form->installEventFilter(this);
}

FormGrowLayout* FormGrowLayout::ForDialog(ui::UiDialog& form, int top, int bottom,
                                          std::function<void()> resized,
                                          std::initializer_list<Share> shares) {
    QWidget* window = form.Widget();
    QWidget* first = form.GetDlgItem(top).Widget();
    QWidget* last = form.GetDlgItem(bottom).Widget();
    if (!window || !first || !last)
        return nullptr;
    // The left margin is counted twice to leave the same on the right: a top control at x 10 that
    // is 300 wide gives a design width of 320. QRect::bottom() is y + height - 1, hence the + 1.
    const QSize design(first->x() * 2 + first->width(), last->geometry().bottom() + 1 + first->y());
    auto* layout = new FormGrowLayout(window, design, std::move(resized));
    for (const Share& s : shares)
        layout->Add(form.GetDlgItem(s.id).Widget(), s.across, s.down, s.right, s.lower);
    return layout;
}

void FormGrowLayout::Add(QWidget* control, double across, double down, double right, double lower) {
    if (control)
        entries_.push_back({control, control->geometry(), across, down, right, lower});
}

void FormGrowLayout::Apply() {
    const int dx = std::max(0, form_->width() - design_.width());
    const int dy = std::max(0, form_->height() - design_.height());
    // Offsets start from the design geometry, not the current one, so repeated resizes do not add
    // up. With dx 100, a control with right 0.5 stands 50 right of its design x.
    for (const Entry& e : entries_)
        if (e.control)
            e.control->setGeometry(e.design.x() + static_cast<int>(e.right * dx),
                                   e.design.y() + static_cast<int>(e.lower * dy),
                                   e.design.width() + static_cast<int>(e.across * dx),
                                   e.design.height() + static_cast<int>(e.down * dy));
    if (resized_)
        resized_();
}

bool FormGrowLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_ && event->type() == QEvent::Resize)
        Apply();
    // False leaves the event to the form, which still handles its own resize.
    return false;
}
