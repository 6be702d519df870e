// The result viewer: everything the scanning screens hold for one examinee. The page images and cut
// blocks are listed on the left, the chosen image is shown with its page's result string drawn over
// it, and the page's answers can be corrected page by page. Only "保存退出-F5" hands back the tagged
// answer text (DoModal gives IDOK); the screen writes it into its list.
#pragma once

#include "app/CEditListCtrl.h"
#include "app/CMyImageViewCtrl.h"
#include "common/CClips.h"
#include "common/CUser.h"
#include "common/PageGroupNames.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiSurfaceView.h" // completes the view pointer of the image view

#include <QTreeWidget>

#include <string>
#include <vector>

class CViewOMRDlg : public ui::UiDialog {
public:
    static constexpr int IDD = 182;
    enum {
        IDC_EXAMINEE_NO = 1050,
        IDC_NAME = 1372,
        IDC_AB = 1484,
        IDC_ABSENT = 1367,
        IDC_SAVE_EXIT = 1024,
        IDC_NO_SAVE_EXIT = 1033,
        IDC_FILES = 1052,
        IDC_RESULTS = 1284,
        IDC_IMAGE_BOX = 1489,
        IDC_RESULT_BOX = 1493,
        IDC_HINT = 1490,
        IDC_FRAME = 1320,
    };
    // What an entry of the file list stands for, kept beside the list rather than read back from its
    // text (a question text may itself hold "大题第").
    struct FileItem {
        int page = 0;  // the page shown, or the block's page
        int clip = -1; // index into m_clips for a cut block, -1 for a page image
    };

    CViewOMRDlg();
    ~CViewOMRDlg() override;

    void SetExaminee(int testh, std::string kmh, std::string shownNo, std::string key, std::string name,
                     std::string answers, std::string ab, std::string absent, std::string resultStrings,
                     int pagesPerPaper, std::vector<CClips> clips, PageGroupNames groups, int firstPage);
    // Shows the entry selected in the file list, after keeping the edits of the page shown so far.
    void ShowPageImage();
    bool StorePageEdits();
    void OnSaveExit();
    void OnNoSaveExit();
    // The path of a cut block's image: its own file type (in lower case) when it has one.
    std::string ClipImagePath(const CClips& clip) const;

    CEditListCtrl m_list;
    int m_testh = 0;
    std::string m_kmh;
    std::string m_shownNo, m_key, m_name;
    int m_pagesPerPaper = 0;
    std::vector<CClips> m_clips;
    PageGroupNames m_pageGroups;
    std::string m_answers, m_ab, m_absent, m_resultStrings;
    std::string m_currentPage;
    int m_firstPage = 1;
    int m_result = 2;
    int m_f5 = 0;
    CUser m_user; // the logged-in user, whose right 9 allows saving
    std::vector<FileItem> m_items;
    int m_shownItem = -1; // the entry of m_items whose image and rows are shown
    CMyImageViewCtrl m_view;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool PreTranslateKey(int vk, bool down) override;

private:
    void LoadImage(const std::string& path);
};
