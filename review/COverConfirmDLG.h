// The overwrite confirmation: opened by a scanning screen while it handles a page, when the newly
// recognised sheet ("当前试卷", upper half) belongs to an examinee page that already holds a stored
// sheet ("原有试卷", lower half). The operator corrects the fields of both and accepts, refuses, or
// ends the whole run with "终止". The dialog stores nothing: the screen reads m_result, the field
// texts and m_storedImageShown afterwards.
#pragma once

#include "app/CMyImageViewCtrl.h"
#include "common/OMR.h"
#include "common/PageGroupNames.h"
#include "image/CGxImage.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiSurfaceView.h" // completes the view pointer of the image views
#include "review/SheetChecks.h"

#include <memory>
#include <string>
#include <vector>

class CReviewOwner;

class COverConfirmDLG : public ui::UiDialog {
public:
    static constexpr int IDD = 153;
    enum {
        IDC_MESSAGE = 1092,
        IDC_CHECKED = 1157,
        IDC_ABORT = 1218,
        IDC_EDIT_CURRENT = 1200,
        IDC_EDIT_STORED = 1202,
        IDC_FIND = 1481,
        IDC_NAME = 1372,
        IDC_FRAME_CURRENT = 1321,
        IDC_FRAME_STORED = 1322,
    };
    // Edit ids of one side.
    struct SideIds {
        int answers, examineeNo, page, room, seat, ab, kind;
    };
    static constexpr SideIds kCurrentIds{1151, 1150, 1149, 1148, 1152, 1199, 1206};
    static constexpr SideIds kStoredIds{1146, 1153, 1144, 1143, 1147, 1201, 1207};

    COverConfirmDLG();
    ~COverConfirmDLG() override;

    void SetCurrentOmr(OMR omr) { m_current = std::move(omr); }
    void SetStoredOmr(OMR omr) { m_stored = std::move(omr); }
    // A copy of the screen's page image; the new sheet's view owns it from the opening on.
    void SetImageHandle(std::unique_ptr<CGxImage> image) { m_image = std::move(image); }

    void OnAbort();
    void OnEditCurrent();
    void OnEditStored();
    void FindByName();

    std::vector<std::string> m_kindNames;
    int m_result = -1; // 1 accepted, -1 not accepted
    std::string m_message;
    std::string m_storedImagePath;
    int m_storedImageShown = 0;
    PageGroupNames m_pageGroups;
    CReviewOwner* m_owner = nullptr; // the exam-room or exam-site screen
    int m_bySeat = 0;                // the screen identified the sheet by its seat
    SheetTexts m_currentTexts, m_storedTexts;
    int m_checked = 1;
    std::string m_name;
    OMR m_stored, m_current;
    std::unique_ptr<CGxImage> m_image;
    CMyImageViewCtrl m_storedView, m_currentView;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(ui::UiDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;
    bool PreTranslateKey(int vk, bool down) override;

private:
    SheetTexts TextsOf(const OMR& omr) const;
    void EditSide(SheetTexts& texts, const SideIds& ids, CMyImageViewCtrl& view);
};
