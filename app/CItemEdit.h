// The grid's in-place cell editor: an upper-case edit that stays at the left edge of the
// cell it edits, whatever geometry the list gives it.
#pragma once

#include "app/CMyEdit.h"

#include <functional>

class CItemEdit : public CMyEdit {
public:
    explicit CItemEdit(QWidget* parent = nullptr) : CMyEdit(parent) {}
    void SetLeftEdge(int x) { m_leftEdge = x; }
    int LeftEdge() const { return m_leftEdge; }
    // Places the editor in the cell's row, from the left edge to right.
    void Place(int top, int right, int height);

    int m_leftEdge = 0;
    // Called when editing ends: Enter or leaving the editor commits, Escape cancels.
    std::function<void(bool commit)> onEnd;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
