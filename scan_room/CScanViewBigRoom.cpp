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

void CScanView::ResetLoadedRoom() {
    RefreshErrorList();
    RefreshUnrecognisedList();
    m_roomCounter = 1000;
    m_runCounter = 1000;
    SetStatusText("");
}

void CScanView::LoadListedRows(const std::vector<KS>& examinees, bool bigRoom) {
    for (const KS& ks : examinees) {
        const bool scanned = BigRoomRules::IsScannedRecord(ks);
        const int row = AddExamineeRow(ks, scanned);
        // An examinee not scanned yet has no stored string: the save sends an empty one.
        if (bigRoom && !scanned)
            SetRecognitionString(row >= 0 ? m_examineeList.GetItemText(row, kColStorageNo) : ks.ksh2, "");
    }
}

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
    m_recognition.clear();
    const std::string kmh = ScanSetupRules::SubjectCode(m_subjectText);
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

void CScanView::FetchNextUncheckedRoom() {
    if (!m_user.CanCheck()) {
        Message("您好没有权限执行本功能");
        return;
    }
    if (!UpdateData(true))
        return;
    if (QTreeWidget* list = m_examineeList.Widget())
        list->setFocus();
    if (m_examineeList.GetItemCount() > 0) {
        if (Ask("当前还有考生在检查，\n确实要再获取下一未检查试室吗？") != ui::IDYES)
            return;
        m_examineeList.DeleteAllItems();
    }

    const std::string kmh = ScanSetupRules::SubjectCode(m_subjectText);
    std::string error;
    int room = 0;
    const int result = WSClient::GetCheckRoom(error, m_user.userid, m_user.km.testh, kmh, room);
    const auto step = BigRoomRules::NextCheckRoomStep(result, room);
    if (step != BigRoomRules::CheckRoomStep::Load) {
        m_roomText.clear();
        // A server that did not answer is not a server without rooms: say what failed.
        Message(step == BigRoomRules::CheckRoomStep::Failed ? error : WSClient::kNoCheckRoom);
        UpdateData(false);
        ResetLoadedRoom();
        return;
    }

    m_twoSided = CParam::SCANTYPE.get();
    SetStatusText("");
    m_scanLogs.clear();
    m_recognition.clear();
    m_examinees.clear();
    m_roomText = CUtils::IntToStr(room);
    UpdateData(false);

    std::vector<KS> examinees;
    if (BigRoomRules::FetchRoomList(error, BigRoomRules::kScanned, m_user.km.testh, kmh, GetRoomNoText(),
                                    examinees, m_recognition) != 1) {
        Message(error);
        return;
    }
    LoadListedRows(examinees, false);
    if (m_examineeList.GetItemCount() > 0) {
        m_examineeList.SelectRow(0);
        m_examineeList.EnsureVisible(0);
        ShowExamineePage(0);
    }
    ResetLoadedRoom();
}

void CScanView::SaveAsChecked() {
    if (!m_user.CanCheck()) {
        Message("您好没有权限执行本功能");
        return;
    }
    if (!UpdateData(true))
        return;
    if (m_examineeList.GetItemCount() == 0) {
        Message("当前没有数据需要保存为已检查");
        return;
    }
    std::string error;
    const int result = WSClient::SaveCheckRoom(
        error, m_user.km.testh, ScanSetupRules::SubjectCode(m_subjectText), CUtils::ToInt(GetRoomNoText()));
    if (result != 1) {
        Message("保存失败\n" + error);
        return;
    }
    m_roomText = "0";
    m_examineeList.DeleteAllItems();
    SetStatusText("");
    m_scanLogs.clear();
    m_recognition.clear();
    m_examinees.clear();
    UpdateData(false);
    if (Ask("保存成功\n要继续获取一下个未检查试室吗?") == ui::IDYES)
        FetchNextUncheckedRoom();
}
