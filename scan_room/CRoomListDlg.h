// What the two room selection dialogs share: the room list 1239, the room number of edit 1049
// that a click on a row fills in, locating a typed room in the list, and the operator.
#pragma once

#include "app/CSortListCtrl.h"
#include "common/CUser.h"
#include "platform/ui/UiDialog.h"
#include "scan_room/RoomChoiceRules.h"

#include <QTreeWidget>

#include <string>

class CRoomListDlg : public ui::UiDialog {
public:
    CRoomListDlg(int templateId, int locateButton, QWidget* parent);

    // The first row whose room number (column 1) is room: selected, focused and scrolled into
    // view; its index, or -1.
    int FindRoom(int room);

    CSortListCtrl m_list;
    int m_nRoom = 0;
    CUser m_user;
    int m_nResult = -1;

protected:
    void DoDataExchange(ui::UiDataExchange& dx) override;
    void OnCancel() override;
    // Makes the list's columns (full-row selection) from a headings text.
    void InitList(const std::string& headings);
    // The first selected row's room number becomes the dialog's; -1 when no row is selected.
    int TakeSelectedRoom();
    void OnLocate();
    void ShowMessage(const std::string& text);
    // OK's first step: the row of the typed room; -1 (told) when it is not listed.
    int FindChosenRoom();
    // Shows the verdict's texts in order; true when the room is taken.
    bool Accept(const RoomChoice& choice);
    // One room state call of the server for row's room: on result 1 it shows done and the
    // row's column reads text; otherwise it shows the server's text and changes nothing.
    using RoomCall = int (*)(std::string& error, int testh, const std::string& kmh, int room);
    void ChangeRoomState(int row, RoomCall call, const std::string& done, int column,
                         const std::string& text);
};
