// The scan result confirmation: two results of one sheet side by side, before and after checking,
// and the operator's word on which one is right. The caller sets both with SetResults, runs DoModal
// and reads GetResult; the dialog stores nothing.
#pragma once

#include "common/OMR.h"
#include "platform/ui/UiDialog.h"

#include <string>
#include <vector>

class CheckResultDlg : public ui::UiDialog {
public:
    static constexpr int IDD = 145;
    enum { IDC_BEFORE = 1073, IDC_AFTER = 1074, IDC_CHOICE = 1079, IDC_CONFIRM = 1082 };

    explicit CheckResultDlg(QWidget* parent = nullptr);

    void SetResults(OMR before, OMR after);
    OMR GetResult() const { return m_chosen; }

    // The seven lines a record shows, label and field.
    static std::vector<std::string> ResultLines(const OMR& record);
    // Horizontal scroll extent of a record's list: 8 pixels per code-page byte of the longer of its
    // message and answers.
    static int HorizontalExtent(const OMR& record);

    void OnConfirm();

    OMR m_chosen;
    OMR m_resultBefore;
    OMR m_resultAfter;
    int m_choice = 0; // 0 the result before checking, 1 the one after, 2 neither

protected:
    bool OnInitDialog() override;
    void DoDataExchange(ui::UiDataExchange& dx) override;
};
