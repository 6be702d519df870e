// Big-room lists and room checking: loading a room's examinees from the server without a roll-call
// card, either a chosen part of a big room or the next room the server hands out for checking.
#include "scan_room/CScanView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "data/WSClient.h"
#include "platform/ui/UiIds.h"
#include "scan_room/BigRoomRules.h"
#include "scan_room/CSelectSSDLG.h"
#include "scan_room/ScanSetupRules.h"

#include <QTreeWidget>

// Fills the examinee list with a chosen part of a big room, and passes the two room-checking
// commands on to the shared code. Each of the four list commands only picks a mode; ListBigRoom
// does the checks, lets the user choose a room and fetches the rows. Rows, room text, scan logs
// and recognition strings are replaced together there. Removing an examinee deletes the row from
// the list and sends nothing to the server.
void CScanView::OnBigRoomRemove() {
    if (CParam::UseBigRoom.get() != 1) {
        Message("只有大试室扫描情况下才允许移除考生!");
        return;
    }
    const int row = SelectedExamineeRow();
    if (row < 0)
        return;
    if (Ask("确实要从表格移除考生:" + m_examineeList.GetItemText(row, kColExamineeNo) + " 吗?") != ui::IDYES)
        return;
    m_examineeList.DeleteItem(row);
}

void CScanView::OnBigRoomListAll() {
    ListBigRoom(BigRoomRules::kAll);
}

void CScanView::OnBigRoomListUnscanned() {
    ListBigRoom(BigRoomRules::kNotScanned);
}

void CScanView::OnBigRoomListAbsent() {
    ListBigRoom(BigRoomRules::kAbsent);
}

void CScanView::OnBigRoomListScanned() {
    ListBigRoom(BigRoomRules::kScanned);
}

// Mode, role, confirmation and input are checked before the list is emptied, so a refusal there
// keeps the current rows. After that point they are gone, even when the room choice is cancelled.
void CScanView::ListBigRoom(const std::string& mode) {
    if (CParam::UseBigRoom.get() != 1) {
        Message("必须是大试室扫描才允许执行本功能");
        return;
    }
    m_twoSided = CParam::SCANTYPE.get();
    if (m_user.lb == 5)
        return;
    if (m_examineeList.GetItemCount() > 0 && Ask("试室资料还没保存,确实要请掉当前试室数据吗？?") != ui::IDYES)
        return;
    if (!UpdateData(true)) {
        Message("数据非法");
        return;
    }
    if (m_subjectText.empty()) {
        Message("科目号不能为空!");
        return;
    }
    if (!m_examineeList.DeleteAllItems()) {
        Message("清空考生数据失败!");
        return;
    }
    SetStatusText("");

    CSelectSSDLG dialog(Widget());
    dialog.m_user = m_user;
    dialog.DoModal();
    if (dialog.m_nResult != 1) {
        m_roomText.clear();
        UpdateData(false);
        ResetLoadedRoom();
        return;
    }
    m_scanLogs.clear();
    // Cleared ahead of the fetch because FetchRoomList is handed this map directly, and strings of
    // the previous room must not mix with the new ones.
    m_recognition.clear();
    const std::string kmh = ScanSetupRules::SubjectCode(m_subjectText);
    // Set before UpdateData(false) writes the fields to the controls, and before the fetch, which
    // reads it through GetRoomNoText.
    m_roomText = CUtils::IntToStr(dialog.m_nRoom);
    UpdateData(false);
    if (CParam::usehttp.get() == 0) {
        Message("不支持直连数据库的方式");
        return;
    }

    std::string error;
    std::vector<KS> examinees;
    if (BigRoomRules::FetchRoomList(error, mode, m_user.km.testh, kmh, GetRoomNoText(), examinees,
                                    m_recognition) != 1) {
        Message(error);
        return;
    }
    LoadListedRows(examinees, true);
    if (m_examineeList.GetItemCount() > 0)
        ResetLoadedRoom();
    else
        Message("识室号输入错误,没有对应的考生资料!\n试室号为:" + GetRoomNoText());
}

void CScanView::OnFetchNextUnchecked() {
    FetchNextUncheckedRoom();
}

void CScanView::OnSaveAsChecked() {
    SaveAsChecked();
}
