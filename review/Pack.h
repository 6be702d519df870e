// The failed-page completion: a page that recognition failed on again while the operator re-processes
// it. The operator completes its fields by hand (result 1), turns it and sends it back to recognition
// (result 2, with the turned copy in m_rerecognizeImage), or gives up (-1; "终止" also ends the run).
// A list of the examinees with unrecognised pages helps to pick the examinee and the page.
#pragma once

#include "app/CMyImageViewCtrl.h"
#include "app/CSortListCtrl.h"
#include "common/OMR.h"
#include "common/PageGroupNames.h"
#include "image/CGxImage.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiSurfaceView.h" // completes the view pointer of the image view
#include "review/SheetChecks.h"

#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

class CReviewOwner;

class Pack : public ui::UiDialog {
public:
    static constexpr int IDD = 146;
    enum {
        IDC_RERECOGNIZE = 1177,
        IDC_ROTATE = 1203,
        IDC_ABORT = 1217,
        IDC_EDIT_ANSWERS = 1197,
        IDC_FIND = 1481,
        IDC_NAME = 1372,
        IDC_EXAMINEES = 1034,
        IDC_MESSAGE = 1092,
        IDC_FRAME = 1320,
        IDC_EXAMINEE_NO = 1050,
        IDC_PAGE = 1015,
        IDC_SEAT = 1086,
        IDC_ROOM = 1049,
        IDC_ANSWERS = 1142,
        IDC_AB = 1198,
        IDC_KIND = 1205,
    };

    Pack();
    ~Pack() override;

    void SetOmr(OMR omr) { m_omr = std::move(omr); }
    // A copy of the screen's page image; the view owns it from the opening on.
    void SetImageHandle(std::unique_ptr<CGxImage> image) { m_image = std::move(image); }

    void OnRerecognize();
    void OnRotate();
    void OnAbort();
    void OnEditAnswers();
    void FindByName();
    void LoadUnrecognized();
    // A click on the examinee list: takes the selected row's examinee and, when no page is typed, its
    // first unrecognised page.
    void OnExamineeClick();

    int m_result = -1; // 1 completed, 2 re-recognise, -1 not completed
    int m_rotated = 0;
    std::unique_ptr<CGxImage> m_image;
    std::unique_ptr<CGxImage> m_rerecognizeImage; // the caller's once m_result is 2
    PageGroupNames m_pageGroups;
    CReviewOwner* m_owner = nullptr; // the exam-room or exam-site screen
    std::vector<std::string> m_kindNames;
    CSortListCtrl m_examinees;
    SheetTexts m_texts;
    std::string m_message;
    OMR m_omr;
    CMyImageViewCtrl m_view;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(ui::UiDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;
    bool PreTranslateKey(int vk, bool down) override;
};
