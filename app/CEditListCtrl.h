// A report list whose cells the operator edits in place. A click selects a cell, a second
// click on it (or Space, Insert, or typing a letter or digit) opens the editor over it; the
// arrow keys and Enter walk from cell to cell, wrapping at the ends, over the editable
// columns only when the screen declares them. Rows and cells are filled and read through the
// shared list operations (UiListCtrl).
#pragma once

#include "app/CItemEdit.h"
#include "platform/ui/UiListCtrl.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QPoint;

class CEditListCtrl : public QObject, public ui::UiListCtrl {
public:
    CEditListCtrl();
    ~CEditListCtrl() override;

    bool Attach(QTreeWidget* list) override;

    // Acts as a click on the cell: selects it, or opens its editor when it is the selected current cell.
    void EditSubItem(int row, int column);
    // Writes the open editor's text into the current cell.
    void CommitEdit();
    bool IsColumnEditable(int column) const;

    void OnLButtonDown(const QPoint& point);
    // True when the key was the grid's (a move, an open, or typing into a cell).
    bool OnKeyDown(int vk);

    // Where a navigation key leads from (row, column); false for keys that do not move.
    static bool NextCell(int vk, int rows, int columns, const std::vector<int>& editable, int& row,
                         int& column);

    CItemEdit* Editor() const { return m_editor.data(); }

    std::vector<int> m_editableColumns; // empty: every column
    int m_currentColumn = -1;
    int m_currentRow = -1;
    int m_editing = 0;
    int m_cellSelected = 0;
    int m_active = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Whether the mouse cursor is over the grid's window.
    virtual bool IsCursorInside() const;

private:
    class Delegate;
    void ClickCell(int row, int column);
    void BeginEdit();
    void EndEdit(bool commit);
    void ForgetCell();
    QPointer<QObject> m_listObject; // the list, looked at without a cast while it is destroyed
    QPointer<CItemEdit> m_editor;
};
