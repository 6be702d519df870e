// Roll-call cards and room choice: button 1039 (F3) either scans the room's roll-call card, which
// loads the room and marks its absentees, or lets the operator choose the room in dialog 164.
#include "scan_room/CScanView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/DayClock.h"
#include "data/LCClient.h"
#include "data/WSClient.h"
#include "platform/ui/UiIds.h"
#include "scan_room/CQkDialog.h"
#include "scan_room/CSelectSSDLG.h"
#include "scan_room/RoomSaveRules.h"
#include "scan_room/ScanSetupRules.h"

#include <fmt/format.h>

using namespace RoomSaveRules;

// The control texts reach the members through UpdateData(true), so the subject can only be tested
// after it. A failed transfer and an empty subject each show their own message and return false,
// and the caller then leaves the list as it was.
bool CScanView::ReadControlsWithSubject() {
    if (!UpdateData(true)) {
        Message("数据非法");
        return false;
    }
    if (m_subjectText.empty()) {
        Message("科目号不能为空!");
        return false;
    }
    return true;
}

void CScanView::OnRollCallOrChooseRoom() {
    m_twoSided = CParam::SCANTYPE.get();
    if (m_user.lb == 5)
        return;
    if (m_examineeList.GetItemCount() != 0 && Ask("试室资料还没保存,确实要重新扫点名卡吗?") != ui::IDYES)
        return;
    if (!ReadControlsWithSubject())
        return;
    // From here the old rows are gone whichever way the next room is chosen; cancelling the dialog
    // does not bring them back, which is why the operator is asked first.
    if (!m_examineeList.DeleteAllItems()) {
        Message("清空考生数据失败!");
        return;
    }
    SetStatusText("");

    // Shared by the cancelled choice, the big room and the loaded room, so that the lists and
    // counters start afresh in all three.
    auto roomReset = [this] {
        RefreshErrorList();
        RefreshUnrecognisedList();
        ResetRoomCounters();
        SetStatusText("");
    };

    if (CParam::UseDmk.get() != 0) {
        // The button stays disabled while Acquire runs and is enabled again once it returns. The
        // room text is emptied because ProcessRollCallCard fills it from the card.
        GetDlgItem(1039).EnableWindow(false);
        m_roomText.clear();
        UpdateData(false);
        m_singleSheet = 1;
        // Each card scan names its page anew: a refused card never overwrites the one before.
        m_runStart = GetUniqueDayMillis();
        Acquire();
        m_scanLogs.clear();
        m_recognition.clear();
        RefreshErrorList();
        ResetRoomCounters();
        GetDlgItem(1039).EnableWindow(true);
        return;
    }

    CSelectSSDLG dlg(Widget());
    dlg.m_user = m_user;
    dlg.DoModal();
    if (dlg.m_nResult != 1) {
        m_roomText.clear();
        UpdateData(false);
        roomReset();
        return;
    }
    m_scanLogs.clear();
    m_recognition.clear();
    m_roomText = std::to_string(dlg.m_nRoom);
    UpdateData(false);
    if (CParam::UseBigRoom.get() != 0) {
        // Big rooms take their examinees sheet by sheet.
        roomReset();
        return;
    }
    std::string error;
    // The room is not an argument: m_roomText must already hold the chosen number. A result of 1
    // does not mean there are rows, so an empty list is tested separately below.
    if (LoadRoomExaminees(SubjectKeyOf(m_subjectText), error) != 1) {
        Message(error);
        return;
    }
    if (m_examineeList.GetItemCount() == 0) {
        Message("识室号输入错误,没有对应的考生资料!\n试室号为:" + m_roomText);
        return;
    }
    roomReset();
}

// Refusals leave as a thrown std::string. The only return value is 1, also when the operator
// rejects the absentee list at the end.
int CScanView::ProcessRollCallCard(OMR& card, int) {
    const bool useDmk = CParam::UseDmk.get() != 0;
    if (useDmk) {
        if (std::string refusal = CardSubjectRefusal(m_subjectText, card.kmh); !refusal.empty())
            throw refusal;
    } else {
        card.kmh = ScanSetupRules::SubjectCode(m_subjectText);
    }
    if (card.ssh.empty())
        throw std::string("试室识别失败, 为空");
    // The round trip through atoi drops leading zeros and blanks: "007" becomes "7". Text without
    // leading digits becomes "0".
    m_roomText = std::to_string(std::atoi(card.ssh.c_str()));
    SetDlgItemText(1049, m_roomText);

    std::string error;
    int isscaned = 0;
    int sheets = 0;
    const int state = CParam::usehttp.get() != 0
                          ? WSClient::IsRoomScanned(error, m_user.userid, m_user.km.testh, card.kmh,
                                                    m_roomText, isscaned, sheets)
                          : LCClient::IsRoomScanned(error, m_user.km.testh, card.kmh, m_roomText, isscaned);
    if (state != 1)
        throw error;
    // Tested before LoadRoomExaminees, so a room refused for its state is not loaded.
    if (std::string refusal = RoomStateRefusal(isscaned, m_user.lb); !refusal.empty())
        throw refusal;
    if (LoadRoomExaminees(card.kmh, error) != 1)
        throw error;
    const int rows = m_examineeList.GetItemCount();
    if (rows == 0)
        throw "识室号识别错误,没有对应的考生资料!\n试室号为:" + m_roomText;

    if (!useDmk || card.extra.empty())
        return 1;
    // After sorting, character i belongs to row i: with four rows, "0100" marks the second row
    // alone as absent. A string shorter than the list is refused; characters beyond the last row
    // are not read.
    const std::string marks = CUtils::SortRangeItems(card.extra);
    if (marks.size() < static_cast<std::size_t>(rows))
        throw "缺考信息识别错误!\n缺考串是:" + marks;
    CQkDialog absentees(Widget());
    int found = 0;
    for (int i = 0; i < rows; ++i) {
        const std::string c = marks.substr(static_cast<std::size_t>(i), 1);
        if (c != "1" && c != "0")
            throw fmt::format("缺考信息识别错误!\n第{}的考生缺考信息为{}\n应该是0或1!", i, c);
        m_examineeList.SetItemText(i, kColAbsent, c);
        if (c == "1") {
            // ColourRow reads the absent column, so it has to follow the SetItemText above.
            ColourRow(i);
            absentees.AddLine(m_examineeList.GetItemText(i, kColSeat),
                              m_examineeList.GetItemText(i, kColExamineeNo),
                              m_examineeList.GetItemText(i, kColName));
            ++found;
        }
    }
    if (found == 0)
        return 1;
    absentees.DoModal();
    if (absentees.m_nResult == 2) {
        // "错误": the operator scans the card again.
        m_examineeList.DeleteAllItems();
        m_roomText.clear();
        SetDlgItemText(1049, m_roomText);
    }
    return 1;
}
