// The parameters of a simulated scan (dialog 152): the AB card and the number of objective
// answers. The caller reads both after OK (m_ok 1).
#pragma once

#include "platform/ui/UiDialog.h"

#include <string>

class CMNScanDLG : public ui::UiDialog {
public:
    static constexpr int IDD = 152;
    explicit CMNScanDLG(QWidget* parent = nullptr);

    std::string m_ab = "A";
    int m_count = 50;
    int m_ok = 0;

protected:
    void DoDataExchange(ui::UiDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;
};
