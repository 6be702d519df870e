// Failed pages, error images and the checks of typed values.
#include "scan_room/CScanView.h"

// Not built yet.
int CScanView::SaveErrorImage(const std::string&, int, int, int) {
    return 0;
}
int CScanView::HandleFailedPage(const std::string&, const std::string&) {
    return 0;
}
std::string CScanView::ValidateExaminee(const std::string&, const std::string&) const {
    return {};
}
std::string CScanView::ValidatePageNo(const std::string&) const {
    return {};
}
std::string CScanView::ValidateRoomNo(const std::string&) const {
    return {};
}
void CScanView::OnProcessSelectedErrors() {}
void CScanView::OnProcessAllErrors() {}
