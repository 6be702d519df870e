/*
 * Fills four dependent combos from the lists the homework screen holds and asks the server for the
 * sets that match them. A change flows downward: FillGrades picks a grade and calls FillClasses,
 * which picks a class, pushes the selections to the controls and calls FillSets. The term is read
 * through its index member, while grade, class and subject are taken from the text displayed in
 * their combos, so members and controls must agree before FillSets runs. m_owner has to be set
 * before the dialog opens, since OnInitDialog does the first fill; m_result is written only when a
 * set is accepted.
 */
#include "homework/CSelTTDlg.h"

#include "common/CUtils.h"
#include "data/WSClient.h"
#include "homework/CZyScanView.h"
#include "homework/HomeworkRules.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDataExchange.h"
#include "platform/ui/UiIds.h"

#include <fmt/format.h>

CSelTTDlg::CSelTTDlg(QWidget* parent) : ui::UiDialog(IDD, parent) {
    using ui::UiNotify;
    using ui::UiNotifyInfo;
    // UpdateData(true) takes over all four combos, not just the term: FillClasses later writes all
    // four indexes back, and a subject changed in the meantime would otherwise jump back to its
    // old entry.
    OnNotify(1426, UiNotify::SelChange, [this](const UiNotifyInfo&) {
        if (UpdateData(true))
            FillGrades(GetTermId());
    });
    OnNotify(1428, UiNotify::SelChange, [this](const UiNotifyInfo&) {
        if (UpdateData(true))
            FillClasses(GetTermId(), GetGradeNo());
    });
    // Subject and class are read from the combos' text, so these two changes need no UpdateData
    // before the query.
    OnNotify(1012, UiNotify::SelChange, [this](const UiNotifyInfo&) { FillSets(); });
    OnNotify(1429, UiNotify::SelChange, [this](const UiNotifyInfo&) { FillSets(); });
    OnNotify(1430, UiNotify::DblClk, [this](const UiNotifyInfo& n) { OnSetDblClk(n.item); });
}

bool CSelTTDlg::OnInitDialog() {
    ui::UiDialog::OnInitDialog();
    FillChoices();
    return true;
}

void CSelTTDlg::DoDataExchange(ui::UiDataExchange& dx) {
    dx.ComboIndex(1012, m_subjectIndex);
    dx.ComboIndex(1428, m_gradeIndex);
    dx.ComboIndex(1429, m_classIndex);
    dx.ComboIndex(1426, m_termIndex);
}

// No selection gives an empty text instead of a lookup at index -1.
std::string CSelTTDlg::ComboText(int id) const {
    ui::UiWnd combo = GetDlgItem(id);
    const int sel = combo.GetCurSel();
    return sel < 0 ? std::string() : combo.GetLBText(sel);
}

// Works from m_termIndex, so a new selection counts only after UpdateData(true). The result is the
// term's int1, not its position; 0 stands for no owner or no valid selection, and FillSets sends
// no query for it.
int CSelTTDlg::GetTermId() const {
    if (m_owner == nullptr || m_termIndex < 0 || m_termIndex >= static_cast<int>(m_owner->Terms().size()))
        return 0;
    return m_owner->Terms()[m_termIndex].int1;
}

// Gets the entry as FillGrades built it, number first and then a dot and the name, so that format
// and this reading must change together.
int CSelTTDlg::GetGradeNo() const {
    return HomeworkRules::GradeNoOf(ComboText(1428));
}

int CSelTTDlg::GetClassNo() const {
    return HomeworkRules::ClassNoOf(ComboText(1429));
}

std::string CSelTTDlg::GetSubjectCode() const {
    return HomeworkRules::SubjectCodeOf(ComboText(1012));
}

// Joins title and width pairs into one string that starts "套题,68;名称,188". The column order is a
// contract: FillSets writes by column number, and OnSetDblClk reads columns 0, 2 and 4 back.
void CSelTTDlg::InitSetList() {
    m_setList.SubclassDlgItem(1430, *this);
    std::string headings;
    for (const auto& [title, width] : {std::pair<const char*, int>{"套题", 68},
                                       {"名称", 188},
                                       {"试题数", 60},
                                       {"类别", 82},
                                       {"扫描状态", 86},
                                       {"扫描时间", 168}})
        headings += (headings.empty() ? "" : ";") + fmt::format("{},{}", title, width);
    m_setList.SetHeadings(headings);
    m_setList.SelectWholeRows();
}

void CSelTTDlg::FillChoices() {
    InitSetList();
    if (m_owner == nullptr)
        return;
    const TT& current = m_owner->QuestionSet();
    ui::UiWnd terms = GetDlgItem(1426);
    terms.ResetContent();
    // The index is a position in Terms(), which the combo repeats entry for entry; GetTermId
    // relies on that. The first term is taken when the current set's is not listed.
    m_termIndex = -1;
    const auto& termList = m_owner->Terms();
    for (std::size_t i = 0; i < termList.size(); ++i) {
        terms.AddString(termList[i].text1);
        if (termList[i].int1 == current.xdh)
            m_termIndex = static_cast<int>(i);
    }
    if (m_termIndex < 0 && !termList.empty())
        m_termIndex = 0;
    ui::UiWnd subjects = GetDlgItem(1012);
    subjects.ResetContent();
    m_subjectIndex = -1;
    const auto& subjectList = m_owner->Subjects();
    for (std::size_t i = 0; i < subjectList.size(); ++i) {
        subjects.AddString(subjectList[i].kmh + "." + subjectList[i].mc);
        // Both the current set's subject and the teacher's own match; if both are listed, the
        // later entry wins.
        if (subjectList[i].kmh == current.kmh || subjectList[i].kmh == m_owner->User().km.kmh)
            m_subjectIndex = static_cast<int>(i);
    }
    if (m_subjectIndex < 0 && !subjectList.empty())
        m_subjectIndex = 0;
    terms.SetCurSel(m_termIndex);
    subjects.SetCurSel(m_subjectIndex);
    FillGrades(GetTermId());
}

void CSelTTDlg::FillGrades(int term) {
    ui::UiWnd grades = GetDlgItem(1428);
    grades.ResetContent();
    m_gradeIndex = -1;
    int chosen = -1;
    if (m_owner != nullptr) {
        const int wanted = m_owner->QuestionSet().njh;
        int added = 0;
        for (const NJ& g : m_owner->Grades()) {
            if (g.int1 != term)
                continue;
            grades.AddString(fmt::format("{}.{}", g.int3, g.text1));
            // The index counts the entries added, not the positions in Grades(), because other
            // terms are skipped. With grades 7, 8, 9 and 8 wanted, 7 is taken first and 8 replaces
            // it: index 1, chosen 8. With 5 wanted, 7 stays at index 0.
            if (added == 0 || g.int3 == wanted) {
                m_gradeIndex = added;
                chosen = g.int3;
            }
            ++added;
        }
    }
    FillClasses(term, chosen);
}

void CSelTTDlg::FillClasses(int term, int grade) {
    ui::UiWnd classes = GetDlgItem(1429);
    classes.ResetContent();
    if (grade < 1)
        return;
    m_classIndex = -1;
    if (m_owner != nullptr) {
        const int wanted = m_owner->QuestionSet().bjh;
        int added = 0;
        for (const BJ& c : m_owner->Classes()) {
            if (c.int1 != term || c.int3 != grade)
                continue;
            classes.AddString(fmt::format("{}班", c.int4));
            if (added == 0 || c.int4 == wanted)
                m_classIndex = added;
            ++added;
        }
    }
    // Must come before FillSets: grade and class are only indexes so far, and GetGradeNo and
    // GetClassNo read what the combos display.
    UpdateData(false);
    FillSets();
}

void CSelTTDlg::FillSets() {
    // Emptied first, so an incomplete choice or a failed request leaves no sets of the previous
    // choice on display.
    m_setList.DeleteAllItems();
    const int term = GetTermId();
    const int grade = GetGradeNo();
    const int cls = GetClassNo();
    if (m_owner == nullptr || term <= 0 || grade <= 0 || cls <= 0)
        return;
    std::string error;
    std::vector<TT> sets;
    const int rc = WSClient::GetHomeworkSets(error, m_owner->QuestionSet().xxh, term, grade, cls,
                                             GetSubjectCode(), sets);
    if (rc != 1) {
        ui::UiCommonDialogs::MessageBox(error, {}, ui::MB_OK, Widget());
        return;
    }
    for (const TT& t : sets) {
        const int row = m_setList.InsertItem(m_setList.GetItemCount(), t.tth);
        m_setList.SetItemText(row, 1, t.mc);
        m_setList.SetItemText(row, 2, std::to_string(t.sts));
        m_setList.SetItemText(row, 3, t.lb != 0 ? "课堂" : "课外");
        // OnSetDblClk compares this text to decide whether to ask, so the wording must stay the
        // same in both places.
        m_setList.SetItemText(row, 4, t.smzt != 0 ? "已扫描" : "未扫描");
        m_setList.SetItemText(row, 5, t.smsj);
    }
}

// Builds the result from the combos and the row's text, as FillSets keeps no records of its own.
// Name, category and scan time are not carried over.
void CSelTTDlg::OnSetDblClk(int row) {
    if (row < 0 || row >= m_setList.GetItemCount())
        return;
    // For a set already scanned, any answer but Yes keeps the dialog open and m_result unchanged.
    if (m_setList.GetItemText(row, 4) == "已扫描" &&
        ui::UiCommonDialogs::MessageBox("该套题已扫描，\n确实要切换吗？", {},
                                        ui::MB_YESNO | ui::MB_ICONQUESTION, Widget()) != ui::IDYES)
        return;
    TT result;
    result.xdh = GetTermId();
    if (m_owner != nullptr) {
        // These two have no control in the dialog and come from the set now open.
        result.sxh = m_owner->QuestionSet().sxh;
        result.xxh = m_owner->QuestionSet().xxh;
    }
    result.njh = GetGradeNo();
    result.bjh = GetClassNo();
    result.kmh = GetSubjectCode();
    result.tth = m_setList.GetItemText(row, 0);
    result.sts = CUtils::ToInt(m_setList.GetItemText(row, 2));
    m_result = result;
    EndDialog(ui::IDOK);
}
