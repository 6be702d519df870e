/*
 * Shows the counts of a batch room run and records the operator's choice in m_nChoice. The owner
 * writes the public counts before DoModal; OnInitDialog derives the mark from the room's total and
 * expected images, and DoDataExchange ties them all to the controls.
 */
#include "scan_room/CBatscanSsConfirmDlg.h"

#include "platform/ui/UiDataExchange.h"
#include "scan_room/RunDialogKeyHook.h"

namespace {
constexpr RunDialogKeys kKeys{1454, 1444, 1024, 1033};
}

CBatscanSsConfirmDlg::CBatscanSsConfirmDlg(QWidget* parent) : ui::UiDialog(IDD, parent) {
    OnButton(1024, [this] { Choose(1); });
    OnButton(1444, [this] { Choose(2); });
    OnButton(1454, [this] { Choose(3); });
    OnButton(1033, [this] {
        // Drops a choice left from an earlier DoModal of the same object.
        m_nChoice = -1;
        OnCancel();
    });
}

void CBatscanSsConfirmDlg::Choose(int choice) {
    m_nChoice = choice;
    OnOK();
}

void CBatscanSsConfirmDlg::DoDataExchange(ui::UiDataExchange& dx) {
    dx.Int(1338, m_nImages);
    dx.Int(1341, m_nTotal);
    dx.Int(1339, m_nSpeed);
    dx.Int(1049, m_nRoom);
    dx.Int(1340, m_nRoomImages);
    dx.Text(1342, m_strMark);
}

bool CBatscanSsConfirmDlg::OnInitDialog() {
    // Must be ready before the base class call, as nothing later in this method sends the members
    // to the controls.
    m_strMark = BatchRunMark(m_nTotal, m_nRoomImages);
    ui::UiDialog::OnInitDialog();
    GetDlgItem(1049).SetFont("黑体", 20, 200);
    GetDlgItem(1049).SetTextColor(ui::UiRgb(255, 0, 0));
    GetDlgItem(1342).SetTextColor(ui::UiRgb(255, 0, 0));
    GetDlgItem(1024).SetFocus();
    return true;
}

bool CBatscanSsConfirmDlg::PreTranslateKey(int vk, bool down) {
    return ui::UiDialog::PreTranslateKey(vk, down) || PostRunDialogKey(*this, kKeys, vk, down, true);
}
