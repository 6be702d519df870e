/*
 * Copies both controls into m_ab and m_count on OK; if that exchange fails, the dialog stays open
 * and m_ok is unchanged.
 */
#include "app/CMNScanDLG.h"

#include "platform/ui/UiDataExchange.h"

CMNScanDLG::CMNScanDLG(QWidget* parent) : ui::UiDialog(IDD, parent) {}

void CMNScanDLG::DoDataExchange(ui::UiDataExchange& dx) {
    dx.Text(1105, m_ab);
    dx.Int(1104, m_count);
}

void CMNScanDLG::OnOK() {
    if (!UpdateData(true))
        return;
    m_ok = 1;
    EndDialog(ui::IDOK);
}

void CMNScanDLG::OnCancel() {
    m_ok = 0;
    ui::UiDialog::OnCancel();
}
