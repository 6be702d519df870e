/*
 * Hands the waiting picture to the view once, then frees the dialog's own copy.
 */
#include "review/CViewImageDLG.h"

bool CViewImageDLG::OnInitDialog() {
    ui::UiDialog::OnInitDialog();
    m_view.CreateAtControl(*this, IDC_FRAME);
    if (m_dib) {
        m_view.LoadDIB(m_dib.get());
        m_view.DisplayImage();
        m_dib.reset();
    }
    return true;
}
