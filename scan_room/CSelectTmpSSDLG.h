// Dialog 165 "选择暂存试室": the rooms whose results were stashed on the server. The caller
// copies its user into m_user, runs DoModal and reads m_nResult (1 when a room was taken, -1
// otherwise) and m_nRoom. A room's stash state can be reset here.
#pragma once

#include "scan_room/CRoomListDlg.h"

class CSelectTmpSSDLG : public CRoomListDlg {
public:
    enum { IDD = 165 };
    explicit CSelectTmpSSDLG(QWidget* parent = nullptr);

    void LoadRooms();
    void OnResetStash();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
