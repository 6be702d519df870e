// The texts of a list control's rows and columns, and choosing one row as the operator does, for
// the screen tests that read and act on the screens' lists.
#pragma once

#include "app/CSortListCtrl.h"

#include <string>
#include <vector>

// The texts of one column of a list, row by row.
inline std::vector<std::string> Column(CSortListCtrl& list, int column) {
    std::vector<std::string> texts;
    for (int r = 0; r < list.GetItemCount(); ++r)
        texts.push_back(list.GetItemText(r, column));
    return texts;
}

// The texts of one row of a list, column by column.
inline std::vector<std::string> Row(CSortListCtrl& list, int row) {
    std::vector<std::string> texts;
    for (int c = 0; c < list.GetColumnCount(); ++c)
        texts.push_back(list.GetItemText(row, c));
    return texts;
}

// Makes row the only selected row, scrolled into sight.
inline void Select(CSortListCtrl& list, int row) {
    for (int r : list.GetSelectedRows())
        list.SelectRow(r, false);
    list.SelectRow(row);
    list.EnsureVisible(row);
}
