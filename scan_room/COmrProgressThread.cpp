/*
 * Chooses between the two list walks by the owner's all-rows flag and returns when the walk has
 * ended.
 */
#include "scan_room/COmrProgressThread.h"

#include "scan_room/COmrProgressDlg.h"

int COmrProgressThread::Run() {
    if (m_pDlg->m_bAllRows)
        m_pDlg->RecognizeAll();
    else
        m_pDlg->RecognizeSelected();
    return 0;
}
