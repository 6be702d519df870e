// The password change (dialog 167) of the logged-in user, through the servlet in both data-access
// modes. The user record's stored password is not changed.
#pragma once

#include "platform/ui/UiDialog.h"

#include <string>

class CChangePwdDLG : public ui::UiDialog {
public:
    static constexpr int IDD = 167;
    explicit CChangePwdDLG(std::string userId, QWidget* parent = nullptr);

    std::string m_strOld;
    std::string m_strNew;
    std::string m_strConfirm;

protected:
    void DoDataExchange(ui::UiDataExchange& dx) override;
    void OnOK() override;

private:
    std::string userId_;
};
