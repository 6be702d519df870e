// The examinee rows.
#include "scan_room/CScanView.h"

// Not built yet.
std::string CScanView::GetRoomNoText() const {
    return m_roomText;
}
void CScanView::ShowExamineePage(int) {}
std::string CScanView::BlankPageImagePath() const {
    return {};
}
void CScanView::AdvanceModeValue() {}
int CScanView::AddExamineeRow(const KS&, bool) { return -1; }
void CScanView::ColourRow(int) {}
