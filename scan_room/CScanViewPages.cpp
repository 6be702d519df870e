// Page processing and recognition.
#include "scan_room/CScanView.h"

// Not built yet.
int CScanView::ProcessPage(int, int, int, int mode, const std::string&) {
    return mode;
}
OMR CScanView::RecognizePage(const std::string&) {
    return {};
}
OMR CScanView::RecognizeShownPage() {
    return {};
}
std::string CScanView::ReadBarcode(TImageArea*) {
    return {};
}
void CScanView::RemoveBorders() {}
// With 0 here, CheckUnscannedRows skips its question about examinees without answer codes, and
// IsRoomComplete hands false to the completeness rule as its second argument.
int CScanView::PageHasFields(const std::string&) const {
    return 0;
}
int CScanView::AcceptPage(OMR&, int) {
    return -1;
}
