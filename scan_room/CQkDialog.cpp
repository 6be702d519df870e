/*
 * Collects preformatted lines before DoModal, copies them into list 1053 when the dialog opens,
 * and leaves the answer in m_nResult.
 */
#include "scan_room/CQkDialog.h"

CQkDialog::CQkDialog(QWidget* parent) : ui::UiDialog(IDD, parent) {}

void CQkDialog::AddLine(const std::string& seat, const std::string& ksh, const std::string& name) {
    const std::string gap(8, ' ');
    m_lines.push_back(seat + gap + ksh + gap + name);
}

// The lines are read once here, so one added while the dialog is open does not appear.
bool CQkDialog::OnInitDialog() {
    ui::UiDialog::OnInitDialog();
    auto list = GetDlgItem(1053);
    list.AddString("座位号   考生号      姓名");
    list.AddString(std::string(63, '-'));
    for (const auto& line : m_lines)
        list.AddString(line);
    return true;
}

void CQkDialog::OnOK() {
    m_nResult = 1;
    EndDialog(ui::IDOK);
}

void CQkDialog::OnCancel() {
    m_nResult = 2;
    EndDialog(ui::IDCANCEL);
}
