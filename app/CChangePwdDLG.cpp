/*
 * Checks the old, new and repeated password locally, then asks the service to change the password
 * of the given user; a refused or failed OK leaves the dialog open for another try.
 */
#include "app/CChangePwdDLG.h"

#include "data/WSClient.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDataExchange.h"

CChangePwdDLG::CChangePwdDLG(std::string userId, QWidget* parent)
    : ui::UiDialog(IDD, parent), userId_(std::move(userId)) {}

void CChangePwdDLG::DoDataExchange(ui::UiDataExchange& dx) {
    dx.Text(1243, m_strOld);
    dx.Text(1244, m_strNew);
    dx.Text(1245, m_strConfirm);
}

void CChangePwdDLG::OnOK() {
    if (!UpdateData(true))
        return;
    // The checks run in order and the first failure wins, so with all fields empty the user is
    // told only about the old password.
    const char* refusal = nullptr;
    if (m_strOld.empty())
        refusal = "旧密码不能为空!";
    else if (m_strNew.empty())
        refusal = "新密码不能为空!";
    else if (m_strNew != m_strConfirm)
        refusal = "确认密码不正确,\n请重新输入确认密码!";
    if (refusal != nullptr) {
        ui::UiCommonDialogs::MessageBox(refusal, {}, ui::MB_OK, Widget());
        return;
    }
    std::string error;
    if (WSClient::ChangePassword(error, userId_, m_strOld, m_strNew) == 1) {
        ui::UiCommonDialogs::MessageBox("密码修改成功!", {}, ui::MB_OK, Widget());
        EndDialog(ui::IDOK);
        return;
    }
    ui::UiCommonDialogs::MessageBox("密码修改失败!\n" + error, {}, ui::MB_OK, Widget());
}
