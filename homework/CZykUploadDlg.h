// Dialog 208 "上传作业卡进度": a progress window of the homework upload with a progress bar and
// three texts. Nothing opens or fills it; it shows its layout as it stands.
#pragma once

#include "platform/ui/UiDialog.h"

class QWidget;

class CZykUploadDlg : public ui::UiDialog {
public:
    enum { IDD = 208 };

    explicit CZykUploadDlg(QWidget* parent) : ui::UiDialog(IDD, parent) {}
};
