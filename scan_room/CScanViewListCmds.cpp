// The examinee list's commands: absent marks, initialising rows, blank pages for the missing pages,
// the next run taken as one examinee, looking through the examinees' pages and the result viewer.
// They change the list (and, for blank pages, the examinee's images); the server sees the changes
// with the next save.
#include "scan_room/CScanView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "review/CViewOMRDlg.h"
#include "scan_room/ListCommandRules.h"
#include "scan_room/RowColours.h"

#include <fmt/format.h>

void CScanView::ColourResetRow(int row) {
    const std::string state = m_examineeList.GetItemText(row, kColState);
    if (state == "正在扫描" || state == "已完成")
        ColourRow(row);
    else
        m_examineeList.SetRowColor(row, RowColours::kText, RowColours::kResetBack);
}

void CScanView::OnSetAbsent() {
    const int row = SelectedExamineeRow();
    if (row < 0)
        return;
    if (Ask(fmt::format("考生:{} 确实为缺考吗?", m_examineeList.GetItemText(row, kColExamineeNo))) !=
        ui::IDYES)
        return;
    m_examineeList.SetItemText(row, kColAbsent, "1");
    ColourRow(row);
}

void CScanView::OnSetNotAbsent() {
    const int row = SelectedExamineeRow();
    if (row < 0 || m_examineeList.GetItemText(row, kColAbsent) != "1")
        return;
    if (Ask(fmt::format("考生:{} 确实为不缺考吗?", m_examineeList.GetItemText(row, kColExamineeNo))) !=
        ui::IDYES)
        return;
    m_examineeList.SetItemText(row, kColAbsent, "0");
    ColourResetRow(row);
}

void CScanView::InitialiseRow(int row) {
    for (int column : {kColAnswers, kColAnswerCodes, kColRecognition, kColMessage})
        m_examineeList.SetItemText(row, column, "");
    m_examineeList.SetItemText(row, kColAbsent, "0");
    m_examineeList.SetItemText(row, kColState, "未扫描");
    m_examineeList.SetItemText(row, kColProgress,
                               std::string(static_cast<std::size_t>(std::max(m_nPages, 0)), '0'));
    ColourResetRow(row);
}

void CScanView::OnInitSelected() {
    const int row = SelectedExamineeRow();
    if (row < 0)
        return;
    if (Ask(fmt::format("确实要初始化考生:{} 的扫描数据吗?",
                        m_examineeList.GetItemText(row, kColExamineeNo))) != ui::IDYES)
        return;
    InitialiseRow(row);
}

void CScanView::OnInitAll() {
    const int rows = m_examineeList.GetItemCount();
    if (rows == 0) {
        Message("没有数据需要初始化!");
        return;
    }
    if (Ask("确实要初始化所有考生的扫描数据吗?") != ui::IDYES)
        return;
    for (int row = 0; row < rows; ++row)
        InitialiseRow(row);
}

void CScanView::OnBlankPaper() {
    const int row = SelectedExamineeRow();
    if (row < 0)
        return;
    const std::string number = m_examineeList.GetItemText(row, kColExamineeNo);
    const std::string storage = m_examineeList.GetItemText(row, kColStorageNo);
    if (m_examineeList.GetItemText(row, kColState) == "已完成") {
        Message("该试卷已扫描完成,无需补空白卷");
        return;
    }
    if (m_examineeList.GetItemText(row, kColAbsent) == "1" &&
        Ask("考生: " + number + "当前标志为缺考,确实为缺考吗?") == ui::IDYES)
        return;
    std::string progress = m_examineeList.GetItemText(row, kColProgress);
    const std::string missing = ListCommandRules::MissingPagesText(progress);
    if (Ask("考生: " + number + " " + missing + "\n确实要补空白卷吗?") != ui::IDYES)
        return;
    // The blank pages are answer-sheet pages, not roll-call cards.
    m_singleSheet = 0;
    const std::string blank = BlankPageImagePath();
    for (std::size_t i = 0; i < progress.size(); ++i) {
        if (progress[i] != '0')
            continue;
        // Without the installed blank page nothing would be stored behind the page's "1".
        if (!ShowImageFile(blank)) {
            Message("空白卷图片不存在:\n" + blank);
            return;
        }
        std::string error;
        if (SaveCutRegions(m_roomText, storage, fmt::format("{}", i + 1), 0, 0, error) < 1) {
            Message(error);
            return;
        }
        progress[i] = '1';
        m_examineeList.SetItemText(row, kColProgress, progress);
    }
    m_examineeList.SetItemText(row, kColAbsent, "0");
    m_examineeList.SetItemText(row, kColMessage, missing);
    m_examineeList.SetItemText(row, kColState, "已完成");
    ColourRow(row);
}

void CScanView::OnRecognizeAsSelected() {
    const int row = SelectedExamineeRow();
    if (row < 0)
        return;
    m_modeValue = m_examineeList.GetItemText(row, kColExamineeNo);
    m_matchMode = kGivenNumber;
    GetDlgItem(1317).EnableWindow(true);
    UpdateData(false);
    OnScan();
    m_matchMode = kRecognise;
    GetDlgItem(1317).EnableWindow(false);
    UpdateData(false);
}

void CScanView::OnExamineeListClick(int row) {
    if (row >= 0)
        ShowExamineePage(row);
}

void CScanView::OnExamineeListKeyDown(int vk) {
    const int row = m_examineeList.GetFirstSelectedRow();
    if (row < 0)
        return;
    switch (vk) {
    case ui::VK_DOWN:
        if (row + 1 >= m_examineeList.GetItemCount())
            Message("已是最后一个考生");
        else
            ShowExamineePage(row + 1);
        break;
    case ui::VK_UP:
        if (row - 1 < 0)
            Message("已是第一个学生");
        else
            ShowExamineePage(row - 1);
        break;
    case ui::VK_SPACE:
        ShowExamineePage(row);
        break;
    default:
        break;
    }
}

void CScanView::OnExamineeListDblClk(int) {
    const int row = m_examineeList.GetFirstSelectedRow();
    if (row < 0)
        return;
    const std::string storage = m_examineeList.GetItemText(row, kColStorageNo);
    const std::string answers =
        ListCommandRules::ViewerAnswerText(m_examineeList.GetItemText(row, kColAnswers));
    CViewOMRDlg dlg;
    dlg.m_user = m_user;
    dlg.SetExaminee(m_user.km.testh, m_user.km.kmh, m_examineeList.GetItemText(row, kColExamineeNo), storage,
                    m_examineeList.GetItemText(row, kColName), answers,
                    m_examineeList.GetItemText(row, kColAb), m_examineeList.GetItemText(row, kColAbsent),
                    GetRecognitionString(storage), m_nPages, m_clips, m_pageGroups,
                    GetDlgItem(1483).GetCurSel() + 1);
    if (dlg.DoModal() != ui::IDOK)
        return;
    m_swallowKey = dlg.m_f5 != 0;
    if (dlg.m_answers == answers)
        return;
    m_examineeList.SetItemText(row, kColAnswers, dlg.m_answers);
    m_examineeList.SetItemText(row, kColAnswerCodes,
                               CUtils::JoinPageAnswers(dlg.m_answers, m_user.km.dtkface));
}

void CScanView::OnErrorListDblClk() {
    const int row = m_errorList.GetFirstSelectedRow();
    const std::string folder = row < 0 ? std::string() : LoadedFolder(PageFolder::Error);
    if (!folder.empty())
        ShowImageFile(folder + "/" + m_errorList.GetItemText(row, 2));
}

void CScanView::OnUnrecognisedListDblClk() {
    const int row = m_unrecognisedList.GetFirstSelectedRow();
    const std::string folder = row < 0 ? std::string() : LoadedFolder(PageFolder::Scan);
    if (!folder.empty())
        ShowImageFile(folder + "/" + m_unrecognisedList.GetItemText(row, 0));
}
