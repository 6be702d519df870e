/*
 * Shows a page image beside its answer rows and hands back the edited answer text. OnInitDialog
 * splits m_answers into rows by group name; OnSave, run by the button or F4, joins them again into
 * m_output and closes. The image moves into the view on opening, so m_image is empty afterwards.
 */
#include "review/CPageOmr.h"

#include "platform/ui/UiSurfaceView.h"
#include "recognition/ResultDraw.h"
#include "review/ResultList.h"
#include "review/ReviewPrompts.h"

#include <QTreeWidget>

CPageOmr::CPageOmr() : ui::UiDialog(IDD) {
    OnButton(IDC_SAVE, [this] { OnSave(); });
}

CPageOmr::~CPageOmr() = default;

bool CPageOmr::OnInitDialog() {
    ui::UiDialog::OnInitDialog();
    m_view.m_keepZoom = true;
    m_view.CreateAtControl(*this, IDC_FRAME);
    m_view.FitWidth();
    m_view.ClearDisplay();
    m_list.SubclassDlgItem(IDC_RESULTS, *this);
    InitResultList(m_list);
    SetResultRows(m_list, FillPageRows(m_groupNames, m_answers));
    if (m_image) {
        m_view.m_image = std::move(m_image);
        m_view.DisplayImage();
        drawResultString(&m_view, m_resultString, false, true);
    }
    GetDlgItem(IDC_HINT).SetTextColor(ui::UiRgb(255, 0, 0));
    if (!m_user.CanModifyResults())
        GetDlgItem(IDC_SAVE).EnableWindow(false);
    return true;
}

void CPageOmr::OnSave() {
    // Checked again here because F4 calls OnSave directly, past the disabled button.
    if (!m_user.CanModifyResults()) {
        ShowMessage("您没有权限修改答案");
        return;
    }
    m_result = 1;
    std::string text;
    // Rows that do not join leave the dialog open and m_output unchanged.
    if (!JoinResultRows(m_list, text))
        return;
    m_output = text;
    EndDialog(ui::IDOK);
}

// Enter belongs to the list's editor; only the save button and F4 close with a result.
void CPageOmr::OnOK() {}

void CPageOmr::OnCancel() {
    m_result = 2;
    EndDialog(ui::IDCANCEL);
}

bool CPageOmr::PreTranslateKey(int vk, bool down) {
    if (down && vk == ui::VK_F4) {
        // Must precede OnSave, which joins the rows as the list holds them.
        m_list.CommitEdit();
        OnSave();
        return true;
    }
    return ui::UiDialog::PreTranslateKey(vk, down);
}
