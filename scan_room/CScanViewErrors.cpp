// The room's folders and names of the pages and their copies, and the checks of typed values for
// the review dialogs.
#include "scan_room/CScanView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "platform/ui/UiIds.h"

#include <fmt/format.h>

// Derives the room's folders and copy names, and checks numbers typed in the review dialogs
// against the loaded room. Folders are built from the exam, the subject and the room text read as
// a number, so they follow whatever room is on screen at the time of the call. The checks change
// nothing: they return an empty string to accept a value and the message to show when they refuse
// it.
std::string CScanView::FolderOfPage(PageFolder kind, const std::string&) const {
    const int testh = m_user.km.testh;
    const std::string& kmh = m_user.km.kmh;
    const int room = CUtils::ToInt(GetRoomNoText());
    switch (kind) {
    case PageFolder::Scan:
        return CParam::GetRoomScanDir(testh, kmh, room);
    case PageFolder::Error:
        return CParam::GetRoomErrorDir(testh, kmh, room);
    case PageFolder::Backup:
        break;
    }
    return CParam::GetRoomBackupDir(testh, kmh, room);
}

std::string CScanView::LoadedFolder(PageFolder kind) {
    // Pages that failed before any room was loaded are filed under room 0: while no room is
    // loaded its error list shows them, so that they can be processed once a room can be.
    if (kind != PageFolder::Error && std::atoi(GetRoomNoText().c_str()) == 0)
        return {};
    return PageFolderOrTell(kind, {});
}

// The storage number is part of the path, which keeps the copies of different examinees apart.
std::string CScanView::KeptCopyFolder(KeptCopy kind, const OMR&, const std::string& storageNo) const {
    const int room = CUtils::ToInt(GetRoomNoText());
    return kind == KeptCopy::Over ? CParam::GetRoomOverDir(m_user.km.testh, m_user.km.kmh, room, storageNo)
                                  : CParam::GetRoomLogDir(m_user.km.testh, m_user.km.kmh, room, storageNo);
}

std::string CScanView::KeptCopyName(KeptCopy kind, bool old, const std::string& storageNo,
                                    const std::string& page) const {
    const int testh = m_user.km.testh;
    const std::string& kmh = m_user.km.kmh;
    // A log copy has a single name, so old matters only for overwrites, where it tells the two
    // copies of a page apart.
    if (kind == KeptCopy::Log)
        return CParam::MakeLogName(testh, kmh, storageNo, page);
    return old ? CParam::MakeOverOldName(testh, kmh, storageNo, page)
               : CParam::MakeOverNewName(testh, kmh, storageNo, page);
}

std::string CScanView::CutKey(const std::string& roomText) const {
    return roomText;
}

// Every row shows the room on screen, whatever the examinee's own record holds.
std::string CScanView::RoomColumnOf(const KS&) const {
    return m_roomText;
}

// The examinee number leads and the seat only confirms it: for an examinee listed at seat 12, a
// typed seat 5 is refused with 12 named. The seat is looked up by itself only when no examinee
// number is given.
std::string CScanView::ValidateExaminee(const std::string& examineeNo, const std::string& seat) const {
    if (examineeNo.empty() && seat.empty())
        return "考生号跟座位号必须有一个不为空!";
    std::string wanted = seat;
    if (!wanted.empty() && wanted[0] == '0')
        wanted = wanted.substr(wanted.size() - 1);
    // In these modes rows are added as sheets arrive, so an examinee not yet listed is no error.
    // One of the two numbers is still required.
    if (CParam::UseBigRoom.get() != 0 || CParam::IsDemo.get() != 0)
        return {};
    if (!examineeNo.empty()) {
        const int row = RowWithText(kColExamineeNo, examineeNo);
        if (row < 0)
            return "考生号不存在!";
        const std::string listed = m_examineeList.GetItemText(row, kColSeat);
        if (!wanted.empty() && wanted != listed)
            return "座位号输入错误,该考生的座位号应该是" + listed;
        return {};
    }
    return RowWithText(kColSeat, wanted) >= 0 ? std::string() : std::string("座位号不存在!");
}

std::string CScanView::ValidatePageNo(const std::string& pageText) const {
    const int page = CUtils::ToInt(pageText);
    if (page < 1 || page > m_nPages)
        return fmt::format("页码非法,必须在0到{}间", m_nPages);
    return {};
}

// An empty number passes, as AcceptSheet compares rooms only when the sheet has one. The
// comparison is by text, so "07" does not pass for room "7".
std::string CScanView::ValidateRoomNo(const std::string& roomText) const {
    if (roomText.empty() || roomText == m_roomText)
        return {};
    return "试室号必须为" + m_roomText;
}
