/*
 * Presents the top-level items of a QTreeWidget as a flat table of rows and columns. Attach has to
 * succeed first; from then on Usable and Item guard the access, so a wrong thread, a destroyed
 * widget or a row out of range ends in a neutral result. Texts, row data and selection live in the
 * widget itself, not here. New rows pass through the virtual NewRow and SetItemText, where a
 * derived list can step in.
 */
#include "platform/ui/UiListCtrl.h"

#include "platform/ui/UiApp.h"
#include "platform/ui/UiDialog.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace ui {

// A control of another kind fails the cast, and Attach then refuses the null pointer.
bool UiListCtrl::SubclassDlgItem(int id, UiDialog& parent) {
    return Attach(qobject_cast<QTreeWidget*>(parent.GetDlgItem(id).Widget()));
}

// A refused call leaves an earlier attachment in place.
bool UiListCtrl::Attach(QTreeWidget* list) {
    if (list == nullptr || !UiApp::CheckUiThread("UiListCtrl::Attach"))
        return false;
    m_list = list;
    return true;
}

// m_list is a QPointer and turns null when the widget is destroyed, so later calls stop here.
bool UiListCtrl::Usable(const char* what) const {
    return UiApp::CheckUiThread(what) && m_list;
}

QTreeWidgetItem* UiListCtrl::Item(int row, const char* what) const {
    if (!Usable(what) || row < 0 || row >= m_list->topLevelItemCount())
        return nullptr;
    return m_list->topLevelItem(row);
}

int UiListCtrl::AddColumn(const std::string& title, int width) {
    if (!Usable("UiListCtrl::AddColumn"))
        return -1;
    // The present count is the index of the new column: with two columns it is 2, and the count
    // becomes 3.
    const int column = m_list->header()->count();
    m_list->setColumnCount(column + 1);
    m_list->headerItem()->setText(column, QString::fromStdString(title));
    m_list->headerItem()->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    m_list->setColumnWidth(column, width);
    return column;
}

int UiListCtrl::GetColumnCount() const {
    return Usable("UiListCtrl::GetColumnCount") ? m_list->header()->count() : 0;
}

int UiListCtrl::GetItemCount() const {
    return Usable("UiListCtrl::GetItemCount") ? m_list->topLevelItemCount() : 0;
}

QTreeWidgetItem* UiListCtrl::NewRow() const {
    return new QTreeWidgetItem();
}

int UiListCtrl::InsertItem(int row, const std::string& text) {
    if (!Usable("UiListCtrl::InsertItem"))
        return -1;
    const int count = m_list->topLevelItemCount();
    // In a list of 5 rows, both -1 and 9 become 5, the place after the last.
    const int at = row < 0 || row > count ? count : row;
    m_list->insertTopLevelItem(at, NewRow());
    // The row has to be in the list by now, because SetItemText looks its item up by number.
    SetItemText(at, 0, text);
    return at;
}

void UiListCtrl::SetGridLines(bool on) {
    // Kept even while no list is attached.
    m_gridLines = on;
    if (m_list)
        m_list->viewport()->update();
}

int UiListCtrl::SetItemText(int row, int column, const std::string& text) {
    QTreeWidgetItem* item = Item(row, "UiListCtrl::SetItemText");
    if (item == nullptr || column < 0 || column >= m_list->header()->count())
        return 0;
    const QString shown = QString::fromStdString(text);
    item->setText(column, shown);
    // A cell cut off by its column still shows its whole text under the mouse.
    item->setToolTip(column, shown);
    return 1;
}

std::string UiListCtrl::GetItemText(int row, int column) const {
    QTreeWidgetItem* item = Item(row, "UiListCtrl::GetItemText");
    if (item == nullptr || column < 0 || column >= m_list->header()->count())
        return {};
    return item->text(column).toStdString();
}

// Rows that go are not deselected in the screen's eyes: no selection notification.
bool UiListCtrl::DeleteItem(int row) {
    QTreeWidgetItem* item = Item(row, "UiListCtrl::DeleteItem");
    if (item == nullptr)
        return false;
    const QSignalBlocker quiet(m_list->selectionModel());
    // The destructor of an item takes it out of its tree; the rows below move up by one.
    delete item;
    m_list->viewport()->update();
    return true;
}

bool UiListCtrl::DeleteAllItems() {
    if (!Usable("UiListCtrl::DeleteAllItems"))
        return false;
    const QSignalBlocker quiet(m_list->selectionModel());
    m_list->clear();
    // The view hears nothing from the silenced selection model, so the repaint is asked for here.
    m_list->viewport()->update();
    return true;
}

bool UiListCtrl::SetItemData(int row, std::intptr_t data) {
    QTreeWidgetItem* item = Item(row, "UiListCtrl::SetItemData");
    if (item == nullptr)
        return false;
    // The value is stored in the item, so it stays with the row when rows above come or go.
    item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(data));
    return true;
}

std::intptr_t UiListCtrl::GetItemData(int row) const {
    QTreeWidgetItem* item = Item(row, "UiListCtrl::GetItemData");
    return item ? static_cast<std::intptr_t>(item->data(0, Qt::UserRole).toLongLong()) : 0;
}

std::vector<int> UiListCtrl::GetSelectedRows() const {
    std::vector<int> rows;
    if (!Usable("UiListCtrl::GetSelectedRows"))
        return rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (m_list->topLevelItem(i)->isSelected())
            rows.push_back(i);
    }
    return rows;
}

int UiListCtrl::GetFirstSelectedRow() const {
    const auto rows = GetSelectedRows();
    return rows.empty() ? -1 : rows.front();
}

void UiListCtrl::SelectRow(int row, bool select) {
    QTreeWidgetItem* item = Item(row, "UiListCtrl::SelectRow");
    if (item == nullptr)
        return;
    // The list itself keeps one selected row only against a person's clicks.
    if (select && m_list->selectionMode() == QAbstractItemView::SingleSelection)
        m_list->clearSelection();
    item->setSelected(select);
    // NoUpdate leaves the selection alone; without it, making the row current could deselect the
    // others in a list with extended selection.
    if (select)
        m_list->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
}

int UiListCtrl::GetCurrentRow() const {
    return Usable("UiListCtrl::GetCurrentRow") ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
}

void UiListCtrl::EnsureVisible(int row) {
    if (QTreeWidgetItem* item = Item(row, "UiListCtrl::EnsureVisible"))
        m_list->scrollToItem(item);
}

} // namespace ui
