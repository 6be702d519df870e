// Dialog 142 "缺考确认": the absentees a roll-call card marked, for the operator to confirm.
// The owner adds one line per absentee, runs DoModal and reads m_nResult: 1 for "正确",
// 2 for "错误", Escape or the close box.
#pragma once

#include "platform/ui/UiDialog.h"

#include <string>
#include <vector>

class CQkDialog : public ui::UiDialog {
public:
    enum { IDD = 142 };
    explicit CQkDialog(QWidget* parent = nullptr);

    // Seat, examinee number and name, eight blanks between them, also when a field is empty.
    void AddLine(const std::string& seat, const std::string& ksh, const std::string& name);
    const std::vector<std::string>& Lines() const { return m_lines; }

    int m_nResult = 2;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    std::vector<std::string> m_lines;
};
