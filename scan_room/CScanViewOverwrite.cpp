// A page that the examinee already has.
#include "scan_room/CScanView.h"

// Not built yet: until the overwrite confirmation is, such a page is refused as already scanned.
int CScanView::AcceptOverwrite(OMR& record, int row, int) {
    throw "考号 " + record.ksh + "  座位 " + record.zwh + "  姓名 " +
        m_examineeList.GetItemText(row, kColName) + "  页码 " + record.page + " 已扫描";
}
