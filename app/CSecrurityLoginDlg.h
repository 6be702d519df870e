// The certificate login (dialog 143), offered only in server mode with the security setting on.
// The chosen certificate file is sent as the login body; a file that also holds a private key is
// refused before anything is sent. Unlike the password login it does not save scan.ini.
#pragma once

#include "common/CUser.h"
#include "data/OMRForm.h"
#include "platform/ui/UiDialog.h"

#include <string>

class CSecrurityLoginDlg : public ui::UiDialog {
public:
    static constexpr int IDD = 143;
    explicit CSecrurityLoginDlg(QWidget* parent = nullptr);

    int m_logged = 0;
    CUser m_user;
    OMRFormMap m_forms;
    std::string m_strPath;

    void OnBrowse();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(ui::UiDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void Refuse(const std::string& text);
};
