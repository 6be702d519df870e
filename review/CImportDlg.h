// The room number question: a subject shown, a room number typed in. Modeless: the caller creates
// it with Create, shows it, and reads m_code and m_room once it has ended.
#pragma once

#include "platform/ui/UiDialog.h"

#include <string>

class CImportDlg : public ui::UiDialog {
public:
    static constexpr int IDD = 151;
    enum { IDC_SUBJECT = 1099, IDC_ROOM = 1100 };

    explicit CImportDlg(QWidget* parent = nullptr);

    void SetSubject(std::string subject) { m_subject = std::move(subject); }
    // The dialog as a window of its own beside parent, hidden until shown.
    bool Create(QWidget* parent);

    int m_code = 7; // 1 after a valid OK, 7 after Cancel
    std::string m_subject;
    std::string m_room;

protected:
    void DoDataExchange(ui::UiDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;
};
