// Spreadsheet exports and log-folder extraction.
#include "scan_room/CScanView.h"

// Not built yet.
void CScanView::OnExportAll() {}
void CScanView::OnExportScanned() {}
void CScanView::OnExportStatistics() {}
void CScanView::OnExtractOverImages() {}
void CScanView::OnExtractLogImages() {}
