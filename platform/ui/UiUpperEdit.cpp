/*
 * Replaces typed lower-case letters with capitals before the line edit sees them. keyPressEvent
 * offers single plain characters to TypeChar and passes on what it refuses.
 */
#include "platform/ui/UiUpperEdit.h"

#include <QKeyEvent>

namespace ui {

bool UiUpperEdit::TypeChar(unsigned ch) {
    if (ch < 'a' || ch > 'z')
        return false;
    // The selection is replaced by the capital and the caret goes right after it.
    QString text = this->text();
    int start = hasSelectedText() ? selectionStart() : cursorPosition();
    int length = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
    text.remove(start, length);
    // Lower case lies 32 above upper case in ASCII: 'b' is 98 and becomes 66, 'B'.
    text.insert(start, QChar(static_cast<char16_t>(ch - 32)));
    setText(text);
    // setText moves the caret to the end, so it is put back here; the limit applies when a maximum
    // length cut the text.
    setCursorPosition(std::min<int>(start + 1, static_cast<int>(this->text().size())));
    return true;
}

void UiUpperEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Shift is not tested, so a lower-case letter typed with Caps Lock and Shift is still raised.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && typed.size() == 1 && !isReadOnly() && TypeChar(typed.at(0).unicode()))
        return;
    QLineEdit::keyPressEvent(event);
}

} // namespace ui
