// One examinee's scanned pages and cut blocks: the chosen picture with its page's result string drawn
// over it, and the page's objective answers two groups to a row. The operator may correct a page's
// answers (page result editor) or the sheet's objective answers (answer entry), then leaves with
// "保存退出-F4" (result 1) or "退出" (result 2); the opener reads m_result and m_output. No screen
// opens it.
#pragma once

#include "app/CMyImageViewCtrl.h"
#include "app/CSortListCtrl.h"
#include "common/CClips.h"
#include "common/CUser.h"
#include "common/PageGroupNames.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiSurfaceView.h" // completes the view pointer of the image view

#include <QTreeWidget>

#include <array>
#include <string>
#include <vector>

class CKsImageDLG : public ui::UiDialog {
public:
    static constexpr int IDD = 163;
    enum {
        IDC_SHOWN_NO = 1237,
        IDC_NAME = 1238,
        IDC_AB = 1309,
        IDC_ABSENT = 1307,
        IDC_PAGES = 1242,
        IDC_CLIPS = 1236,
        IDC_PICTURE_BOX = 1092,
        IDC_FRAME = 1320,
        IDC_RESULTS = 1312,
        IDC_DISPLAY = 1306,
        IDC_MODIFY = 1294,
        IDC_VIEW_ANSWERS = 1264,
        IDC_SAVE_EXIT = 1024,
        IDC_EXIT = 1314,
    };
    // Cell colours (text, background) of the group, result and middle columns.
    static constexpr ui::UiColor kText = ui::UiRgb(37, 40, 23);
    static constexpr ui::UiColor kGroupBack = ui::UiRgb(224, 222, 216);
    static constexpr ui::UiColor kResultBack = ui::UiRgb(202, 236, 238);
    static constexpr ui::UiColor kMiddleBack = ui::UiRgb(38, 91, 102);

    CKsImageDLG();
    ~CKsImageDLG() override;

    void SetExaminee(int testh, std::string kmh, std::string shownNo, std::string ksh, std::string name,
                     int pageCount, std::vector<CClips> clips, PageGroupNames groups, std::string answers,
                     std::string ab, std::string absent, std::string resultStrings);

    // Handlers of the two lists' selection (or double-click), of "修改识别结果" (and a double-click on
    // the result list) and of "查看客观答案".
    void OnPageSelect();
    void OnClipSelect();
    void OnModifyResult();
    void OnViewAnswers();
    void ShowPageResults(const std::string& page, const std::string& pageAnswers);

    // Rows of five cells for a page: two groups to a row, each its display form and its answers,
    // an empty middle cell; a row without a second group ends in two empty cells.
    static std::vector<std::array<std::string, 5>> PairedRows(const std::vector<std::string>& groups,
                                                              const std::string& pageAnswers);

    int m_testh = 0;
    std::string m_kmh, m_shownNo, m_ksh, m_name;
    int m_pageCount = 0;
    std::vector<CClips> m_clips;
    PageGroupNames m_pageGroups;
    std::string m_answers, m_ab, m_absent, m_resultStrings;
    int m_result = 0; // 1 save and exit, 2 exit
    std::string m_output;
    CUser m_user; // the logged-in user: right 9, and the subject's page count
    CSortListCtrl m_results;
    CMyImageViewCtrl m_view;

protected:
    bool OnInitDialog() override;
    bool PreTranslateKey(int vk, bool down) override;

private:
    void ShowPicture(const std::string& path);
    void DrawPageResult(const std::string& page);
    void Leave(int result);
};
