/*
 * Puts page rows into a two-column tree, reads them back after editing, and joins them into the
 * answer text. InitResultList must run first, since it creates the columns the others fill and
 * read. The tree is the only store of the rows, so each join reads what it shows at that moment.
 */
#include "review/ResultList.h"

#include "app/CEditListCtrl.h"
#include "review/ReviewPrompts.h"

#include <QTreeWidget>

void InitResultList(CEditListCtrl& list) {
    QTreeWidget* w = list.Widget();
    if (w == nullptr)
        return;
    w->setColumnCount(2);
    w->setHeaderLabels({QStringLiteral("识别区域"), QStringLiteral("识别结果")});
    w->setColumnWidth(0, 80);
    w->setColumnWidth(1, 154);
    w->setRootIsDecorated(false);
    w->setAllColumnsShowFocus(true); // full-row selection
    w->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only the answers can be edited; the group text must survive as shown, because the join
    // converts it back to a code.
    list.m_editableColumns = {1};
}

void SetResultRows(CEditListCtrl& list, const std::vector<PageRow>& rows) {
    QTreeWidget* w = list.Widget();
    if (w == nullptr)
        return;
    w->clear();
    // clear() deletes the items, so a remembered cell would point at a row that is gone.
    list.m_currentRow = list.m_currentColumn = -1;
    list.m_cellSelected = 0;
    for (const PageRow& row : rows) {
        // Constructing the item with the tree as parent appends it and gives the tree ownership.
        auto* item = new QTreeWidgetItem(w);
        item->setText(0, QString::fromStdString(row.group));
        item->setText(1, QString::fromStdString(row.answers));
    }
}

std::vector<PageRow> GetResultRows(const CEditListCtrl& list) {
    std::vector<PageRow> rows;
    if (QTreeWidget* w = list.Widget()) {
        for (int r = 0; r < w->topLevelItemCount(); ++r)
            rows.push_back({list.GetItemText(r, 0), list.GetItemText(r, 1)});
    }
    return rows;
}

bool JoinResultRows(CEditListCtrl& list, std::string& text) {
    PageRowsJoin join = JoinPageRows(GetResultRows(list));
    if (!join.Refused()) {
        text = join.text;
        return true;
    }
    ShowMessage(join.message);
    if (QTreeWidget* w = list.Widget())
        w->setFocus();
    // The first call selects the cell, the second opens its editor.
    list.EditSubItem(join.refusedRow, 1);
    if (list.Editor() == nullptr || !list.m_editing)
        list.EditSubItem(join.refusedRow, 1);
    return false;
}
