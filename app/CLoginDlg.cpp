/*
 * Checks the entered name and password, logs in through the servlet or the database and stores the
 * files that came with the login. The dialog closes with OK only when both steps return 1;
 * otherwise it shows the reason and stays open for another try.
 */
#include "app/CLoginDlg.h"

#include "app/LoginSupport.h"
#include "common/CParam.h"
#include "common/CUtils.h"
#include "data/LCClient.h"
#include "data/WSClient.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDataExchange.h"

#include <vector>

CLoginDlg::CLoginDlg(QWidget* parent) : ui::UiDialog(IDD, parent), m_strAddr(CParam::GetServerUrl()) {}

void CLoginDlg::DoDataExchange(ui::UiDataExchange& dx) {
    dx.Text(1042, m_strUser);
    dx.Text(1043, m_strPwd);
    dx.Text(1282, m_strAddr);
}

void CLoginDlg::Refuse(int control, const std::string& text) {
    ui::UiCommonDialogs::MessageBox(text, {}, ui::MB_OK, Widget());
    GetDlgItem(control).SetFocus();
    // Selecting the whole text lets the next keystroke replace the refused entry.
    GetDlgItem(control).SetSel(0, -1);
}

void CLoginDlg::OnOK() {
    if (!UpdateData(true))
        return;
    if (m_strUser.empty()) {
        Refuse(1042, "用户名不能为空!");
        return;
    }
    if (m_strPwd.empty()) {
        Refuse(1043, "密码不能为空!");
        return;
    }
    // An address of another shape is ignored and the login goes to the server of scan.ini.
    if (m_strAddr != CParam::GetServerUrl())
        CParam::ParseServerUrl(CUtils::TrimBlanks(m_strAddr));

    std::string error;
    Km km;
    std::vector<Sosfile> files;
    int rc = CParam::usehttp
                 ? WSClient::LoginWithPassword(error, m_strUser, m_strPwd, m_user, km, files, m_forms)
                 : LCClient::Login(m_strUser, m_strPwd, error, m_user, km, files, m_forms);
    if (rc == 1) {
        m_logged = 1;
        // The store result replaces rc, so a failed store ends like a failed login: m_logged
        // returns to 0 and the dialog stays open.
        rc = StoreLoginFiles(error, m_user, km, std::move(files));
    }
    if (rc == 1) {
        CParam::SaveConfig(); // keeps a changed address
        EndDialog(ui::IDOK);
        return;
    }
    m_logged = 0;
    Refuse(1043, LoginFailedText(rc, error));
}

void CLoginDlg::OnCancel() {
    m_logged = 0;
    ui::UiDialog::OnCancel();
}
