// The unrecognised and error lists, backup and extraction.
#include "scan_room/CScanView.h"

// Not built yet.
void CScanView::RefreshErrorList() {}
void CScanView::RefreshUnrecognisedList() {}
void CScanView::OnDeleteSelectedErrors() {}
void CScanView::OnDeleteAllErrors() {}
void CScanView::OnRecognizeSelected() {}
void CScanView::OnRecognizeAll() {}
void CScanView::OnBackupImages() {}
void CScanView::OnClearBackup() {}
void CScanView::OnRestoreFromBackup() {}
void CScanView::RestoreFromBackup(int) {}
void CScanView::OnExtractExamineeImages() {}
void CScanView::OnDeleteSelectedImages() {}
void CScanView::OnDeleteAllImages() {}
bool CScanView::MoveToBackup(const std::string&) {
    return false;
}
void CScanView::OnClearScanData() {}
