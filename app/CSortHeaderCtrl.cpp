/*
 * Records the sort state even with no header attached; with one, it also moves Qt's sort
 * indicator.
 */
#include "app/CSortHeaderCtrl.h"

#include <QHeaderView>

void CSortHeaderCtrl::SetSortArrow(int column, bool ascending) {
    m_sortColumn = column;
    m_ascending = ascending ? 1 : 0;
    if (m_header == nullptr)
        return;
    m_header->setSortIndicatorShown(true);
    m_header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_header->viewport()->update();
}
