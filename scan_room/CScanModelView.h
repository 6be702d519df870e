// Form 101, the blank-sheet screen: unfilled answer sheets of a subject are scanned page by page
// into the subject's blank folder, looked at binarised, and uploaded with the deskew reference
// image "form.tif". Its scanner part delivers the pages; nothing is recognised here.
#pragma once

#include "app/CMyImageViewCtrl.h"
#include "app/CTwain.h"
#include "common/CScaner.h"
#include "common/CUser.h"
#include "common/Km.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiSurfaceView.h"

#include <memory>
#include <string>
#include <vector>

class CMainFrame;

class CScanModelView : public ui::UiDialog, public CTwain {
public:
    enum { IDD = 101 };
    // frame may be null (no scanner hand-over to the frame then).
    CScanModelView(const CUser& user, CMainFrame* frame);
    ~CScanModelView() override;

    void OnScan();
    void OnSelectScanner();
    void OnBarcodeBinarize();
    void OnOmrBinarize();
    void UploadAllCards();
    void MakeDeskewImage();
    void UploadDeskewImage();
    void ShowBlankImage();
    void OnSubjectChanged();

    int BeforeAcquire() override;
    int ShouldTransfer(const TW_IMAGEINFO& info) override;
    void OnImageReceived(int tag, HGLOBAL bitmap, const TW_IMAGEINFO& info) override;

    CMyImageViewCtrl& ImageView() { return m_view; }

protected:
    void OnInitialUpdate() override;
    void OnDestroyView() override;
    void DoDataExchange(ui::UiDataExchange& dx) override;

private:
    void Acquire();
    // Empty after showing why when the subject's folders cannot be named.
    std::string MakeBlankImagePath();
    std::string FormImagePath();
    void ClearCropBorders();
    const Km* ChosenSubject() const;
    void Message(const std::string& text);

    CUser user_;
    CMainFrame* frame_;
    std::string m_subjectText;
    std::string m_paperType;
    std::vector<Km> m_subjects;
    std::vector<CScaner> m_scanners;
    int m_pageCounter = 0;
    std::unique_ptr<CGxImage> m_keptFront;
    // Set when a page could not be stored: the run ends before the next sheet is fed.
    bool m_stopRun = false;
    CMyImageViewCtrl m_view;
};
