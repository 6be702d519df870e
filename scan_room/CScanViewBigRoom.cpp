// Big-room lists and room checking.
#include "scan_room/CScanView.h"

// Not built yet.
void CScanView::OnBigRoomRemove() {}
void CScanView::OnBigRoomListAll() {}
void CScanView::OnBigRoomListUnscanned() {}
void CScanView::OnBigRoomListAbsent() {}
void CScanView::OnBigRoomListScanned() {}
void CScanView::ListBigRoom(const std::string&) {}
void CScanView::OnFetchNextUnchecked() {}
void CScanView::OnSaveAsChecked() {}
void CScanView::FetchNextUncheckedRoom() {}
void CScanView::SaveAsChecked() {}
