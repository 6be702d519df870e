// Dialog 194: the summary at the end of a scan batch of an exam site. The owner calls
// SetSummary, runs DoModal and acts on m_nChoice: 1 save and scan on, 2 save and pause,
// 3 scan on without saving, 4 back to the screen, 0 when closed otherwise.
#pragma once

#include "platform/ui/UiDialog.h"

#include <string>

class CBatchscanKcConfirmDlg : public ui::UiDialog {
public:
    enum { IDD = 194 };
    explicit CBatchscanKcConfirmDlg(QWidget* parent = nullptr);

    void SetSummary(const std::string& siteName, int images, int speed, int toSave, int errorImages);

    int m_nChoice = 0;

protected:
    bool OnInitDialog() override;
    bool PreTranslateKey(int vk, bool down) override;

private:
    void Choose(int choice);

    std::string m_strSite;
    int m_nImages = 0;
    int m_nSpeed = 0;
    int m_nToSave = 0;
    int m_nErrors = 0;
};
