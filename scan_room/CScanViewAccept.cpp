// Sheet acceptance and the images kept of a sheet.
#include "scan_room/CScanView.h"

// Not built yet.
int CScanView::AcceptSheet(OMR&, int) {
    return -1;
}
std::string CScanView::FindExamineeInList(const std::string&, const std::string&) const {
    return {};
}
void CScanView::SetRecognitionString(const std::string& storageNumber, const std::string& text) {
    m_recognition[storageNumber] = text;
}
int CScanView::SaveCutRegions(const std::string&, const std::string&, const std::string&, int, int,
                              std::string&) {
    return 0;
}
int CScanView::SaveSheetImages(const std::string&, const std::string&, const std::string&, int, int, int, int,
                               std::string&) {
    return 0;
}
