#include "review/CImportDlg.h"

#include "platform/ui/UiDataExchange.h"
#include "platform/ui/UiIds.h"
#include "review/ReviewPrompts.h"

CImportDlg::CImportDlg(QWidget* parent) : ui::UiDialog(IDD, parent) {}

bool CImportDlg::Create(QWidget* parent) {
    return CreateModeless(parent);
}

void CImportDlg::DoDataExchange(ui::UiDataExchange& dx) {
    dx.Text(IDC_SUBJECT, m_subject);
    dx.Text(IDC_ROOM, m_room);
}

// Any text but the empty one is a room number: blanks are taken as typed.
void CImportDlg::OnOK() {
    UpdateData(true);
    if (m_room.empty()) {
        ShowMessage("试室号不能为空!");
        return;
    }
    m_code = 1;
    EndDialog(ui::IDOK);
}

void CImportDlg::OnCancel() {
    m_code = 7;
    EndDialog(ui::IDCANCEL);
}
