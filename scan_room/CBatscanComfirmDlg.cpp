/*
 * Shows the counts of a room's run and lets the operator save, skip or go back. The two saving
 * buttons pass through OnSave, which may ask first; the other two set m_nChoice themselves and
 * close at once. The error and missing counts decide both the colour of the save button and
 * whether the question comes up.
 */
#include "scan_room/CBatscanComfirmDlg.h"

#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDataExchange.h"
#include "scan_room/RunDialogKeyHook.h"

namespace {
constexpr RunDialogKeys kKeys{1002, 1364, 1024, 1033};
constexpr ui::UiColor kRed = ui::UiRgb(255, 0, 0);
} // namespace

CBatscanComfirmDlg::CBatscanComfirmDlg(QWidget* parent) : ui::UiDialog(IDD, parent) {
    OnButton(1024, [this] { OnSave(1); });
    OnButton(1364, [this] { OnSave(2); });
    OnButton(1002, [this] {
        m_nChoice = 3;
        OnOK();
    });
    OnButton(1033, [this] {
        m_nChoice = 4;
        PostCommand(ui::IDCANCEL);
    });
}

void CBatscanComfirmDlg::SetSummary(int room, int images, int speed, int errorImages, int missingImages,
                                    int unrecognised) {
    m_nRoom = room;
    m_nImages = images;
    m_nSpeed = speed;
    m_nErrors = errorImages;
    m_nMissing = missingImages;
    m_nUnrecognised = unrecognised;
}

// The ids do not follow the order of SetSummary's parameters: 1363 is the missing count and 1362
// the error count.
void CBatscanComfirmDlg::DoDataExchange(ui::UiDataExchange& dx) {
    dx.Int(1363, m_nMissing);
    dx.Int(1362, m_nErrors);
    dx.Int(1359, m_nImages);
    dx.Int(1360, m_nSpeed);
    dx.Int(1049, m_nRoom);
    dx.Int(1361, m_nUnrecognised);
}

bool CBatscanComfirmDlg::OnInitDialog() {
    ui::UiDialog::OnInitDialog();
    // The counts do not change while the dialog is open, so the colours are set once.
    GetDlgItem(1049).SetTextColor(kRed);
    GetDlgItem(1363).SetTextColor(kRed);
    // The same test makes OnSave ask, so a red save button tells the operator beforehand that a
    // question will follow.
    if (RunSaveNeedsQuestion(m_nErrors, m_nMissing))
        GetDlgItem(1024).SetTextColor(kRed);
    GetDlgItem(1049).SetFont("黑体", 24, 200);
    GetDlgItem(RunDialogFocusId(m_nUnrecognised, m_nErrors)).SetFocus();
    return true;
}

// A "No" to the question keeps the dialog open with the choice it had before.
void CBatscanComfirmDlg::OnSave(int choice) {
    const int before = m_nChoice;
    m_nChoice = choice;
    // When no question is needed the message box is skipped and the save goes straight on to OnOK.
    if (RunSaveNeedsQuestion(m_nErrors, m_nMissing) &&
        ui::UiCommonDialogs::MessageBox(RunSaveQuestion(m_nErrors, m_nMissing), {}, ui::MB_YESNO, Widget()) !=
            ui::IDYES) {
        m_nChoice = before;
        return;
    }
    OnOK();
}

// The base class sees the key first; only a key it does not take is tried as a run key.
bool CBatscanComfirmDlg::PreTranslateKey(int vk, bool down) {
    return ui::UiDialog::PreTranslateKey(vk, down) || PostRunDialogKey(*this, kKeys, vk, down, true);
}
