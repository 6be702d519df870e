// Scan runs, scanner set-up and page intake.
#include "scan_room/CScanView.h"

// Not built yet.
void CScanView::OnScan() {}
int CScanView::Acquire() {
    return -1;
}
int CScanView::BeforeAcquire() {
    return 0;
}
void CScanView::OnImageReceived(int, HGLOBAL, const TW_IMAGEINFO&) {}
void CScanView::OnScanAnswerKey() {}
void CScanView::SaveAnswerKeyImage(HGLOBAL) {}
void CScanView::OnSelectScanner() {}
