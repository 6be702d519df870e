// A one-picture viewer: shows a packed DIB handed over by its opener. No screen opens it.
#pragma once

#include "app/CMyImageViewCtrl.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiSurfaceView.h" // completes the view pointer of the image view

#include <memory>

class CViewImageDLG : public ui::UiDialog {
public:
    static constexpr int IDD = 162;
    enum { IDC_FRAME = 1320 };

    CViewImageDLG() : ui::UiDialog(IDD) {}

    std::unique_ptr<unsigned char[]> m_dib; // freed once the view has taken the picture
    CMyImageViewCtrl m_view;

protected:
    bool OnInitDialog() override;
};
