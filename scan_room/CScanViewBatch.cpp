// Batch recognition hooks and stashed rooms.
#include "scan_room/CScanView.h"

// Not built yet.
void CScanView::OnBatchRecognize() {}
void CScanView::LoadRoomForWalk(int) {}
int CScanView::StashRoomForWalk(std::string&) {
    return -1;
}
void CScanView::ClearRoom() {}
void CScanView::ResetAfterSave() {}
void CScanView::OnImportStash() {}
void CScanView::OnRandomStashedRoom() {}
