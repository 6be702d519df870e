// A report list addressed by rows and columns, as the screens fill and read their lists: the
// part that the sortable list and the editable grid of app/ share. Rows are numbered from 0 in
// the order shown. An operation on a row or column outside the list does nothing and returns
// 0, -1 or an empty text; each checks that it runs on the UI thread.
#pragma once

#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace ui {

class UiDialog;

class UiListCtrl {
public:
    UiListCtrl() = default;
    virtual ~UiListCtrl() = default;
    UiListCtrl(const UiListCtrl&) = delete;
    UiListCtrl& operator=(const UiListCtrl&) = delete;

    // Attaches to the report-list control id of a dialog or form.
    bool SubclassDlgItem(int id, UiDialog& parent);
    virtual bool Attach(QTreeWidget* list);
    QTreeWidget* Widget() const { return m_list.data(); }

    // Appends a left-aligned column of that width in pixels; its index, or -1.
    int AddColumn(const std::string& title, int width);
    int GetColumnCount() const;

    int GetItemCount() const;
    // A new row at row (-1 or past the end: appended) with text in column 0; its index, or -1.
    int InsertItem(int row, const std::string& text);
    // 1 when the cell took the text, else 0.
    virtual int SetItemText(int row, int column, const std::string& text);
    std::string GetItemText(int row, int column) const;
    bool DeleteItem(int row);
    bool DeleteAllItems();
    // A value the screen keeps with a row; 0 until set.
    bool SetItemData(int row, std::intptr_t data);
    std::intptr_t GetItemData(int row) const;

    // Selected rows in list order; the first of them, -1 when none.
    std::vector<int> GetSelectedRows() const;
    int GetFirstSelectedRow() const;
    // Selects (and makes current) or deselects a row; a single-selection list keeps one.
    void SelectRow(int row, bool select = true);
    int GetCurrentRow() const;
    void EnsureVisible(int row);
    // Lines between the cells; a list that draws its own cells draws them where this is set.
    void SetGridLines(bool on);
    bool HasGridLines() const { return m_gridLines; }

protected:
    // The item of a new row: a derived list gives its own row record.
    virtual QTreeWidgetItem* NewRow() const;
    // The row's item, or nullptr when the row is outside the list or off the UI thread.
    QTreeWidgetItem* Item(int row, const char* what) const;
    bool Usable(const char* what) const;

    QPointer<QTreeWidget> m_list;
    bool m_gridLines = false;
};

} // namespace ui
