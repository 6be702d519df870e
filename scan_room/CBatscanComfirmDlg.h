// Dialog 186: the summary at the end of a room's scanning run and the operator's next step.
// The owner fills the summary, runs DoModal and acts on m_nChoice, not on DoModal's result:
// 1 save and scan on, 2 save and pause, 3 scan on without saving, 4 back to the screen,
// unchanged (0 when never chosen) when the dialog was closed otherwise.
#pragma once

#include "platform/ui/UiDialog.h"

class CBatscanComfirmDlg : public ui::UiDialog {
public:
    enum { IDD = 186 };
    explicit CBatscanComfirmDlg(QWidget* parent = nullptr);

    void SetSummary(int room, int images, int speed, int errorImages, int missingImages, int unrecognised);

    int m_nChoice = 0;

protected:
    void DoDataExchange(ui::UiDataExchange& dx) override;
    bool OnInitDialog() override;
    bool PreTranslateKey(int vk, bool down) override;

private:
    void OnSave(int choice);

    int m_nMissing = 0;
    int m_nErrors = 0;
    int m_nImages = 0;
    int m_nSpeed = 0;
    int m_nRoom = 0;
    int m_nUnrecognised = 0;
};
