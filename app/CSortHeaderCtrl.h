// The header of a sortable list: remembers the sorted column and shows its arrow.
#pragma once

class QHeaderView;

class CSortHeaderCtrl {
public:
    void Attach(QHeaderView* header) { m_header = header; }
    void SetSortArrow(int column, bool ascending);
    int m_sortColumn = -1;
    int m_ascending = 1;

private:
    QHeaderView* m_header = nullptr;
};
