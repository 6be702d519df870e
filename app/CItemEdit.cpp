/*
 * Places the cell editor with a width of at least 8 and turns Enter, Escape or loss of focus into
 * one onEnd call.
 */
#include "app/CItemEdit.h"

#include <QKeyEvent>

#include <algorithm>

void CItemEdit::Place(int top, int right, int height) {
    setGeometry(m_leftEdge, top, std::max(8, right - m_leftEdge), height);
}

void CItemEdit::keyPressEvent(QKeyEvent* event) {
    if (onEnd &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)) {
        // The copy keeps the running function alive if the handler clears or replaces onEnd.
        auto end = onEnd;
        end(event->key() != Qt::Key_Escape);
        return;
    }
    CMyEdit::keyPressEvent(event);
}

void CItemEdit::focusOutEvent(QFocusEvent* event) {
    CMyEdit::focusOutEvent(event);
    if (onEnd) {
        auto end = onEnd;
        end(true);
    }
}
