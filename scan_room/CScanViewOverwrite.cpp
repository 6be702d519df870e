// A page that the examinee already has.
#include "scan_room/CScanView.h"

// Not built yet.
int CScanView::AcceptOverwrite(OMR&, int, int) {
    return -3002;
}
