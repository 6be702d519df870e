// The subject's template; the crop definitions are read by the screen base.
#include "scan_room/CScanView.h"

void CScanView::LoadTemplate() {
    LoadScreenTemplate();
}
