// The page result editor: the page image on the left, one editable row per answer group of the
// page on the right. The opener sets the members, runs DoModal and, when m_result is 1, takes
// m_output; the dialog stores nothing itself.
#pragma once

#include "app/CEditListCtrl.h"
#include "app/CMyImageViewCtrl.h"
#include "common/CUser.h"
#include "image/CGxImage.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiSurfaceView.h" // completes the view pointer of the image view

#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

class CPageOmr : public ui::UiDialog {
public:
    static constexpr int IDD = 179;
    enum { IDC_SAVE = 1315, IDC_RESULTS = 1284, IDC_HINT = 1092, IDC_FRAME = 1320 };

    CPageOmr();
    ~CPageOmr() override;

    void OnSave();

    std::vector<std::string> m_groupNames; // the page's answer groups
    std::string m_answers;                 // page answer text to edit
    std::string m_resultString;            // drawn over the image; may be empty
    int m_result = 0;                      // 1 saved, 2 left with "退出"
    std::string m_output;                  // the edited page answer text
    std::unique_ptr<CGxImage> m_image;     // taken over by the view when the dialog opens
    CUser m_user;                          // the logged-in user, whose right 9 allows saving
    CMyImageViewCtrl m_view;
    CEditListCtrl m_list;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool PreTranslateKey(int vk, bool down) override;
};
