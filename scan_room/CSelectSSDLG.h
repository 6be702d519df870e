// Dialog 164 "选择试室": the rooms the operator is responsible for, with their scan, batch and
// lock states. The caller copies its user into m_user, runs DoModal and reads m_nResult (1 when
// a room was taken, -1 otherwise), m_nRoom, m_nBatchScanned, m_nLocked, m_nExaminees and
// m_strSchool. A locked room can be unlocked here by an operator with the unlock right.
#pragma once

#include "scan_room/CRoomListDlg.h"

#include <string>

class CSelectSSDLG : public CRoomListDlg {
public:
    enum { IDD = 164 };
    explicit CSelectSSDLG(QWidget* parent = nullptr);

    void LoadRooms();
    void OnUnlock();

    int m_nBatchScanned = 0;
    int m_nLocked = 0;
    int m_nExaminees = 0;
    std::string m_strSchool;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
