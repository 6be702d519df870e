/*
 * Lists the rooms the server returns for the user's exam and subject, and hands the accepted one
 * back through the result fields. The fetched records are not kept: choosing and unlocking learn a
 * room's condition by comparing list cells with the state texts that LoadRooms wrote. OK and a
 * double-click share one path, which ends the dialog only after the room rules accept the row.
 */
#include "scan_room/CSelectSSDLG.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "data/WSClient.h"

#include <fmt/format.h>

CSelectSSDLG::CSelectSSDLG(QWidget* parent) : CRoomListDlg(IDD, 1051, parent) {
    OnButton(1280, [this] { OnUnlock(); });
    OnNotify(1239, ui::UiNotify::DblClk, [this](const ui::UiNotifyInfo&) { OnOK(); });
}

bool CSelectSSDLG::OnInitDialog() {
    CRoomListDlg::OnInitDialog();
    InitList("学校,140;试室号,100;考生数,70;扫描状态,80;批扫状态,130;识别锁定,80;试室名称,160;试室位置,160");
    LoadRooms();
    return true;
}

void CSelectSSDLG::LoadRooms() {
    std::string error;
    std::vector<SS> rooms;
    if (WSClient::GetUserRooms(error, m_user.userid, m_user.km.testh, m_user.km.kmh, rooms, "all") != 1) {
        ShowMessage(error);
        return;
    }
    // The order must match the columns of InitList, because OnOK and OnUnlock read them by number:
    // 0 school, 2 examinees, 3 scan, 4 batch, 5 lock.
    for (const SS& s : rooms)
        m_list.AddItem(s.xxmc, fmt::format("{}", s.ssh), fmt::format("{}", s.sjnum0),
                       RoomScanStateText(s.isscaned), RoomBatchStateText(s.status), RoomLockText(s.lockflag),
                       s.ssmc, s.sswz);
}

void CSelectSSDLG::OnOK() {
    const int row = FindChosenRoom();
    if (row < 0)
        return;
    const bool scanned = m_list.GetItemText(row, 3) == RoomScanStateText(1);
    m_nBatchScanned = m_list.GetItemText(row, 4) == RoomBatchStateText(1) ? 1 : 0;
    m_nLocked = m_list.GetItemText(row, 5) == RoomLockText(1) ? 1 : 0;
    // m_nBatchScanned and m_nLocked are already set when a choice is refused, so they count only
    // once m_nResult is 1.
    if (!Accept(CheckRoomChoice(m_user.lb, scanned, m_nLocked == 1, CParam::UseBigRoom.get() != 0)))
        return;
    m_nExaminees = CUtils::ToInt(m_list.GetItemText(row, 2));
    m_strSchool = m_list.GetItemText(row, 0);
    m_nResult = 1;
    EndDialog(ui::IDOK);
}

void CSelectSSDLG::OnUnlock() {
    if (!m_user.CanUnlockRoom()) {
        ShowMessage("你没有权限解锁试室");
        return;
    }
    const int row = m_list.GetFirstSelectedRow();
    if (row < 0)
        return;
    if (m_list.GetItemText(row, 5) == RoomLockText(0)) {
        ShowMessage("该试室未被锁定,不用解锁");
        return;
    }
    ChangeRoomState(row, WSClient::BatchUnlockRoom, "解锁成功", 5, RoomLockText(0));
}
