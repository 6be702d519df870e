// Form 217, the recognition check screen: the subject's recognised examinees listed by a query, a
// re-check or in batches of a checking run; each examinee's pages shown with the stored result
// drawn over them and the page's answers in an editable list; marks "没问题" / "有问题" with a
// note, and corrections of the answers, the card type and the absent flag. Every change goes to
// the server at once; the screen keeps nothing on disk.
#pragma once

#include "app/CEditListCtrl.h"
#include "app/CInstalledFiles.h"
#include "app/CMyImageViewCtrl.h"
#include "app/CSortListCtrl.h"
#include "common/CUser.h"
#include "common/PageGroupNames.h"
#include "data/COmrCheckEntity.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiSurfaceView.h" // completes the view pointer of the image view

#include <QTreeWidget>

#include <map>
#include <optional>
#include <string>
#include <vector>

class FormGrowLayout;

class CKsOmrCheckView : public ui::UiDialog, public CInstalledFiles {
public:
    enum { IDD = 217 };
    enum {
        IDC_ROOM = 1049,
        IDC_ABSENT_FILTER = 1367,
        IDC_WITH_BLANKS = 1450,
        IDC_MULTI_IN_SINGLE = 1459,
        IDC_MAXIMUM = 1104,
        IDC_SCAN_FILTER = 1456,
        IDC_CHECK_FILTER = 1457,
        IDC_PAGE = 1377,
        IDC_EXAMINEE = 1050,
        IDC_NAME = 1372,
        IDC_CARD = 1198,
        IDC_ABSENT = 1461,
        IDC_NOTE = 1465,
        IDC_NEXT = 1466,
        IDC_QUERY = 1452,
        IDC_START_STOP = 1453,
        IDC_RECHECK = 1479,
        IDC_STATISTICS = 1467,
        IDC_CHECK_OK = 1463,
        IDC_CHECK_PROBLEM = 1464,
        IDC_MODIFY = 1024,
        IDC_NEXT_PAGE = 1468,
        IDC_EXAMINEES = 1034,
        IDC_RESULTS = 1284,
        IDC_FRAME = 1320,
    };
    // Columns of the examinee list.
    enum {
        COL_ROOM,
        COL_SEAT,
        COL_NUMBER,
        COL_NAME,
        COL_SCAN,
        COL_STATE,
        COL_ABSENT,
        COL_AB,
        COL_ANSWERS,
        COL_NOTE,
        COL_KSH
    };

    explicit CKsOmrCheckView(const CUser& user);
    ~CKsOmrCheckView() override;

    void LoadTemplate();
    void TemplateInstalled() override { LoadTemplate(); }

    void OnQuery();
    void FillExamineeList(const std::vector<COmrCheckEntity>& rows);
    void OnStartStop();
    void SetRunning(bool on);
    int FetchNextBatch();
    int SelectNextExaminee();
    int ShowOmrResult(int row);
    void ShowPage();
    std::string LoadStoredResults(const std::string& ksh);
    void OnPageChanged();
    void OnNextPage();
    int CommitPageEdits();
    int SetCheckResult(int withoutProblem);
    void OnModify();
    void OnRecheck();
    void OnStatistics();

    CSortListCtrl& ExamineeList() { return m_examineeList; }
    CEditListCtrl& ResultList() { return m_resultList; }
    CMyImageViewCtrl& ImageView() { return m_imageView; }
    const PageGroupNames& PageGroups() const { return m_pageGroups; }
    bool Running() const { return m_running; }
    int CurrentRow() const { return m_currentRow; }
    const std::string& CurrentExaminee() const { return m_currentKsh; }
    const std::string& TaggedAnswers() const { return m_tagged; }
    const std::string& CorrectedAnswers() const { return m_corrected; }

protected:
    void OnInitialUpdate() override;
    void OnDestroyView() override;
    void DoDataExchange(ui::UiDataExchange& dx) override;
    bool PreTranslateKey(int vk, bool down) override;

private:
    void InitExamineeList();
    void InitResultList();
    void LayoutControls();
    void ClearListing();
    // The controls read, the list emptied and the check filter's code; nothing (after showing why)
    // when the controls or the filter do not read.
    std::optional<int> StartListing();
    std::string PageKey() const;

    CUser m_user;
    // Values exchanged with the controls.
    int m_room = 0;
    int m_absentIndex = 0;
    int m_withBlanks = 0;
    int m_multiInSingle = 0;
    int m_maximum = 2400;
    int m_scanIndex = 1;
    int m_checkIndex = 0;
    int m_pageIndex = 0;
    std::string m_examineeNo;
    std::string m_name;
    int m_cardIndex = -1;
    int m_absent = 0;
    std::string m_note;
    int m_next = 1;

    CSortListCtrl m_examineeList;
    CEditListCtrl m_resultList;
    CMyImageViewCtrl m_imageView;
    PageGroupNames m_pageGroups;
    std::map<std::string, std::string> m_storedResults; // ksh -> stored result text of every page
    std::string m_tagged;                               // the shown examinee's answers by page and group
    std::string m_corrected;                            // the same joined as the server keeps them
    std::string m_beyondGroups; // stored answers past the template's groups, sent on as stored
    std::string m_currentKsh;
    int m_currentRow = -1;
    bool m_running = false;
    FormGrowLayout* m_layout = nullptr; // owned by the form
};
