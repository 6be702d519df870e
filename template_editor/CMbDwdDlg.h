// Dialog 196 "设置定位点": one of the page's 35 positioning points, with its search size
// (length and width) besides the name, type and match rate.
#pragma once

#include "template_editor/CMbPointDlg.h"

class CMbDwdDlg : public CMbPointDlg {
public:
    enum { IDD = 196 };
    explicit CMbDwdDlg(CMbView& view);

    int m_length = 0;
    int m_width = 0;

protected:
    void DoDataExchange(ui::UiDataExchange& dx) override;
    void ShowPoint(const TMbLocateImg& point) override;
    void ShowEmptySlot(int slot) override;
    void SetSearch(TMbLocateImg& point) const override;
};
