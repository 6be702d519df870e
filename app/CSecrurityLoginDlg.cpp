/*
 * Checks the certificate path, logs in with the file and stores the delivered files before the
 * dialog closes. A step that fails shows a message and leaves the dialog open for another try. The
 * caller reads m_logged rather than the dialog result, so it must be 0 on each way out except a
 * complete login.
 */
#include "app/CSecrurityLoginDlg.h"

#include "app/LoginSupport.h"
#include "data/CHttpUtils.h"
#include "data/WSClient.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDataExchange.h"

#include <fstream>
#include <vector>

CSecrurityLoginDlg::CSecrurityLoginDlg(QWidget* parent) : ui::UiDialog(IDD, parent) {}

bool CSecrurityLoginDlg::OnInitDialog() {
    OnButton(1016, [this] { OnBrowse(); });
    return ui::UiDialog::OnInitDialog();
}

void CSecrurityLoginDlg::DoDataExchange(ui::UiDataExchange& dx) {
    dx.Text(1056, m_strPath);
}

void CSecrurityLoginDlg::OnBrowse() {
    auto path = ui::UiCommonDialogs::ChooseOpenFile({}, {{"证书文件(*.pem)", "*.pem"}}, "jpg", {}, Widget());
    // A cancelled choice leaves the path already in the field.
    if (path)
        SetDlgItemText(1056, *path);
}

void CSecrurityLoginDlg::Refuse(const std::string& text) {
    ui::UiCommonDialogs::MessageBox(text, {}, ui::MB_OK, Widget());
    GetDlgItem(1056).SetFocus();
}

void CSecrurityLoginDlg::OnOK() {
    if (!UpdateData(true))
        return;
    if (m_strPath.empty()) {
        Refuse("证书路径不能为空!");
        return;
    }
    if (!std::ifstream(m_strPath, std::ios::binary)) {
        Refuse("证书文件不存在\n请检查路径是否正确!");
        return;
    }
    std::string error;
    HttpBytes body;
    int rc = WSClient::MakeCertificateLoginBody(error, m_strPath, body);
    HttpBytes leader;
    CHttpUtils::WriteStringField("security", leader);
    // A body no longer than the bare field leader carries no certificate bytes, so nothing is
    // sent.
    if (rc == 1 && body.size() == leader.size()) {
        ui::UiCommonDialogs::MessageBox("证书文件为空!请检查证书文件是否正确", {}, ui::MB_OK, Widget());
        return;
    }
    Km km;
    std::vector<Sosfile> files;
    if (rc == 1)
        rc = WSClient::Login(error, body, m_user, km, files, m_forms);
    if (rc == 1) {
        m_logged = 1;
        // A login whose files cannot be stored counts as failed: control falls through to the
        // reset of m_logged below.
        rc = StoreLoginFiles(error, m_user, km, std::move(files));
        if (rc == 1) {
            EndDialog(ui::IDOK);
            return;
        }
    }
    m_logged = 0;
    ui::UiCommonDialogs::MessageBox(LoginFailedText(rc, error), {}, ui::MB_OK, Widget());
}

void CSecrurityLoginDlg::OnCancel() {
    m_logged = 0;
    ui::UiDialog::OnCancel();
}
