// The examinee list's commands.
#include "scan_room/CScanView.h"

// Not built yet.
void CScanView::OnSetAbsent() {}
void CScanView::OnSetNotAbsent() {}
void CScanView::OnInitSelected() {}
void CScanView::OnInitAll() {}
void CScanView::OnBlankPaper() {}
void CScanView::OnRecognizeAsSelected() {}
void CScanView::OnExamineeListClick(int) {}
void CScanView::OnExamineeListKeyDown(int) {}
void CScanView::OnExamineeListDblClk(int) {}
void CScanView::OnErrorListDblClk() {}
void CScanView::OnUnrecognisedListDblClk() {}
