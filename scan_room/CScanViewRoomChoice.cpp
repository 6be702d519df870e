// Roll-call cards and room choice.
#include "scan_room/CScanView.h"

// Not built yet.
void CScanView::OnRollCallOrChooseRoom() {}
int CScanView::ProcessRollCallCard(OMR&, int) {
    return 1;
}
