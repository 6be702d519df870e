/*
 * Turns mouse presses and keys on a tree widget into a walk over its cells and an editor laid over
 * one of them. Attach puts the event filter and the delegate in place; after that, clicks, keys
 * and EditSubItem lead to ClickCell, which selects a cell or, on the cell already selected, calls
 * BeginEdit. The editor reports back through onEnd to EndEdit, which stores the text and drops the
 * editor. The current row and column, m_active and m_cellSelected are shared with the delegate,
 * which paints the current cell from them.
 */
#include "app/CEditListCtrl.h"

#include "platform/ui/UiApp.h"
#include "platform/ui/UiDialog.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

// Draws the current cell highlighted while the grid is active.
class CEditListCtrl::Delegate : public QStyledItemDelegate {
public:
    Delegate(CEditListCtrl& owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect r = option.rect;
        const QString text = index.data(Qt::DisplayRole).toString();
        const QPalette& pal = option.palette;
        painter->save();
        painter->fillRect(r, pal.color(QPalette::Base));
        QColor textColor = pal.color(QPalette::Text);
        const bool current = owner_.m_active && index.row() == owner_.m_currentRow &&
                             index.column() == owner_.m_currentColumn && !index.parent().isValid();
        if (current) {
            // The box follows the text but stays inside the column: text 30 wide in a column of
            // 100 gives 36, and text 50 wide in a column of 40 gives 36 as well. An empty cell has
            // no text width, so a fixed one keeps its box visible.
            const int w = text.isEmpty() ? 41 : option.fontMetrics.horizontalAdvance(text);
            QRect focus(r.left() + 4, r.top(), std::min(w + 6, r.width() - 4), r.height());
            if (owner_.m_cellSelected) {
                textColor = pal.color(QPalette::HighlightedText);
                painter->fillRect(focus, pal.color(QPalette::Highlight));
            }
            painter->setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
            painter->drawRect(focus.adjusted(0, 0, -1, -1));
        }
        painter->setPen(textColor);
        painter->drawText(r.adjusted(6, 0, 0, 0), int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                          option.fontMetrics.elidedText(text, Qt::ElideRight, std::max(0, r.width() - 6)));
        if (owner_.HasGridLines()) {
            painter->setPen(pal.color(QPalette::Mid));
            painter->drawLine(r.topRight(), r.bottomRight());
            painter->drawLine(r.bottomLeft(), r.bottomRight());
        }
        painter->restore();
    }

private:
    CEditListCtrl& owner_;
};

CEditListCtrl::CEditListCtrl() = default;

CEditListCtrl::~CEditListCtrl() {
    if (m_list) {
        m_list->removeEventFilter(this);
        m_list->viewport()->removeEventFilter(this);
        // The delegate holds a reference to this object but belongs to the list, which may live
        // longer, so it is taken off here.
        m_list->setItemDelegate(nullptr);
    }
    if (m_editor) {
        // onEnd captures this object; it is cleared first so that deleting the editor cannot call
        // EndEdit during destruction.
        m_editor->onEnd = nullptr;
        delete m_editor.data();
    }
}

bool CEditListCtrl::Attach(QTreeWidget* list) {
    if (!UiListCtrl::Attach(list))
        return false;
    m_listObject = list;
    // Qt's own editing is switched off so that it does not open a second editor beside CItemEdit.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setItemDelegate(new Delegate(*this, list));
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    return true;
}

bool CEditListCtrl::IsColumnEditable(int column) const {
    return m_editableColumns.empty() ||
           std::find(m_editableColumns.begin(), m_editableColumns.end(), column) != m_editableColumns.end();
}

bool CEditListCtrl::IsCursorInside() const {
    return m_list && m_list->rect().contains(m_list->mapFromGlobal(QCursor::pos()));
}

void CEditListCtrl::OnLButtonDown(const QPoint& point) {
    if (!m_list || !ui::UiApp::CheckUiThread("CEditListCtrl::OnLButtonDown"))
        return;
    m_active = 1;
    QTreeWidgetItem* item = m_list->itemAt(point);
    const int column = m_list->header()->logicalIndexAt(point.x());
    // A press beside the items, or on an item that is not top level, becomes row -1, which
    // ClickCell takes as a click outside the cells.
    ClickCell(item ? m_list->indexOfTopLevelItem(item) : -1, item ? column : -1);
}

void CEditListCtrl::ClickCell(int row, int column) {
    m_active = 1;
    if (row >= 0 && column >= 0) {
        if (!IsColumnEditable(column))
            return;
        if (m_cellSelected && row == m_currentRow && column == m_currentColumn) {
            BeginEdit();
            return;
        }
        m_currentRow = row;
        m_currentColumn = column;
        m_cellSelected = 1;
    } else if (!m_editor) {
        m_cellSelected = 0;
    }
    m_list->viewport()->update();
}

void CEditListCtrl::EditSubItem(int row, int column) {
    if (!m_list || !ui::UiApp::CheckUiThread("CEditListCtrl::EditSubItem") || row < 0 ||
        row >= m_list->topLevelItemCount() || column < 0 || column >= m_list->columnCount())
        return;
    // Scrolling comes first because BeginEdit places the editor by the item's position in the
    // viewport.
    m_list->scrollToItem(m_list->topLevelItem(row));
    m_list->setCurrentItem(m_list->topLevelItem(row));
    ClickCell(row, column);
}

void CEditListCtrl::BeginEdit() {
    if (m_currentColumn < 0 || m_currentRow < 0)
        return;
    if (!m_editor) {
        auto* editor = new CItemEdit(m_list->viewport());
        editor->onEnd = [this](bool commit) { EndEdit(commit); };
        m_editor = editor;
    }
    QTreeWidgetItem* item = m_list->topLevelItem(m_currentRow);
    const QRect row = m_list->visualItemRect(item);
    const int left = m_list->header()->sectionViewportPosition(m_currentColumn);
    // The editor is a child of the viewport, so viewport positions fit it directly. A column
    // starting at 100 and 80 wide gives a left edge of 104, the same inset of 4 as the painted
    // box, and a right end of 180.
    m_editor->SetLeftEdge(left + 4);
    m_editor->Place(row.top(), left + m_list->header()->sectionSize(m_currentColumn), row.height());
    m_editor->setText(item->text(m_currentColumn));
    m_editor->selectAll();
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
    m_editing = 1;
}

void CEditListCtrl::EndEdit(bool commit) {
    if (!m_editor)
        return;
    // The row may have been removed while the editor was open; the text is then dropped.
    if (m_currentColumn >= 0 && m_currentRow >= 0 && m_currentRow < m_list->topLevelItemCount()) {
        if (commit)
            m_list->topLevelItem(m_currentRow)->setText(m_currentColumn, m_editor->text());
    }
    m_editing = 0;
    CItemEdit* editor = m_editor.data();
    // Hiding the editor can make it lose focus and report its end again; with the pointer and
    // onEnd cleared first, such a call finds nothing to do. deleteLater is needed because this
    // method can be running from the editor's own callback.
    m_editor.clear();
    editor->onEnd = nullptr;
    editor->hide();
    editor->deleteLater();
    if (m_list->isVisible() || m_list->hasFocus())
        m_list->setFocus(Qt::OtherFocusReason);
    // With the mouse away from the grid the cell is given up, and OnKeyDown ignores keys until a
    // cell is chosen again.
    if (!IsCursorInside())
        ForgetCell();
    m_list->viewport()->update();
}

void CEditListCtrl::ForgetCell() {
    m_currentRow = -1;
    m_currentColumn = -1;
    m_active = 0;
    m_cellSelected = 0;
}

void CEditListCtrl::CommitEdit() {
    // The editor stays open after this. Clearing m_editing makes a second call do nothing until
    // BeginEdit sets it again; EndEdit does not look at the flag.
    if (m_currentRow < 0 || !m_editing || !m_editor || m_currentRow >= m_list->topLevelItemCount())
        return;
    m_list->topLevelItem(m_currentRow)->setText(m_currentColumn, m_editor->text());
    m_editing = 0;
}

// row and column are both input and output. With 10 rows and editable columns {1, 3, 5}, Right
// from (2, 5) gives (3, 1) and Left from (0, 1) gives (9, 5). With an empty list the step goes
// over all columns.
bool CEditListCtrl::NextCell(int vk, int rows, int columns, const std::vector<int>& editable, int& row,
                             int& column) {
    if (rows <= 0 || columns <= 0)
        return false;
    const auto at = std::find(editable.begin(), editable.end(), column);
    const int index = at == editable.end() ? -1 : static_cast<int>(at - editable.begin());
    const int last = static_cast<int>(editable.size()) - 1;
    switch (vk) {
    case ui::VK_RETURN:
    case ui::VK_DOWN:
        row = row + 1 >= rows ? 0 : row + 1;
        return true;
    case ui::VK_UP:
        row = row <= 0 ? rows - 1 : row - 1;
        return true;
    case ui::VK_SPACE:
    case ui::VK_INSERT:
        // The cell stays the same but true is returned, so OnKeyDown clicks it again, which opens
        // the editor when it is selected.
        return true;
    case ui::VK_LEFT:
        if (!editable.empty()) {
            if (index > 0) {
                column = editable[index - 1];
            } else {
                // A column outside the list (index -1) also lands here and goes to the last
                // editable column of the row above, whereas Right takes it to the first editable
                // column of the same row.
                column = editable[last];
                row = row <= 0 ? rows - 1 : row - 1;
            }
        } else if (column > 0) {
            --column;
        } else {
            column = columns - 1;
            row = row <= 0 ? rows - 1 : row - 1;
        }
        return true;
    case ui::VK_RIGHT:
        if (!editable.empty()) {
            if (index >= 0 && index < last) {
                column = editable[index + 1];
            } else if (index < 0) {
                column = editable[0];
            } else {
                column = editable[0];
                row = row + 1 >= rows ? 0 : row + 1;
            }
        } else if (column + 1 < columns) {
            ++column;
        } else {
            column = 0;
            row = row + 1 >= rows ? 0 : row + 1;
        }
        return true;
    default:
        return false;
    }
}

bool CEditListCtrl::OnKeyDown(int vk) {
    if (!m_list || m_currentRow < 0 || m_currentColumn < 0)
        return false;
    int row = m_currentRow, column = m_currentColumn;
    if (NextCell(vk, m_list->topLevelItemCount(), m_list->columnCount(), m_editableColumns, row, column)) {
        EditSubItem(row, column);
        return true;
    }
    const bool typed = (vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A) || (vk >= 0x61 && vk <= 0x7A);
    if (!typed)
        return false;
    EditSubItem(m_currentRow, m_currentColumn);
    if (m_editor) {
        // The typed key replaces the old text: code 0x41 is also the character "A". The cursor
        // goes behind it so that typing goes on from there.
        m_editor->setText(QString(QChar(static_cast<char16_t>(vk))));
        m_editor->setCursorPosition(1);
    }
    return true;
}

bool CEditListCtrl::eventFilter(QObject* watched, QEvent* event) {
    // A list being destroyed is no longer a QTreeWidget, yet its destructor still sends focus-out
    // events to it and its viewport: leave those alone.
    if (qobject_cast<QTreeWidget*>(m_listObject.data()) == nullptr)
        return false;
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            OnLButtonDown(mouse->position().toPoint());
        return false; // the list still selects the row
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // True stops the event here, so the list does not also move its own current item for the
        // same key.
        return OnKeyDown(ui::UiDialog::VkFromQtKey(key->key()));
    }
    if (watched == m_list && event->type() == QEvent::FocusOut) {
        // Focus going to the grid's own editor keeps the cell: the edit goes on there.
        QWidget* next = QApplication::focusWidget();
        // A null focus widget, as when the whole application loses the focus, keeps the cell too,
        // so work can go on there afterwards.
        if (next == nullptr || (m_editor && next == m_editor.data()) || IsCursorInside())
            return false;
        ForgetCell();
        m_list->viewport()->update();
        return false;
    }
    return false;
}
