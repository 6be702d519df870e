// The score dialog of a homework card page whose recognition failed: the page image with what was
// recognised drawn on it, the seat and page numbers, the recognition error and one editable score
// per box. The opener fills m_page and hands over the packed picture in m_dib, runs DoModal and,
// on IDOK, takes m_page back; the dialog stores nothing itself.
#pragma once

#include "app/CEditListCtrl.h"
#include "app/CMyImageViewCtrl.h"
#include "common/OMR_ZY.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiSurfaceView.h" // completes the view pointer of the image view

#include <QTreeWidget>

#include <memory>
#include <string>

class CZyOmrDlg : public ui::UiDialog {
public:
    static constexpr int IDD = 212;
    enum {
        IDC_SAVE = 1024,
        IDC_CANCEL = 1314,
        IDC_FRAME = 1320,
        IDC_SCORES = 1433,
        IDC_SEAT = 1434,
        IDC_PAGE = 1435,
        IDC_MESSAGE = 1436
    };
    static constexpr int kRows = OMR_ZY::kItemCount;

    CZyOmrDlg();
    ~CZyOmrDlg() override;

    // The manual entry of page processing: the dialog over a copy of page and a picture of the image
    // shown in view; true after "保存", with page replaced by the dialog's. page stays as it was
    // otherwise.
    static bool EnterByHand(OMR_ZY& page, const CGxImageView& view);

    // Takes the scores, seat and page number into m_page and closes with OK; a score outside 0 to 2
    // or a number that does not read keeps the dialog open.
    void OnSave();

    OMR_ZY m_page;                          // the page's result, read back after OK
    std::unique_ptr<unsigned char[]> m_dib; // the page picture; the dialog owns it from the hand-over
    int m_seat = 0;
    int m_pageNo = 0;
    std::string m_message;
    CMyImageViewCtrl m_view;
    CEditListCtrl m_scoreList;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(ui::UiDataExchange& dx) override;
    // Enter belongs to the grid's editor: only "保存" closes with a result.
    void OnOK() override;
};
