// The worker of the progress dialog's list modes: walks the selected or all rows of the owner's
// unrecognised list. It runs on the dialog's UiWorker, which the dialog owns and joins.
#pragma once

class COmrProgressDlg;

class COmrProgressThread {
public:
    COmrProgressDlg* m_pDlg = nullptr;
    int Run();
};
