// The recognition check screen's checking run, the display of one examinee page by page, the marks,
// the corrections, the re-check and the statistics.
#include "review/CKsOmrCheckView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/PathError.h"
#include "data/COmrCheckTj.h"
#include "data/WSClient.h"
#include "recognition/ResultDraw.h"
#include "review/KsOmrCheckRules.h"
#include "review/PageRows.h"
#include "review/ResultList.h"
#include "review/ReviewPrompts.h"

using namespace KsOmrCheckRules;

void CKsOmrCheckView::SetRunning(bool on) {
    m_running = on;
    // A query during a run would replace the batch and its stored results, so the button is off
    // until the run stops.
    GetDlgItem(IDC_QUERY).EnableWindow(!on);
}

// A single button toggles the run. Starting takes effect only once a first batch with at least one
// examinee has arrived; otherwise FetchNextBatch has already shown the reason and the caption
// stays as it was.
void CKsOmrCheckView::OnStartStop() {
    if (!m_running) {
        if (FetchNextBatch() == 1) {
            SetDlgItemText(IDC_START_STOP, "停止检查");
            SetRunning(true);
        }
        return;
    }
    if (!AskYesNo("确实要停止检查吗?"))
        return;
    SetRunning(false);
    m_examineeList.DeleteAllItems();
    // The list is empty by now, so the display is blanked as well and no mark can go to an
    // examinee of the stopped run.
    ShowOmrResult(-1);
    SetDlgItemText(IDC_START_STOP, "开始检查");
}

// Returns 1 only when the batch holds someone, and 0 on an error or an empty batch. It leaves
// m_running alone; the caller decides what the result means for the run.
int CKsOmrCheckView::FetchNextBatch() {
    m_examineeList.DeleteAllItems();
    m_storedResults.clear();
    std::string error;
    std::vector<COmrCheckEntity> rows;
    // The batch brings each examinee's stored result text: showing its pages asks nothing more.
    if (WSClient::GetCheckBatch(error, m_user.userid, m_user.km.testh, m_user.km.kmh, 30, rows,
                                m_storedResults) != 1) {
        ShowMessage(error);
        return 0;
    }
    FillExamineeList(rows);
    ShowOmrResult(rows.empty() ? -1 : 0);
    if (rows.empty()) {
        ShowMessage("已没有学生需要检查");
        return 0;
    }
    return 1;
}

int CKsOmrCheckView::SelectNextExaminee() {
    // With 30 rows, row 28 moves on to 29; at 29 the test 30 < 30 fails and the end of the list is
    // handled below.
    if (m_currentRow + 1 < m_examineeList.GetItemCount()) {
        ShowOmrResult(m_currentRow + 1);
        return 1;
    }
    // Outside a run the list is all there is; within one, the operator may fetch the next batch,
    // which replaces this list.
    if (!m_running) {
        ShowMessage("已是最后一个考生");
        return 0;
    }
    if (!AskYesNo("已是最后一个考生\n要继续获取一下批待检查的考生吗?"))
        return 0;
    return FetchNextBatch() == 1 ? 1 : 0;
}

// Loads a row's cells into the members, writes them to the controls and then calls ShowPage, which
// depends on m_currentKsh and m_tagged being set. A row past the end counts as -1 and blanks the
// screen. m_pageIndex is not touched, so going through examinees stays on the same page.
int CKsOmrCheckView::ShowOmrResult(int row) {
    if (row >= m_examineeList.GetItemCount())
        row = -1;
    m_currentRow = row;
    if (row < 0) {
        m_examineeNo.clear();
        m_name.clear();
        m_currentKsh.clear();
        m_absent = 1;
        m_cardIndex = 0;
        m_tagged.clear();
        m_beyondGroups.clear();
        UpdateData(false);
        ShowPage();
        return 0;
    }
    auto cell = [&](int column) { return m_examineeList.GetItemText(row, column); };
    m_examineeNo = cell(COL_NUMBER);
    m_name = cell(COL_NAME);
    m_absent = cell(COL_ABSENT) == "1" ? 1 : 0;
    m_cardIndex = CardIndex(cell(COL_AB));
    const std::string answers = cell(COL_ANSWERS);
    // Rebuilt from the list's answers column, so page edits that OnModify has not sent are dropped
    // here.
    m_tagged = answers.empty() ? std::string()
                               : CUtils::BuildPageResultText(answers, m_pageGroups, m_user.km.dtkface);
    m_beyondGroups = AnswersBeyondGroups(answers, m_pageGroups, m_user.km.dtkface);
    m_note = cell(COL_NOTE);
    m_currentKsh = cell(COL_KSH);
    if (!UpdateData(false)) {
        ShowMessage("未知");
        return 0;
    }
    // Moves by key or after a mark do not come from a click, so the list's own selection is
    // brought along.
    m_examineeList.SelectRow(row);
    m_examineeList.EnsureVisible(row);
    ShowPage();
    return 1;
}

std::string CKsOmrCheckView::PageKey() const {
    // Turns the combo box position into the page key: position 0 is "1". Groups, answer sections
    // and image path all use this key.
    return CUtils::IntToStr(m_pageIndex + 1);
}

void CKsOmrCheckView::ShowPage() {
    const std::string page = PageKey();
    // Filled before the check for an examinee, so the answers list follows m_tagged even when the
    // picture is cleared.
    SetResultRows(m_resultList,
                  FillPageRows(GroupsOfPage(m_pageGroups, page), CUtils::GetTaggedSection(m_tagged, page)));
    m_imageView.ReleaseImage();
    if (m_currentKsh.empty()) {
        m_imageView.ClearDisplay();
        return;
    }
    std::string path;
    try {
        path = CUtils::MakeImagePath(CParam::PICDIR, CParam::TYPE, m_user.km.testh, m_user.km.kmh,
                                     m_currentKsh, page);
    } catch (const PathError&) {
        path.clear(); // a number that cannot name a file has no image
    }
    if (!path.empty() && m_imageView.LoadImageFile(path) > 0)
        m_imageView.DisplayImage();
    else
        m_imageView.ClearDisplay();
    const std::string stored = LoadStoredResults(m_currentKsh);
    // Drawn after the image is displayed, and only if there is one to draw on.
    if (m_imageView.GetImage() != nullptr)
        drawResultString(&m_imageView, CUtils::GetBracedSection(stored, page), false, true);
}

// Answers from m_storedResults when it can, so turning pages asks the server once per examinee. A
// failed request is not stored and is tried again at the next display, while an empty text from a
// successful one is kept.
std::string CKsOmrCheckView::LoadStoredResults(const std::string& ksh) {
    if (auto hit = m_storedResults.find(ksh); hit != m_storedResults.end())
        return hit->second;
    std::string error, text;
    if (WSClient::GetScanOmrString(error, m_user.km.testh, m_user.km.kmh, ksh, text) != 1) {
        ShowMessage("获取OMR信息失败");
        return {};
    }
    m_storedResults[ksh] = text;
    return text;
}

void CKsOmrCheckView::OnPageChanged() {
    // Has to run before UpdateData(true), while m_pageIndex still names the page being left. Going
    // from page 1 to 2, the edits are filed under "1" and only then does the index become 1. In
    // the other order they would be filed under page 2.
    if (CommitPageEdits() != 1) {
        UpdateData(false); // back on the page being edited
        return;
    }
    if (UpdateData(true))
        ShowPage();
}

void CKsOmrCheckView::OnNextPage() {
    if (CommitPageEdits() != 1)
        return;
    // Wraps after the last page: with dtkface 2, index 0 goes to 1, and 1 goes back to 0 because 2
    // >= 2.
    m_pageIndex = m_pageIndex + 1 >= m_user.km.dtkface ? 0 : m_pageIndex + 1;
    UpdateData(false);
    ShowPage();
}

// Returns 1 when the page's edits are taken over or no examinee is shown, and -1 when the rows
// cannot be joined; in that case m_tagged and m_corrected keep their former values.
int CKsOmrCheckView::CommitPageEdits() {
    if (m_currentKsh.empty())
        return 1;
    // Closes a cell still being edited, so that its text is in the list before the rows are
    // joined.
    m_resultList.CommitEdit();
    std::string pageText;
    if (!JoinResultRows(m_resultList, pageText))
        return -1;
    // Puts this page's text among the other pages' answers and fills m_corrected, the form
    // OnModify sends.
    m_tagged = CUtils::CollectPageAnswers(m_tagged, m_user.km.dtkface, PageKey(), pageText, m_corrected);
    // Answers the template's groups do not hold (all of them without a template) are kept as stored:
    // a correction of the card type or the absent mark never wipes them.
    if (!m_beyondGroups.empty())
        m_corrected += (m_corrected.empty() ? "" : ",") + m_beyondGroups;
    return 1;
}

// Sends the mark and the note, not the page's answers: 1 stands for "没问题", 0 for "有问题". Returns 1
// only when the mark was accepted.
int CKsOmrCheckView::SetCheckResult(int withoutProblem) {
    if (!m_user.CanCheck()) {
        ShowMessage("您没有执行检查的权限");
        return 0;
    }
    if (m_currentKsh.empty()) {
        ShowMessage("请选择考生");
        return 0;
    }
    if (!UpdateData(true))
        return 0;
    std::string error;
    int outcome = 0;
    if (WSClient::SetOmrCheckResult(error, m_user.userid, m_user.km.testh, m_user.km.kmh, m_currentKsh,
                                    withoutProblem == 1, m_note, outcome) != 1) {
        ShowMessage(error);
        return 0;
    }
    // The call can succeed while the server still declines the mark, so outcome is tested apart
    // from the return value.
    if (outcome != 1) {
        ShowMessage("返回:" + CUtils::IntToStr(outcome));
        return 0;
    }
    // The row is updated before SelectNextExaminee moves m_currentRow; afterwards the state would
    // be written to the wrong examinee.
    if (m_currentRow >= 0 && m_currentRow < m_examineeList.GetItemCount()) {
        m_examineeList.SetItemText(m_currentRow, COL_STATE, withoutProblem == 1 ? "没问题" : "有问题");
        m_examineeList.SetItemText(m_currentRow, COL_NOTE, m_note);
    }
    if (m_next != 0)
        SelectNextExaminee();
    else
        ShowMessage("设置成功");
    return 1;
}

void CKsOmrCheckView::OnModify() {
    if (!m_user.CanModifyResults()) {
        ShowMessage("您没有权限执行修改识别结果");
        return;
    }
    if (m_currentKsh.empty()) {
        ShowMessage("请选择考生");
        return;
    }
    // The controls are read first for the absent mark and the card, then the open page is
    // committed so that m_corrected holds its latest edits. The check for an examinee above
    // matters here too: without one, CommitPageEdits returns 1 and leaves m_corrected as it was.
    if (!UpdateData(true) || CommitPageEdits() == -1)
        return;
    const int absent = m_absent != 0 ? 1 : 0;
    const std::string card = WSClient::CheckCardText(m_cardIndex);
    std::string error;
    double first = 0, second = 0;
    if (WSClient::UpdateOmrResult(error, m_user.userid, m_user.km.testh, m_user.km.kmh, m_currentKsh, absent,
                                  card, m_corrected, first, second) != 1) {
        ShowMessage("更新OMR失败,\n返回值:" + error);
        return;
    }
    // Mirrors the accepted values into the list, from which ShowOmrResult rebuilds the display
    // when the operator returns to this row.
    if (m_currentRow >= 0 && m_currentRow < m_examineeList.GetItemCount()) {
        m_examineeList.SetItemText(m_currentRow, COL_STATE, "已修改");
        m_examineeList.SetItemText(m_currentRow, COL_ABSENT, CUtils::IntToStr(absent));
        m_examineeList.SetItemText(m_currentRow, COL_AB, card);
        m_examineeList.SetItemText(m_currentRow, COL_ANSWERS, m_corrected);
    }
    if (m_next != 0)
        SelectNextExaminee();
    else
        ShowMessage("修改OMR成功");
}

// The re-check lists by the check filter alone.
void CKsOmrCheckView::OnRecheck() {
    const std::optional<int> check = StartListing();
    if (!check)
        return;
    std::string error;
    std::vector<COmrCheckEntity> rows;
    // Unlike a batch, these rows bring no stored result texts, so LoadStoredResults requests them
    // as examinees are shown.
    if (WSClient::GetCheckedExaminees(error, m_user.km.testh, m_user.km.kmh, *check, rows) != 1) {
        ShowMessage(error);
        return;
    }
    FillExamineeList(rows);
    ShowOmrResult(rows.empty() ? -1 : 0);
}

void CKsOmrCheckView::OnStatistics() {
    COmrCheckTj stats;
    std::string error;
    // The figures are shown only after a successful call; the list and a run in progress are not
    // affected.
    if (WSClient::GetCheckStatistics(error, m_user.km.testh, m_user.km.kmh, stats) == 1)
        ShowMessage(StatisticsText(stats));
    else
        ShowMessage(error);
}
