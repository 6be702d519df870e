/*
 * Shows the figures of a finished batch and turns one button press or key into m_nChoice. Choices
 * 1 to 3 go through Choose, which stores the number before OnOK closes the dialog, so the owner
 * finds it set once DoModal returns. Choice 4 leaves by a posted cancel command instead.
 */
#include "scan_room/CBatchscanKcConfirmDlg.h"

#include "scan_room/RunDialogKeyHook.h"

#include <string>

namespace {
// The ids stand in the order of choices 3, 2, 1 and 4.
constexpr RunDialogKeys kKeys{1002, 1364, 1024, 1033};
}

CBatchscanKcConfirmDlg::CBatchscanKcConfirmDlg(QWidget* parent) : ui::UiDialog(IDD, parent) {
    OnButton(1024, [this] { Choose(1); });
    OnButton(1364, [this] { Choose(2); });
    OnButton(1002, [this] { Choose(3); });
    OnButton(1033, [this] {
        m_nChoice = 4;
        PostCommand(ui::IDCANCEL);
    });
}

// Only stores the values; OnInitDialog writes them to the controls once, so a later call does not
// change an open dialog.
void CBatchscanKcConfirmDlg::SetSummary(const std::string& siteName, int images, int speed, int toSave,
                                        int errorImages) {
    m_strSite = siteName;
    m_nImages = images;
    m_nSpeed = speed;
    m_nToSave = toSave;
    m_nErrors = errorImages;
}

void CBatchscanKcConfirmDlg::Choose(int choice) {
    m_nChoice = choice;
    OnOK();
}

bool CBatchscanKcConfirmDlg::OnInitDialog() {
    ui::UiDialog::OnInitDialog();
    SetDlgItemText(1374, m_strSite);
    SetDlgItemText(1359, std::to_string(m_nImages));
    SetDlgItemText(1360, std::to_string(m_nSpeed));
    SetDlgItemText(1014, std::to_string(m_nToSave));
    SetDlgItemText(1362, std::to_string(m_nErrors));
    return true;
}

// Every key-down of the four keys acts; nothing is skipped after it.
bool CBatchscanKcConfirmDlg::PreTranslateKey(int vk, bool down) {
    return PostRunDialogKey(*this, kKeys, vk, down, false) || ui::UiDialog::PreTranslateKey(vk, down);
}
