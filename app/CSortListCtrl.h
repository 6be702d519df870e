// The report list of every screen: columns from one headings text, rows of one text per
// column, per-cell colours, and sorting by a click on a heading. The control keeps a copy
// of every cell text and colour in a record of its own for each row; every row gets one, also
// a row added through the shared InsertItem, and the text setters keep its copies.
//
// Sorting compares whole numbers, dates "dd/mm/yyyy" (year, then the second field, then the
// first), texts of numbered parts for a column with a separator descriptor, else texts. The
// kind is decided once per sort for the whole column, so the order is consistent.
#pragma once

#include "app/CSortHeaderCtrl.h"
#include "platform/ui/UiIds.h"
#include "platform/ui/UiListCtrl.h"
#include "platform/win32/WinTypes.h"

#include <string>
#include <utility>
#include <vector>

class CSortListCtrl : public ui::UiListCtrl {
public:
    CSortListCtrl();
    ~CSortListCtrl() override;

    bool Attach(QTreeWidget* list) override;

    int SetHeadings(const std::string& headings);
    // A click selects and focuses the whole row, as in the scanning screens' lists.
    void SelectWholeRows();
    template <class... Texts> int AddItem(const Texts&... texts) {
        return InsertRow(-1, {std::string(texts)...});
    }
    template <class... Texts> int InsertItemAt(int row, const Texts&... texts) {
        return InsertRow(row, {std::string(texts)...});
    }
    // Appends (row -1) or inserts one row; -1 when the number of texts is not the column count.
    int InsertRow(int row, const std::vector<std::string>& texts);
    int SetItemText(int row, int column, const std::string& text) override;
    // Colours are 0x00BBGGRR; ui::kDefaultColor (-1) restores the default.
    void SetItemColor(int row, int column, ui::UiColor text, ui::UiColor back);
    int SetRowColor(int row, ui::UiColor text, ui::UiColor back);
    void AddColumnFormat(int column, const std::string& separator, int number);
    bool SortColumn(int column, bool ascending);
    void OnColumnClick(int column);
    bool GetCellRect(int row, int column, RECT& rect) const;
    void RedrawCell(int row, int column);

    // Colours used for a cell: its own, the defaults, or the selection colours on a selected row.
    ui::UiColor CellTextColor(int row, int column) const;
    // The colour a cell's text is drawn in: text itself where it stands out on back well enough
    // to read (a contrast ratio of 4.5), else black or white, whichever stands out more.
    static ui::UiColor ReadableTextColor(ui::UiColor text, ui::UiColor back);
    ui::UiColor CellBackColor(int row, int column) const;

    enum class CompareKind { Number, Date, Separated, Text };
    static CompareKind DecideKind(const std::vector<std::string>& texts, bool hasSeparator);
    static int CompareTexts(CompareKind kind, const std::string& t1, const std::string& t2,
                            const std::string& separator);
    static std::string SeparatorKey(const std::string& text, const std::string& separator);
    static std::vector<std::pair<std::string, int>> ParseHeadings(const std::string& headings);

    std::vector<std::string> m_columnFormats;
    CSortHeaderCtrl m_header;
    int m_columnCount = 0;
    int m_sortColumn = -1;
    int m_ascending = 1;
    ui::UiColor m_textColor;
    ui::UiColor m_backColor;
    ui::UiColor m_selBackColor;
    ui::UiColor m_selTextColor;

protected:
    QTreeWidgetItem* NewRow() const override;

private:
    class Row;
    class Delegate;
    Row* RowAt(int row) const;
};
