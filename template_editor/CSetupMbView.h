// Form 177, the template upload screen: sends a template file from the local disk to the server
// for the operator's subject and scanner. No menu opens it; it is a screen of the template maker
// for a frame that offers it.
#pragma once

#include "app/SubjectScannerLists.h"
#include "common/CScaner.h"
#include "common/CUser.h"
#include "common/Km.h"
#include "platform/ui/UiDialog.h"

#include <string>
#include <vector>

class CMainFrame;

class CSetupMbView : public ui::UiDialog {
public:
    enum { IDD = 177 };
    CSetupMbView(const CUser& user, CMainFrame* frame);

    void OnUpload();

protected:
    void OnInitialUpdate() override;
    void DoDataExchange(ui::UiDataExchange& dx) override;

private:
    void LoadLists();
    void FillSubjects();
    void FillScanners();
    void FillCombo(int id, const ComboEntries& entries);
    void Message(const std::string& text);

    CUser user_;
    CMainFrame* frame_;
    std::string m_subject;
    std::vector<Km> m_subjects;
    std::vector<CScaner> m_scanners;
};
