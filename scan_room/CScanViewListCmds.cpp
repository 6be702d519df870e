// The examinee list's commands of the room alone: the next run taken as one examinee and a click
// on a row. The commands the site screen shares are the screen base's.
#include "scan_room/CScanView.h"

void CScanView::OnRecognizeAsSelected() {
    const int row = SelectedExamineeRow();
    if (row < 0)
        return;
    m_modeValue = m_examineeList.GetItemText(row, kColExamineeNo);
    m_matchMode = kGivenNumber;
    GetDlgItem(1317).EnableWindow(true);
    UpdateData(false);
    OnScan();
    m_matchMode = kRecognise;
    GetDlgItem(1317).EnableWindow(false);
    UpdateData(false);
}

void CScanView::OnExamineeListClick(int row) {
    if (row >= 0)
        ShowExamineePage(row);
}
