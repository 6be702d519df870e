// The user-name and password login (dialog 140). The address field may point the workstation at
// another server; a successful login then keeps that address in scan.ini. The dialog logs in
// itself (servlet or database, by usehttp) and stores the subject's template files; the caller
// reads the logged-in flag, the user and the field definitions after it ends.
#pragma once

#include "common/CUser.h"
#include "data/OMRForm.h"
#include "platform/ui/UiDialog.h"

#include <string>

class CLoginDlg : public ui::UiDialog {
public:
    static constexpr int IDD = 140;
    explicit CLoginDlg(QWidget* parent = nullptr);

    int m_logged = 0;
    CUser m_user;
    OMRFormMap m_forms;
    std::string m_strUser;
    std::string m_strPwd;
    std::string m_strAddr;

protected:
    void DoDataExchange(ui::UiDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void Refuse(int control, const std::string& text);
};
