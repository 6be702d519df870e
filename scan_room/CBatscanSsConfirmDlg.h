// Dialog 181: the summary at the end of a batch room scanning run. The batch room screen
// writes the five counts before DoModal and acts on m_nChoice afterwards: 1 save and scan on,
// 2 save and pause, 3 scan on without saving, -1 back to the screen or closed otherwise.
#pragma once

#include "platform/ui/UiDialog.h"

#include <string>

class CBatscanSsConfirmDlg : public ui::UiDialog {
public:
    enum { IDD = 181 };
    explicit CBatscanSsConfirmDlg(QWidget* parent = nullptr);

    int m_nImages = 0; // this run
    int m_nTotal = 0;  // scanned in the room so far
    int m_nSpeed = 0;  // pages per minute
    int m_nRoom = 0;
    int m_nRoomImages = 0; // the room's expected images
    std::string m_strMark;
    int m_nChoice = -1;

protected:
    void DoDataExchange(ui::UiDataExchange& dx) override;
    bool OnInitDialog() override;
    bool PreTranslateKey(int vk, bool down) override;

private:
    void Choose(int choice);
};
