// Dialog 172: the recognition result of one scanned sheet as a list of (field, value) rows,
// with three actions: score the answers on the server, store them as the subject's standard
// answer, and export the list to a spreadsheet. It also carries the two exports the scanning
// screens use for a room's or site's examinees; a caller creates a dialog only to call them.
//
// The dialog reads the logged-in user from m_user, which the caller copies in before DoModal or
// an export (the scanning screens hold their own copy of the user).
#pragma once

#include "app/CSortListCtrl.h"
#include "common/CUser.h"
#include "common/KS.h"
#include "common/OMR.h"
#include "platform/ui/UiDialog.h"

#include <QTreeWidget>

#include <string>
#include <vector>

class COmrDialog : public ui::UiDialog {
public:
    enum { IDD = 172 };
    explicit COmrDialog(QWidget* parent = nullptr);
    ~COmrDialog() override;

    void SetOmr(OMR omr);

    // One row per examinee: examinee number and answers in question order, into the sheet
    // "扫描结果". Returns the text to show: "没有数据需要保存", "导出成功" or the sheet file's error.
    std::string ExportScanResults(const std::string& columnTemplate, std::vector<KS> examinees,
                                  const std::string& fileName);
    // Per question and option: how many examinees chose it and their share, into the sheet
    // "选择情况分析表". Returns the text to show, as ExportScanResults.
    std::string ExportChoiceAnalysis(const std::string& columnTemplate, std::vector<KS> examinees,
                                     const std::string& fileName);

    // An examinee's objective answers in question order (pages joined for the user's subject).
    std::vector<std::string> AnswerList(const std::string& kgstr) const;

    void InitList();
    void FillResultList();
    void OnScore();
    void OnSaveStandardAnswer();
    void OnExportExcel();

    CUser m_user;
    CSortListCtrl m_list;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    OMR m_omr;
};
