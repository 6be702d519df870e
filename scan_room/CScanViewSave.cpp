// Saving and stashing the room.
#include "scan_room/CScanView.h"

// Not built yet.
void CScanView::OnSave() {}
int CScanView::CheckUnscannedRows() {
    return -1;
}
int CScanView::SaveResults(std::string&) {
    return -1;
}
void CScanView::OnSaveSelectedAnswers() {}
void CScanView::OnSaveScannedExaminees() {}
int CScanView::IsRoomComplete() {
    return 0;
}
std::string CScanView::GetRecognitionString(const std::string& examineeNo) const {
    auto it = m_recognition.find(examineeNo);
    return it == m_recognition.end() ? std::string() : it->second;
}
void CScanView::OnStash() {}
int CScanView::SaveAndContinue(std::string&) {
    return -1;
}
