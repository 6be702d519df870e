// Dialog 198 "设置检查点": one of the page's 16 check points; its search size is fixed.
#pragma once

#include "template_editor/CMbPointDlg.h"

class CMbJcdDlg : public CMbPointDlg {
public:
    enum { IDD = 198 };
    explicit CMbJcdDlg(CMbView& view);

protected:
    bool OnInitDialog() override;
    void ShowPoint(const TMbLocateImg& point) override;
    void ShowEmptySlot(int slot) override;
    void SetSearch(TMbLocateImg& point) const override;
};
