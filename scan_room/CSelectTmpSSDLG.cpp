/*
 * Offers the stashed rooms of the user's exam and subject, and either takes one or resets its
 * stash state. LoadRooms writes the states as texts and OnOK reads the scan state back from column
 * 3, so InitList, AddItem and the handlers must agree on the column order. A refused choice leaves
 * the dialog open.
 */
#include "scan_room/CSelectTmpSSDLG.h"

#include "data/WSClient.h"

#include <fmt/format.h>

CSelectTmpSSDLG::CSelectTmpSSDLG(QWidget* parent) : CRoomListDlg(IDD, 1213, parent) {
    OnButton(1334, [this] { OnResetStash(); });
    OnNotify(1239, ui::UiNotify::DblClk, [this](const ui::UiNotifyInfo&) {
        TakeSelectedRoom();
        OnOK();
    });
}

bool CSelectTmpSSDLG::OnInitDialog() {
    CRoomListDlg::OnInitDialog();
    InitList("考场,260;试室号,90;考生数,60;扫描状态,80;暂存状态,80;暂存时间,180");
    LoadRooms();
    return true;
}

void CSelectTmpSSDLG::LoadRooms() {
    std::string error;
    std::vector<SS> rooms;
    if (WSClient::GetTempScanRooms(error, m_user.userid, m_user.km.testh, m_user.km.kmh, rooms) != 1) {
        ShowMessage(error);
        return;
    }
    for (const SS& s : rooms)
        m_list.AddItem(s.xxmc, fmt::format("{}", s.ssh), fmt::format("{}", s.sjnum0),
                       RoomScanStateText(s.isscaned), RoomStashStateText(s.tmpStatus), s.scantime);
}

void CSelectTmpSSDLG::OnOK() {
    const int row = FindChosenRoom();
    // The row test comes first: with no row, neither the cell read nor Accept runs.
    if (row < 0 ||
        !Accept(CheckStashedRoomChoice(m_user.lb, m_list.GetItemText(row, 3) == RoomScanStateText(1))))
        return;
    m_nResult = 1;
    EndDialog(ui::IDOK);
}

void CSelectTmpSSDLG::OnResetStash() {
    const int row = m_list.GetFirstSelectedRow();
    if (row < 0) {
        ShowMessage("请选择要重置暂存状态的试室");
        return;
    }
    ChangeRoomState(row, WSClient::ResetTempScanRoom, "重置暂存状态成功", 4, RoomStashStateText(0));
}
