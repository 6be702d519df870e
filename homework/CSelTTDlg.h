// Dialog 211: the teacher narrows the choice of a question set by term, subject, grade and class;
// the class's sets of that subject come from the server, and a double click on one hands it back
// to the homework screen. The dialog keeps nothing between runs.
#pragma once

#include "app/CSortListCtrl.h"
#include "common/TT.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiSurfaceView.h"

#include <QTreeWidget>

class CZyScanView;

class CSelTTDlg : public ui::UiDialog {
public:
    enum { IDD = 211 };
    explicit CSelTTDlg(QWidget* parent = nullptr);

    int GetTermId() const;
    int GetGradeNo() const;
    int GetClassNo() const;
    std::string GetSubjectCode() const;

    void FillChoices();
    void FillGrades(int term);
    void FillClasses(int term, int grade);
    void FillSets();
    // A double click on row (-1 beside the rows).
    void OnSetDblClk(int row);

    CSortListCtrl& SetList() { return m_setList; }

    CZyScanView* m_owner = nullptr;
    TT m_result;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(ui::UiDataExchange& dx) override;

private:
    void InitSetList();
    std::string ComboText(int id) const;

    CSortListCtrl m_setList;
    int m_subjectIndex = -1;
    int m_gradeIndex = -1;
    int m_classIndex = -1;
    int m_termIndex = -1;
};
