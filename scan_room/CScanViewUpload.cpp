// Re-cropping and image upload.
#include "scan_room/CScanView.h"

// Not built yet.
void CScanView::OnRecropSelected() {}
void CScanView::OnRecropAll() {}
void CScanView::OnMarkUploadSelected() {}
void CScanView::OnMarkUploadAll() {}
void CScanView::OnDirectUpload() {}
