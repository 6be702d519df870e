/*
 * Builds the check screen and fills its examinee list. The constructor ties controls to handlers,
 * OnInitialUpdate prepares lists, template and filters, and a query passes through StartListing,
 * the server call and FillExamineeList to ShowOmrResult, which displays the first row. Control
 * values live in members that UpdateData copies in either direction, so handlers read the controls
 * before using them. m_currentRow and m_currentKsh name the examinee that marks and corrections
 * apply to, and the list's columns serve as the store from which a row is shown again.
 */
#include "review/CKsOmrCheckView.h"

#include "app/FormGrowLayout.h"
#include "common/CUtils.h"
#include "data/WSClient.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDataExchange.h"
#include "platform/ui/UiIds.h"
#include "recognition/TMbTemplate.h"
#include "review/KsOmrCheckRules.h"
#include "review/PageRows.h"
#include "review/ResultList.h"
#include "review/ReviewPrompts.h"

#include <fmt/format.h>

#include <memory>

using namespace KsOmrCheckRules;

CKsOmrCheckView::CKsOmrCheckView(const CUser& user) : ui::UiDialog(IDD), m_user(user) {
    OnButton(IDC_QUERY, [this] { OnQuery(); });
    OnButton(IDC_START_STOP, [this] { OnStartStop(); });
    OnButton(IDC_RECHECK, [this] { OnRecheck(); });
    OnButton(IDC_STATISTICS, [this] { OnStatistics(); });
    OnButton(IDC_CHECK_OK, [this] { SetCheckResult(1); });
    OnButton(IDC_CHECK_PROBLEM, [this] { SetCheckResult(0); });
    OnButton(IDC_MODIFY, [this] { OnModify(); });
    OnButton(IDC_NEXT_PAGE, [this] { OnNextPage(); });
    OnNotify(IDC_PAGE, ui::UiNotify::SelChange, [this](const ui::UiNotifyInfo&) { OnPageChanged(); });
    // A click that hits no row reports -1. Passed on, it would make ShowOmrResult blank the shown
    // examinee, so it is ignored.
    OnNotify(IDC_EXAMINEES, ui::UiNotify::Click, [this](const ui::UiNotifyInfo& n) {
        if (n.item != -1)
            ShowOmrResult(n.item);
    });
}

CKsOmrCheckView::~CKsOmrCheckView() = default;

// The order matters: the lists are attached and the template's groups loaded before ShowPage uses
// them, and the combo boxes get their entries before UpdateData(false) selects one by index.
void CKsOmrCheckView::OnInitialUpdate() {
    LayoutControls();
    InitReviewView(m_imageView, *this, IDC_FRAME);
    if (m_layout)
        m_layout->Apply();
    InitExamineeList();
    InitResultList();
    LoadTemplate();
    // The order of the entries is part of the logic, because the members hold positions that
    // CheckFilterCode, YesNoFilterCode and CheckCardText translate. The initial m_scanIndex of 1,
    // for example, selects "已扫". Insert or move an entry only together with those functions.
    for (auto [id, items] :
         {std::pair{IDC_ABSENT_FILTER, std::vector<std::string>{"全部", "缺考", "不缺考"}},
          std::pair{IDC_SCAN_FILTER, std::vector<std::string>{"全部", "已扫", "未扫"}},
          std::pair{IDC_CHECK_FILTER,
                    std::vector<std::string>{"全部", "未查", "检查中", "没问题", "有问题", "已修改"}},
          std::pair{IDC_CARD, std::vector<std::string>{"A", "B", "AB", " "}}}) {
        for (const std::string& item : items)
            GetDlgItem(id).AddString(item);
    }
    for (int page = 1; page <= m_user.km.dtkface; ++page)
        GetDlgItem(IDC_PAGE).AddString(fmt::format("第{}页", page));
    GetDlgItem(1490).SetTextColor(ui::UiRgb(255, 0, 0));
    UpdateData(false);
    // No examinee is chosen yet, so this clears the picture area.
    ShowPage();
}

// Shares of the extra width and height: grow across, grow down, move right.
void CKsOmrCheckView::LayoutControls() {
    // For example, with 100 units of extra width the frame becomes 100 wider, the result list
    // moves 100 to the right and the examinee list keeps its width.
    m_layout = GrowReviewForm(*this, m_imageView, IDC_FRAME, 1446, IDC_EXAMINEES,
                              {{1446, 1, 0, 0},
                               {IDC_EXAMINEES, 0, 1, 0},
                               {IDC_FRAME, 1, 1, 0},
                               {1349, 1, 0, 0},
                               {1490, 0, 0, 1},
                               {IDC_RESULTS, 0, 1, 1}});
}

void CKsOmrCheckView::InitExamineeList() {
    m_examineeList.SubclassDlgItem(IDC_EXAMINEES, *this);
    // The titles stand in the order of the COL_ constants, by which cells are later read and
    // written; a new column has to be added in both places and in FillExamineeList.
    static const std::pair<const char*, int> kColumns[] = {
        {"试室号", 60}, {"座", 28}, {"考生号", 100}, {"姓名", 68},  {"扫描", 40},    {"检查", 50},
        {"缺考", 38},   {"AB", 35}, {"答案串", 240}, {"备注", 160}, {"考生号2", 100}};
    for (const auto& [title, width] : kColumns)
        m_examineeList.SetHeadings(fmt::format("{},{}", title, width));
    if (QTreeWidget* list = m_examineeList.Widget()) {
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setAllColumnsShowFocus(true);
    }
}

void CKsOmrCheckView::InitResultList() {
    // The shared function below needs the leading ::, since the bare name would find this member,
    // which takes no argument. The widths are set after it so that they replace its own.
    m_resultList.SubclassDlgItem(IDC_RESULTS, *this);
    ::InitResultList(m_resultList);
    if (QTreeWidget* list = m_resultList.Widget()) {
        list->setColumnWidth(0, 72);
        list->setColumnWidth(1, 124);
    }
}

void CKsOmrCheckView::LoadTemplate() {
    // The template object is local and gone on return; the screen keeps only the page groups read
    // from it.
    std::unique_ptr<TMbTemplate> tpl;
    LoadReviewTemplate(m_user, tpl, m_pageGroups);
}

// One table serves both directions: UpdateData(true) fills the members from the controls and
// UpdateData(false) writes them back, replacing whatever was typed but not yet read.
void CKsOmrCheckView::DoDataExchange(ui::UiDataExchange& dx) {
    dx.Int(IDC_ROOM, m_room);
    dx.ComboIndex(IDC_ABSENT_FILTER, m_absentIndex);
    dx.Check(IDC_WITH_BLANKS, m_withBlanks);
    dx.Check(IDC_MULTI_IN_SINGLE, m_multiInSingle);
    dx.Int(IDC_MAXIMUM, m_maximum);
    dx.ComboIndex(IDC_SCAN_FILTER, m_scanIndex);
    dx.ComboIndex(IDC_CHECK_FILTER, m_checkIndex);
    dx.ComboIndex(IDC_PAGE, m_pageIndex);
    dx.Text(IDC_EXAMINEE, m_examineeNo);
    dx.Text(IDC_NAME, m_name);
    dx.ComboIndex(IDC_CARD, m_cardIndex);
    dx.Check(IDC_ABSENT, m_absent);
    dx.Text(IDC_NOTE, m_note);
    dx.Check(IDC_NEXT, m_next);
}

void CKsOmrCheckView::ClearListing() {
    m_examineeList.DeleteAllItems();
    // With no current examinee, SetCheckResult and OnModify refuse to act until a row is shown
    // again.
    m_currentKsh.clear();
    m_currentRow = -1;
    // Dropped with the list, so that the next listing fetches result texts anew.
    m_storedResults.clear();
}

std::optional<int> CKsOmrCheckView::StartListing() {
    // Read before anything is cleared: if the controls do not read, the present list stays. An
    // unsupported filter is found later, when the list is already empty.
    if (!UpdateData(true))
        return std::nullopt;
    ClearListing();
    const std::optional<int> check = CheckFilterCode(m_checkIndex);
    if (!check)
        ShowMessage("不支持的选择:" + CUtils::IntToStr(m_checkIndex));
    return check;
}

void CKsOmrCheckView::OnQuery() {
    const std::optional<int> check = StartListing();
    if (!check)
        return;
    std::string error;
    std::vector<COmrCheckEntity> rows;
    if (WSClient::QueryCheckExaminees(error, m_user.km.testh, m_user.km.kmh, m_room,
                                      YesNoFilterCode(m_scanIndex), *check, YesNoFilterCode(m_absentIndex),
                                      m_withBlanks != 0, m_multiInSingle != 0, m_maximum, rows) != 1) {
        ShowMessage(error);
        return;
    }
    FillExamineeList(rows);
    // Row -1 blanks the display when the query finds nobody.
    ShowOmrResult(rows.empty() ? -1 : 0);
}

// Appends in COL_ order and does not clear, so callers empty the list first. The absent flag stays
// raw because ShowOmrResult compares it with "1", and ksh goes last as the key for images and
// server calls.
void CKsOmrCheckView::FillExamineeList(const std::vector<COmrCheckEntity>& rows) {
    for (const COmrCheckEntity& e : rows)
        m_examineeList.AddItem(e.ssh, e.zwh, e.zkzh, e.xm, e.scanflag == "1" ? "已扫" : "未扫",
                               CheckStateText(e.omrcheckflag), e.qkflag, e.abcard, e.kganswer, e.omrchecknote,
                               e.ksh);
}

bool CKsOmrCheckView::PreTranslateKey(int vk, bool down) {
    if (!down)
        return ui::UiDialog::PreTranslateKey(vk, down);
    // Handled keys return true even when nothing moves, so the focused control does not act on
    // them as well.
    switch (vk) {
    case ui::VK_F2:
        SetCheckResult(0);
        return true;
    case ui::VK_F3:
        SetCheckResult(1);
        return true;
    case ui::VK_F4:
        OnModify();
        return true;
    case ui::VK_F5:
        OnNextPage();
        return true;
    case ui::VK_UP:
        // From row 0 the target is -1 and the key does nothing; without the lower bound it would
        // blank the display.
        if (m_currentRow - 1 >= 0 && m_currentRow - 1 < m_examineeList.GetItemCount())
            ShowOmrResult(m_currentRow - 1);
        return true;
    case ui::VK_DOWN:
        // With no current row (-1) the target is 0, so the key shows the first examinee if there
        // is one.
        if (m_currentRow + 1 < m_examineeList.GetItemCount())
            ShowOmrResult(m_currentRow + 1);
        return true;
    default:
        return ui::UiDialog::PreTranslateKey(vk, down);
    }
}

void CKsOmrCheckView::OnDestroyView() {
    m_imageView.ReleaseImage();
}
