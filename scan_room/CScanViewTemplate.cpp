// The subject's template and crop definitions.
#include "scan_room/CScanView.h"

// Not built yet.
void CScanView::LoadTemplate() {}
void CScanView::LoadCropDefinition() {}
