// Batch recognition of rooms handed out by the server (the hooks its walk calls), the reset after
// save-and-continue, and taking up a stashed room again.
#include "scan_room/CScanView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "data/LCClient.h"
#include "data/WSClient.h"
#include "platform/ui/UiIds.h"
#include "review/StopCorrection.h"
#include "scan_room/COmrProgressDlg.h"
#include "scan_room/CSelectTmpSSDLG.h"
#include "scan_room/RoomSaveRules.h"
#include "scan_room/RowColours.h"

#include <fmt/format.h>

using RoomSaveRules::SubjectKeyOf;

namespace {

// Takes rooms through batch recognition: examinees are loaded into the list, pages are recognised
// against them, and the room is sent off as saved or stashed. OnBatchRecognize checks the user and
// the form and opens a modal dialog with this view as its owner; LoadRoomForWalk and
// StashRoomForWalk are the hooks for the start and end of a room. They work on the same list, room
// text and recognition map, so a room has to be loaded before it is stashed. Taking up a stashed
// room by hand replaces that same state.
bool ServerMode() {
    return CParam::usehttp.get() != 0;
}

} // namespace

void CScanView::ResetRoomCounters() {
    m_roomCounter = 1000;
    m_runCounter = 1000;
    // A room loaded afresh owes no finish of an earlier save.
    m_savedUnfinishedRoom.clear();
}

// Reads m_roomText, so the caller sets it first, and appends rows without emptying the list. A
// result other than 1 is passed on with its text; 1 can also mean that the room has no examinees.
int CScanView::LoadRoomExaminees(const std::string& subjectKey, std::string& error) {
    std::vector<KS> examinees;
    const int result =
        ServerMode() ? WSClient::GetRoomExaminees(error, m_user.km.testh, subjectKey, m_roomText, examinees)
                     : LCClient::GetRoomExaminees(error, m_user.km.testh, subjectKey, m_roomText, examinees);
    if (result != 1)
        return result;
    for (const KS& ks : examinees) {
        // Keyed as the row files the examinee.
        if (const int row = AddExamineeRow(ks, false); row >= 0)
            SetRecognitionString(m_examineeList.GetItemText(row, kColStorageNo), "");
    }
    return 1;
}

void CScanView::OnBatchRecognize() {
    if (!m_user.CanBatchRecognize()) {
        Message("你没有权限批量识别");
        return;
    }
    if (m_user.lb != 1 && m_user.lb != 3) {
        Message("只有试室扫描用户才能批量识别");
        return;
    }
    if (m_examineeList.GetItemCount() != 0) {
        Message("试室资料还没保存,请先清空当前试室资料吗?");
        return;
    }
    if (!ReadControlsWithSubject())
        return;
    m_rollCallCheck = 0;
    // Left on, single-sheet mode would make AcceptPage treat the pages of the walk as roll-call
    // cards.
    m_singleSheet = 0;
    g_stopCorrection = 0;
    m_deferErrors = 1;
    m_twoSided = CParam::SCANTYPE.get();
    COmrProgressDlg dlg(Widget());
    dlg.m_user = m_user;
    dlg.SetRoomViewBatchOwner(this);
    dlg.DoModal();
}

// The maps are cleared here but the rows are not, so the list must already be empty;
// OnBatchRecognize insists on that before the first room.
int CScanView::LoadRoomForWalk(int room, std::string& errorText) {
    m_scanLogs.clear();
    m_recognition.clear();
    m_examinees.clear();
    m_roomText = std::to_string(room);
    SetDlgItemText(1049, m_roomText);
    std::string error;
    const int result = LoadRoomExaminees(SubjectKeyOf(m_subjectText), error);
    if (result != 1) {
        // Walked against an empty list every sheet of the room would be filed as failed: the
        // room is not walked, its images stay in "scan", and the screen shows no room.
        errorText = fmt::format("试室{}的考生资料获取失败,返回值:{}\n{}", room, result, error);
        m_roomText.clear();
        SetDlgItemText(1049, m_roomText);
        // A failure is reported as a negative number whatever the client returned: 0 becomes -1,
        // while -3 stays -3.
        return result < 0 ? result : -1;
    }
    if (m_examineeList.GetItemCount() == 0)
        return 1;
    RefreshErrorList();
    RefreshUnrecognisedList();
    ResetRoomCounters();
    SetStatusText("");
    return 1;
}

// Saves the room only if it has no failed pages and is complete; otherwise it is stashed. The
// error list is refreshed first because its row count decides. The finish is sent only after the
// store returned 1, with 1 for a save and 0 for a stash.
int CScanView::StashRoomForWalk(std::string& errorText) {
    RefreshErrorList();
    if (m_errorList.GetItemCount() == 0 && IsRoomComplete() > 0) {
        int result = SaveResults(errorText);
        if (result == 1)
            result = FinishBatchRoom(errorText, 1);
        return result;
    }
    if (const int refused = StashRefused(errorText); refused != 0)
        return refused;
    const int result = StashRoomRows(errorText, GatherStashRows(true));
    return result == 1 ? FinishBatchRoom(errorText, 0) : result;
}

void CScanView::ClearRoom() {
    if (m_examineeList.GetItemCount() != 0) {
        m_examineeList.DeleteAllItems();
        // Emptied before the two lists are refreshed, so that they are rebuilt for a screen
        // without a room.
        m_roomText.clear();
        SetDlgItemText(1049, m_roomText);
        RefreshErrorList();
        RefreshUnrecognisedList();
    }
    SetStatusText("");
}

void CScanView::ResetAfterSave() {
    SetStatusText("");
    m_scanLogs.clear();
    m_recognition.clear();
    ClearExamineeRows();
}

void CScanView::OnImportStash() {
    if (m_user.lb == 5) {
        Message("登录用户为考生重扫,不能导入数据!");
        return;
    }
    if (m_examineeList.GetItemCount() != 0 && Ask("确实要导入吗?\n注意,原来的数据将被清空!") != ui::IDYES)
        return;
    // The old room is dropped before the choice is made, so cancelling the dialog does not bring
    // it back.
    m_examineeList.DeleteAllItems();
    m_scanLogs.clear();
    m_recognition.clear();
    m_examinees.clear();
    UpdateData(true);
    CSelectTmpSSDLG dlg(Widget());
    dlg.m_user = m_user;
    dlg.DoModal();
    if (dlg.m_nResult == 1) {
        m_roomText = std::to_string(dlg.m_nRoom);
        LoadStashedRoom(true);
    } else {
        // LoadedFolder reads "0" as no room loaded.
        m_roomText = "0";
    }
    UpdateData(false);
    RefreshErrorList();
    RefreshUnrecognisedList();
}
