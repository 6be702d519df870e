/*
 * The shared working of dialogs around a room list, whose template and locate button the
 * constructor's caller names. Column 1 of list 1239 holds the room number, and m_nRoom mirrors
 * edit 1049. Control runs both ways: a click copies the row's room into the edit, and the locate
 * button selects the row of the typed room. InitList has to attach the list before the row methods
 * are used.
 */
#include "scan_room/CRoomListDlg.h"

#include "common/CUtils.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDataExchange.h"

#include <QAbstractItemView>
#include <QTreeWidget>

CRoomListDlg::CRoomListDlg(int templateId, int locateButton, QWidget* parent)
    : ui::UiDialog(templateId, parent) {
    OnButton(locateButton, [this] { OnLocate(); });
    const auto click = [this](const ui::UiNotifyInfo&) { TakeSelectedRoom(); };
    OnNotify(1239, ui::UiNotify::Click, click);
    OnNotify(1239, ui::UiNotify::RClick, click);
}

void CRoomListDlg::DoDataExchange(ui::UiDataExchange& dx) {
    dx.Int(1049, m_nRoom);
}

void CRoomListDlg::InitList(const std::string& headings) {
    m_list.SubclassDlgItem(1239, *this);
    m_list.SetHeadings(headings);
    if (auto* list = m_list.Widget()) {
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setAllColumnsShowFocus(true);
    }
}

// Takes the first match from the top, selects it and scrolls to it. The comparison is by number,
// and -1 leaves the selection alone.
int CRoomListDlg::FindRoom(int room) {
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        if (CUtils::ToInt(m_list.GetItemText(row, 1)) != room)
            continue;
        m_list.SelectRow(row);
        m_list.EnsureVisible(row);
        return row;
    }
    return -1;
}

// With no row selected, m_nRoom and the edit keep their values.
int CRoomListDlg::TakeSelectedRoom() {
    const int row = m_list.GetFirstSelectedRow();
    if (row < 0)
        return -1;
    m_nRoom = CUtils::ToInt(m_list.GetItemText(row, 1));
    UpdateData(false);
    return row;
}

void CRoomListDlg::OnLocate() {
    // If the edit cannot be read, the search and its message are both skipped.
    if (UpdateData(true) && FindRoom(m_nRoom) < 0)
        ShowMessage("试室号不存在");
}

void CRoomListDlg::OnCancel() {
    m_nResult = -1;
    EndDialog(ui::IDCANCEL);
}

void CRoomListDlg::ShowMessage(const std::string& text) {
    ui::UiCommonDialogs::MessageBox(text, {}, ui::MB_OK, Widget());
}

// Searches for the typed room, not the selected row, so a number typed after a click wins.
int CRoomListDlg::FindChosenRoom() {
    if (!UpdateData(true))
        return -1;
    const int row = FindRoom(m_nRoom);
    if (row < 0)
        ShowMessage("试室不存在,请输入正确的试室号");
    return row;
}

// Messages are shown in order, also when the choice is accepted.
bool CRoomListDlg::Accept(const RoomChoice& choice) {
    for (const auto& text : choice.messages)
        ShowMessage(text);
    return choice.accepted;
}

// The cell changes only after the call has returned 1, so the list does not show a state that was
// refused. The row must be valid, as its column 1 supplies the room number for the call.
void CRoomListDlg::ChangeRoomState(int row, RoomCall call, const std::string& done, int column,
                                   const std::string& text) {
    std::string error;
    if (call(error, m_user.km.testh, m_user.km.kmh, CUtils::ToInt(m_list.GetItemText(row, 1))) != 1) {
        ShowMessage(error);
        return;
    }
    ShowMessage(done);
    m_list.SetItemText(row, column, text);
}
