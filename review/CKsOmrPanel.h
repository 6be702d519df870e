// Form 219, the batch recognition panel: the examinees of one exam site with their stored results,
// each examinee's page-1 card image recognised again with the subject's template (all rows on a
// worker, or the selected row), one examinee's answers corrected in the page result editor, and all
// rows sent to the server with "保存". Nothing reaches the server before "保存".
#pragma once

#include "app/CMyImageViewCtrl.h"
#include "app/CSortListCtrl.h"
#include "common/CUser.h"
#include "common/OMR.h"
#include "common/PageGroupNames.h"
#include "image/CGxImage.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiSurfaceView.h" // completes the view pointer of the image view
#include "platform/ui/UiWorker.h"

#include <QTreeWidget>

#include <map>
#include <memory>
#include <string>

class CKsOmrThread;
class FormGrowLayout;
class TMbTemplate;

class CKsOmrPanel : public ui::UiDialog {
public:
    enum { IDD = 219 };
    enum {
        IDC_SUBJECT = 1099,
        IDC_SITE = 1370,
        IDC_REFRESH = 1180,
        IDC_RECOGNIZE_ALL = 1294,
        IDC_RECOGNIZE_SELECTED = 1230,
        IDC_SAVE = 1024,
        IDC_MODIFY = 1478,
        IDC_LIST = 1034,
        IDC_FRAME = 1320,
    };
    // Columns of the examinee list.
    enum { COL_NUMBER, COL_NAME, COL_STATUS, COL_ABSENT, COL_AB, COL_ERROR, COL_ANSWERS, COL_CODES, COL_KSH };

    explicit CKsOmrPanel(const CUser& user);
    ~CKsOmrPanel() override;

    void LoadTemplate();
    void LoadSites();
    void OnRefresh();
    void ShowExaminee(int row);
    // Loads and recognises one row on the UI thread; 1 when its image was found.
    int RecognizeRow(int row);
    void OnRecognizeAll();
    void OnRecognizeSelected();
    void OnModify();
    void OnSave();

    // The walk's hand-over, on the UI thread.
    void TakeWalkRow(int row, const std::string& path, bool found, const OMR& record,
                     std::unique_ptr<CGxImage> image);
    void EndWalk();
    bool Walking() const { return m_walking; }

    CSortListCtrl& ExamineeList() { return m_examineeList; }
    CMyImageViewCtrl& ImageView() { return m_imageView; }
    const std::map<std::string, std::string>& StoredResults() const { return m_storedResults; }
    bool HasTemplate() const { return m_template != nullptr; }
    int CurrentRow() const { return m_currentRow; }

protected:
    void OnInitialUpdate() override;
    void OnDestroyView() override;
    void DoDataExchange(ui::UiDataExchange& dx) override;
    bool PreTranslateKey(int vk, bool down) override;

private:
    void InitList();
    void LayoutControls();
    // The row's card image: page 1 under the examinee number of column 8; empty when that number
    // cannot name a file.
    std::string ImagePath(int row) const;
    // Writes a row from its recognition: the record when the image was found, else the missing path.
    void WriteRow(int row, bool found, const std::string& path, const OMR& record);
    // The answers of a page-1 answer text joined as the server keeps them.
    std::string JoinedAnswers(const std::string& page, const std::string& answers) const;
    void EnableWalkControls(bool enable);
    void StopWalk();

    CUser m_user;
    std::string m_subjectText;
    CSortListCtrl m_examineeList;
    CMyImageViewCtrl m_imageView;
    PageGroupNames m_pageGroups;
    std::map<std::string, std::string> m_storedResults;
    std::unique_ptr<TMbTemplate> m_template;
    int m_currentRow = -1;
    bool m_walking = false;
    FormGrowLayout* m_layout = nullptr; // owned by the form
    std::unique_ptr<CKsOmrThread> m_walk;
    // Last: joined before anything the walk uses goes.
    ui::UiWorker m_worker;
};
