// The teacher data, the question set with its class roster, the list commands of the student list
// and the two image lists of the homework screen.
#include "homework/CSelTTDlg.h"
#include "homework/CZyScanView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/KS.h"
#include "common/PathError.h"
#include "data/WSClient.h"
#include "homework/HomeworkRules.h"
#include "platform/ui/UiIds.h"
#include "scan_room/RowColours.h"

#include <fmt/format.h>

#include <algorithm>

// The path is built from m_tt at the moment of the call, so after a change of set the same sub
// gives another folder. An unknown sub throws instead of falling back to the set's root, which
// keeps a mistyped name from mixing files into the wrong folder.
std::string CZyScanView::HomeworkFolder(const std::string& sub) const {
    const TT& t = m_tt;
    if (sub.empty())
        return CParam::GetHomeworkDir(t.kmh, t.xdh, t.sxh, t.xxh, t.njh, t.bjh, t.tth);
    if (sub == "scan")
        return CParam::GetHomeworkScanDir(t.kmh, t.xdh, t.sxh, t.xxh, t.njh, t.bjh, t.tth);
    if (sub == "error")
        return CParam::GetHomeworkErrorDir(t.kmh, t.xdh, t.sxh, t.xxh, t.njh, t.bjh, t.tth);
    if (sub == "backup")
        return CParam::GetHomeworkBackupDir(t.kmh, t.xdh, t.sxh, t.xxh, t.njh, t.bjh, t.tth);
    throw PathError("没有这个作业文件夹:" + sub);
}

void CZyScanView::LoadTeacherInfo() {
    // The four lists are emptied before the request, so entries of an earlier load cannot remain
    // next to the new answer or after a failure.
    m_subjects.clear();
    m_terms.clear();
    m_grades.clear();
    m_classes.clear();
    std::string error;
    const int rc =
        WSClient::GetTeacherInfo(error, m_user.userid, m_tt, m_subjects, m_terms, m_grades, m_classes);
    if (rc != 1)
        Message("初始化教师相关信息失败:\n" + error);
}

// Never fails: an unknown number yields the placeholder subject "00", so the caller can build its
// label without a separate check.
Km CZyScanView::FindSubject(const std::string& kmh) const {
    for (const Km& km : m_subjects)
        if (km.kmh == kmh)
            return km;
    Km none;
    none.kmh = "00";
    none.mc = "不存在";
    return none;
}

void CZyScanView::OnSwitchSet() {
    CSelTTDlg dlg(Widget());
    dlg.m_owner = this;
    // OK in the dialog only proposes a set. SetQuestionSet may still refuse it, and then the old
    // set stays on screen.
    if (dlg.DoModal() == ui::IDOK)
        SetQuestionSet(dlg.m_result);
}

// Every check comes before m_tt is assigned, so false means that nothing has changed. True means
// that the set was taken, even when its roster could not be fetched, since LoadRoster reports that
// itself. A set with an empty tth skips the folder check; ImagesOf then lists no images for it.
bool CZyScanView::SetQuestionSet(const TT& set) {
    // The question count sizes every student's texts: a count no card can hold is refused before
    // anything is built from it, and the screen keeps the set it has.
    if (const std::string refusal = HomeworkRules::QuestionCountRefusal(set); !refusal.empty()) {
        Message(fmt::format("套题{}不能使用:\n{}", set.tth, refusal));
        return false;
    }
    // The subject and the set number name the set's folders: a set whose texts cannot is refused
    // before anything is written under them.
    if (!set.tth.empty()) {
        try {
            CUtils::CheckPathComponent(set.kmh, "科目号");
            CUtils::CheckPathComponent(set.tth, "套题号");
        } catch (const PathError& e) {
            Message(fmt::format("套题{}不能使用:\n{}", set.tth, e.what()));
            return false;
        }
    }
    // The assignment must come before the lines below: the subject, the header and the roster
    // request are all read from m_tt.
    m_tt = set;
    const Km subject = FindSubject(m_tt.kmh);
    // A subject with kmh "02" and mc "数学" shows as "02.数学"; one not in m_subjects shows as
    // "00.不存在".
    SetDlgItemText(1099, subject.kmh + "." + subject.mc);
    SetDlgItemText(1424, HomeworkRules::ClassHeader(m_tt));
    SetDlgItemText(1425, m_tt.tth);
    LoadRoster();
    return true;
}

// Cards and rows are dropped together before the request, because m_cards is keyed by the student
// numbers of the rows. A failed request therefore leaves an empty list, not the former class. The
// image lists are refreshed in either case, as they depend on the set's folders and not on the
// roster.
void CZyScanView::LoadRoster() {
    m_cards.clear();
    m_studentList.DeleteAllItems();
    std::string error;
    std::vector<KS> students;
    const int rc = WSClient::GetClassRoster(error, m_tt.xxh, m_tt.xdh, m_tt.njh, m_tt.bjh, students);
    if (rc != 1) {
        Message("获取学生数据出错:" + error);
    } else {
        // A student number names the student's image folders: one that cannot is left out.
        std::vector<std::string> refused;
        // Both texts depend only on the set's sts, so they are built once and shared by all rows.
        const std::string numbers = HomeworkRules::UnscannedNumbers(m_tt.sts);
        const std::string scores = HomeworkRules::BlankScores(m_tt.sts);
        for (const KS& ks : students) {
            if (!CUtils::IsSafePathComponent(ks.ksh)) {
                refused.push_back(ks.ksh);
                continue;
            }
            // Column 0 holds the seat. The index that InsertItem returns addresses the remaining
            // cells of the same student.
            const int row = m_studentList.InsertItem(m_studentList.GetItemCount(), std::to_string(ks.zwh));
            m_studentList.SetItemText(row, kColNumber, ks.ksh);
            m_studentList.SetItemText(row, kColName, ks.xm);
            m_studentList.SetItemText(row, kColPages, "0");
            m_studentList.SetItemText(row, kColState, "未扫描");
            m_studentList.SetItemText(row, kColProblem, numbers);
            m_studentList.SetItemText(row, kColScores, scores);
        }
        if (!refused.empty())
            Message(ImageFolderRules::FailedFilesText("这些学生的学号不能作为文件名,没有列出:", refused));
    }
    RefreshErrorList();
    RefreshScanList();
}

// Puts back the start values that LoadRoster writes, so the two must be changed together. Seat,
// number and name stay. Only the list is touched: the caller has to remove the student's entry
// from m_cards as well.
void CZyScanView::ResetRow(int row) {
    m_studentList.SetItemText(row, kColPages, "0");
    m_studentList.SetItemText(row, kColState, "未扫描");
    m_studentList.SetItemText(row, kColProblem, HomeworkRules::UnscannedNumbers(m_tt.sts));
    m_studentList.SetItemText(row, kColScores, HomeworkRules::BlankScores(m_tt.sts));
    m_studentList.SetRowColor(row, RowColours::kText, RowColours::kResetBack);
}

void CZyScanView::OnResetAllStudents() {
    if (m_studentList.GetItemCount() == 0) {
        Message("没有数据需要初始化!");
        return;
    }
    if (Ask("确实要初始化所有考生的扫描数据吗?") != ui::IDYES)
        return;
    // The rows are kept and only their scan columns go back to the start, so the item count does
    // not change during the loop.
    for (int r = 0; r < m_studentList.GetItemCount(); ++r)
        ResetRow(r);
    m_cards.clear();
}

void CZyScanView::OnResetStudent() {
    // Only the first selected row is reset, even if more are selected.
    const int row = m_studentList.GetFirstSelectedRow();
    if (row < 0) {
        Message("请选择考生!");
        return;
    }
    const std::string ksh = m_studentList.GetItemText(row, kColNumber);
    if (Ask(fmt::format("确实要初始化考生:{} 的扫描数据吗?", ksh)) != ui::IDYES)
        return;
    ResetRow(row);
    // The row and the card entry must go together, or the list would show the student as not
    // scanned while m_cards still held the old cards. Erasing a number that has no entry does
    // nothing.
    m_cards.erase(ksh);
}

namespace {

// The images of a folder of the set, in name order; none when the folder cannot be named.
std::vector<std::string> ImagesOf(const CZyScanView& view, const std::string& sub) {
    // Without a set number there is no set folder to ask for.
    if (view.QuestionSet().tth.empty())
        return {};
    std::vector<std::string> names;
    try {
        // A folder that cannot be named or read counts as empty, so a refresh shows an empty list
        // and no message.
        names = CUtils::ListFiles(view.HomeworkFolder(sub), CParam::TYPE.get());
    } catch (const std::exception&) {
        return {};
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

void CZyScanView::RefreshErrorList() {
    m_errorList.DeleteAllItems();
    const std::vector<std::string> names = ImagesOf(*this, "error");
    if (names.empty())
        return;
    // Reached only when ImagesOf has already built this same path and found files in it.
    const std::string folder = HomeworkFolder("error");
    for (const std::string& name : names) {
        const ImageFolderRules::ErrorRow row = ImageFolderRules::ReadErrorRow(folder, name);
        // The order of the cells matters: OnErrorListClick takes the file name from column 2.
        const int r = m_errorList.AddItem(row.number, row.message, row.name);
        // The colour is set through r straight after the row is added, because the sort below may
        // move rows and r would then point at another one.
        if (row.alarm)
            m_errorList.SetRowColor(r, RowColours::kText, RowColours::kAlarmBack);
    }
    if (CParam::IMAGE_SHARE.get() == 1)
        m_errorList.SortColumn(0, true);
}

void CZyScanView::RefreshScanList() {
    m_scanList.DeleteAllItems();
    for (const std::string& name : ImagesOf(*this, "scan"))
        m_scanList.AddItem(name);
    if (CParam::IMAGE_SHARE.get() == 1)
        m_scanList.SortColumn(0, true);
}

namespace {

void ShowListedImage(CMyImageViewCtrl& view, const std::string& path) {
    // The former image is released first, and a failed load clears the display, so the picture of
    // an earlier selection is never left standing beside the new one.
    view.ReleaseImage();
    if (view.LoadImageFile(path) > 0)
        view.DisplayImage(1);
    else
        view.ClearDisplay();
}

} // namespace

void CZyScanView::OnScanListClick() {
    const int row = m_scanList.GetFirstSelectedRow();
    if (row < 0)
        return;
    try {
        // The folder is worked out again on each click, so the path follows the current set.
        // Building it can throw, hence the catch.
        ShowListedImage(m_imageView, HomeworkFolder("scan") + "/" + m_scanList.GetItemText(row, 0));
    } catch (const std::exception& e) {
        Message(e.what());
    }
    // Runs after a failed load too, so the page view does not keep the state of the former image.
    ResetPageView();
}

void CZyScanView::OnErrorListClick() {
    const int row = m_errorList.GetFirstSelectedRow();
    if (row < 0)
        return;
    try {
        // Column 2 is the file name; columns 0 and 1 hold the number and the message that
        // RefreshErrorList wrote.
        ShowListedImage(m_imageView, HomeworkFolder("error") + "/" + m_errorList.GetItemText(row, 2));
    } catch (const std::exception& e) {
        Message(e.what());
    }
    ResetPageView();
}
