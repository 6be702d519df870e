// Sheet acceptance: the checks of a recognised page against the operator and the room, the room
// loaded from the first sheet, the examinee's row found and updated, and the images kept of a sheet.
#include "scan_room/CScanView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/PathError.h"
#include "common/SS.h"
#include "data/LCClient.h"
#include "data/WSClient.h"
#include "scan_room/RoomScanRules.h"
#include "scan_room/ScanSetupRules.h"
#include "scan_room/SheetRefusal.h"

#include <fmt/format.h>

using SheetRefusal::CheckNumber;
using SheetRefusal::Refuse;

// Takes a recognised page to its examinee's row in the list, or refuses it by throwing the text
// the operator sees. A page in single-sheet mode goes to the roll-call card road; any other is
// checked, loads the room when none is set, may add a row for its examinee, and is then matched to
// a row and recorded or handled as an overwrite. The steps share m_roomText, the list and the
// record's ssh, ksh and zwh: earlier steps fill in empty numbers that later ones compare, so their
// order matters.
int CScanView::AcceptPage(OMR& record, int quiet) {
    if (m_singleSheet != 0)
        return ProcessRollCallCard(record, quiet);
    return AcceptSheet(record, quiet);
}

int CScanView::AcceptSheet(OMR& record, int quiet) {
    CheckSheetBasics(record);
    if (m_roomText.empty())
        LoadRoomFromSheet(record);

    // The first match wins: demo rows are made up from the sheet, big rooms fetch one examinee per
    // sheet, and role 5 fetches with the rescan rules. In the remaining case the examinee must
    // already be in the list loaded with the room.
    if (CParam::IsDemo.get() != 0 || CParam::IsDc.get() != 0)
        AddDemoRow(record);
    else if (CParam::UseBigRoom.get() != 0)
        AddFetchedRow(record, false);
    else if (m_user.lb == 5)
        AddFetchedRow(record, true);

    // Going through an integer drops leading zeros, so a sheet read as "007" matches room "7".
    // Role 5 is left out because its sheets may move the screen to another room.
    if (m_user.lb != 5 && !record.ssh.empty()) {
        record.ssh = CUtils::IntToStr(CUtils::ToInt(record.ssh));
        if (record.ssh != m_roomText)
            Refuse("答题卡上的试室号与正在扫的试室号不一致!\n正在扫的试室号是:" + m_roomText +
                   "\n答题卡上的试室号是:" + record.ssh);
    }

    const int row = FindSheetRow(record);
    if (PageToOverwrite(record, row))
        return AcceptOverwrite(record, row, quiet);
    return RecordAcceptedPage(record, row);
}

// Finds the room by the sheet's room number, or else by its examinee number; a sheet with neither
// is refused. Every refusal comes before SetRoomText and the first added row, so a refused sheet
// leaves no half-loaded room behind and the next sheet starts the search again.
void CScanView::LoadRoomFromSheet(OMR& record) {
    const int testh = m_user.km.testh;
    const std::string subject = ScanSetupRules::SubjectCode(m_subjectText);
    std::string error;
    SS room;
    int rc;
    if (!record.ssh.empty()) {
        rc = WSClient::GetRoom(error, testh, subject, CUtils::ToInt(record.ssh), room);
    } else if (record.ksh.empty()) {
        Refuse("学生没有考号信息，确定不了试室");
    } else {
        rc = WSClient::GetRoomOfExaminee(error, testh, subject, record.ksh, room);
        // The room found through the examinee is written back to the record, so the sheet carries
        // a room number from here on.
        if (rc == 1)
            record.ssh = CUtils::IntToStr(room.ssh);
    }
    if (rc != 1)
        Refuse(error);
    if (room.isscaned == 1 && !m_user.IsRescanRole())
        Refuse(fmt::format("试室{}已扫描，您没有权限重扫", room.ssh));
    const std::string roomText = CUtils::IntToStr(room.ssh);
    // In big-room mode only the number is taken over; AddFetchedRow adds the examinees one by one
    // as their sheets arrive.
    if (CParam::UseBigRoom.get() != 0) {
        SetRoomText(roomText);
        return;
    }
    std::vector<KS> examinees;
    rc = CParam::usehttp.get() != 0 ? WSClient::GetRoomExaminees(error, testh, subject, roomText, examinees)
                                    : LCClient::GetRoomExaminees(error, testh, subject, roomText, examinees);
    if (rc != 1)
        Refuse(error);
    if (examinees.empty())
        Refuse(fmt::format("试室:{}没有学生资料", room.ssh));
    // Numbers from the server name folders too: a list with one that cannot is not loaded.
    for (const KS& ks : examinees)
        CheckNumber(ks.ksh2.empty() ? ks.ksh : ks.ksh2);
    SetRoomText(roomText);
    for (const KS& ks : examinees) {
        AddExamineeRow(ks, false);
        // The recognition string is keyed by ksh2, or by ksh when ksh2 is empty, whereas
        // m_examinees is keyed by ksh. A lookup has to use the matching number.
        SetRecognitionString(ks.ksh2.empty() ? ks.ksh : ks.ksh2, "");
        m_examinees[ks.ksh] = ks;
    }
}

std::string CScanView::GetRoomNoText() const {
    return m_roomText;
}

void CScanView::SetRoomText(const std::string& room) {
    m_roomText = room;
    SetDlgItemText(1049, m_roomText);
}

// Builds the examinee from the sheet itself, without asking the server or database. A further page
// with the same ksh finds the existing row and adds nothing; a new one gets the next seat, so with
// three rows listed it becomes seat 4.
void CScanView::AddDemoRow(OMR& record) {
    if (record.ssh.empty())
        record.ssh = "9999";
    SetRoomText(record.ssh);
    if (RowWithText(kColExamineeNo, record.ksh) >= 0)
        return;
    KS ks;
    ks.zwh = m_examineeList.GetItemCount() + 1;
    ks.ksh = ks.xm = ks.ksh2 = record.ksh;
    ks.ab = "A";
    AddExamineeRow(ks, false);
    SetRecognitionString(record.ksh, "");
}

void CScanView::AddFetchedRow(OMR& record, bool rescan) {
    if (rescan) {
        if (record.ssh.empty() && m_roomText.empty())
            Refuse("试室号不能为空!");
        // The sheet's own room number takes precedence over the one on screen, which serves only
        // when the sheet has none. The control is not updated here, hence the SetDlgItemText at
        // both ways out.
        if (!record.ssh.empty())
            m_roomText = record.ssh = CUtils::IntToStr(CUtils::ToInt(record.ssh));
        else
            record.ssh = m_roomText;
    }
    bool listed;
    if (!record.ksh.empty())
        listed = RowWithText(kColExamineeNo, record.ksh) >= 0;
    else if (!rescan)
        listed = RowWithText(kColSeat, CUtils::IntToStr(CUtils::ToInt(record.zwh))) >= 0;
    else
        listed = false; // a sheet read by seat alone: the fetched record tells the examinee
    if (!listed) {
        const int testh = m_user.km.testh;
        const std::string subject = ScanSetupRules::SubjectCode(m_subjectText);
        std::string error;
        KS ks;
        const int rc =
            CParam::usehttp.get() != 0
                ? WSClient::FindExaminee(error, testh, subject, m_roomText, record.ksh, record.zwh, ks, 0)
                : LCClient::FindExaminee(error, testh, subject, m_roomText, record.ksh, record.zwh, ks);
        if (rc != 1)
            Refuse(error);
        const std::string storage = ks.ksh2.empty() ? ks.ksh : ks.ksh2;
        CheckNumber(storage);
        // A sheet without an examinee number can turn out to belong to someone already listed.
        // Only the fetched ksh shows that, so the list is searched again to avoid a second row.
        if (RowWithText(kColExamineeNo, ks.ksh) >= 0) {
            SetDlgItemText(1049, m_roomText);
            return;
        }
        // Any status but "0" counts as scanned. Outside the rescan road, a user with the rescan
        // role still gets the row as unscanned: status "1" gives false there, and true when rescan
        // is set.
        const bool scanned = ks.scanstatus != "0" && (rescan || !m_user.IsRescanRole());
        AddExamineeRow(ks, scanned);
        SetRecognitionString(storage, "");
    }
    SetDlgItemText(1049, m_roomText);
}

// A seat number decides the row when there is one, and the examinee number then only confirms it
// or is filled in from the row. Without a seat, the examinee number alone must be in the list.
int CScanView::FindSheetRow(OMR& record) {
    int row;
    if (!record.zwh.empty()) {
        record.zwh = CUtils::IntToStr(CUtils::ToInt(record.zwh));
        row = RowWithText(kColSeat, record.zwh);
        if (row < 0)
            Refuse("座位号不存在,请确认考生座位号填涂是否正确!\n考生的座位号是:" + record.zwh);
        const std::string listed = m_examineeList.GetItemText(row, kColExamineeNo);
        if (record.ksh.empty())
            record.ksh = listed;
        else if (record.ksh != listed)
            Refuse("考生号检验失败,请确认考生号是否正确!\n考生号应为:" + listed +
                   "\n识别出来的考生号为: " + record.ksh);
    } else {
        row = RowWithText(kColExamineeNo, record.ksh);
        if (row < 0)
            Refuse("考生不存在当前试室,请确认考生号填涂是否正确!\n考生号是:" + record.ksh);
    }
    return TakeIdentifiedRow(record, row);
}
