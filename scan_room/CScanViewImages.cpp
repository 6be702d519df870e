// The room's one folder set of the image lists: the room's "scan", "error" and "backup" folders
// once a room is loaded (its "error" folder also before, for pages filed under room 0). While a
// room is loaded its error list also shows room 0's pages, which are filed into the room.
#include "scan_room/CScanView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "scan_room/COmrProgressDlg.h"

#include <cstdlib>

std::string CScanView::SetFolder(PageFolder kind, int) {
    return LoadedFolder(kind);
}

std::string CScanView::SetRoot(int) const {
    return CParam::GetRoomDir(m_user.km.testh, m_user.km.kmh, CUtils::ToInt(GetRoomNoText()));
}

std::string CScanView::UnplacedErrorFolder() const {
    return CParam::GetRoomErrorDir(m_user.km.testh, m_user.km.kmh, 0);
}

bool CScanView::ListsUnplacedPages() const {
    // Without a room the room's own set is room 0 already.
    return std::atoi(GetRoomNoText().c_str()) != 0;
}

bool CScanView::PlaceUnplacedPage(const std::string& name, int& set, std::string& placedName) {
    set = 0;
    placedName = name;
    return true;
}

bool CScanView::PlaceChosenOrTell() {
    UpdateData(true);
    if (std::atoi(m_roomText.c_str()) != 0)
        return true;
    Message("试室不存在,请先选择试室");
    return false;
}

void CScanView::RunRecognitionDialog(int allRows) {
    COmrProgressDlg dlg;
    dlg.m_user = m_user;
    dlg.SetRoomViewOwner(this, allRows);
    dlg.DoModal();
}

bool CScanView::ExtractionTarget(int& set, int& first, int& second) {
    set = 0;
    first = 9000;
    second = 0;
    return true;
}

void CScanView::RowsCleared() {
    // A big room, the demonstration and the data centre keep their room number.
    if (CParam::UseBigRoom.get() == 0 && CParam::IsDc.get() == 0 && CParam::IsDemo.get() == 0)
        m_roomText.clear();
}
