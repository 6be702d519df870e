/*
 * Lets the operator repair one failed page and reports the outcome in m_result. The opener sets
 * the record, image, owner, page groups and kind names first, since OnInitDialog copies them into
 * the controls. From then on m_texts is the working copy: handlers pull the controls into it with
 * UpdateData(true), change it and push it back with UpdateData(false). m_owner may be null, in
 * which case the examinee list stays empty and OnOK does nothing.
 */
#include "review/Pack.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "data/WSClient.h"
#include "platform/ui/UiDataExchange.h"
#include "review/CReviewOwner.h"
#include "review/ReviewPrompts.h"
#include "review/StopCorrection.h"
#include "review/UnrecognizedExaminees.h"

#include <fmt/format.h>

namespace {

constexpr const char* kNotAbnormal = "不是异常卷";

// Undoes the blank that LoadUnrecognized puts before the cell texts; a text of blanks alone
// becomes empty.
std::string WithoutLeadingBlanks(const std::string& text) {
    std::size_t at = text.find_first_not_of(' ');
    return at == std::string::npos ? std::string() : text.substr(at);
}

} // namespace

Pack::Pack() : ui::UiDialog(IDD) {
    OnButton(IDC_RERECOGNIZE, [this] { OnRerecognize(); });
    OnButton(IDC_ROTATE, [this] { OnRotate(); });
    OnButton(IDC_ABORT, [this] { OnAbort(); });
    OnButton(IDC_EDIT_ANSWERS, [this] { OnEditAnswers(); });
    OnButton(IDC_FIND, [this] { FindByName(); });
    OnNotify(IDC_EXAMINEES, ui::UiNotify::Click, [this](const ui::UiNotifyInfo&) { OnExamineeClick(); });
}

Pack::~Pack() = default;

bool Pack::OnInitDialog() {
    ui::UiDialog::OnInitDialog();
    InitReviewView(m_view, *this, IDC_FRAME);
    if (m_image) {
        m_view.m_image = std::move(m_image);
        m_view.DisplayImage();
    }

    m_texts.room = m_omr.ssh;
    m_texts.examineeNo = m_omr.ksh;
    m_texts.seat = m_omr.zwh;
    m_texts.page = m_omr.page;
    m_texts.answers = m_omr.kgstr;
    m_texts.ab = m_omr.ab;
    // The caller's failure text (an acceptance refusal) says more than the record's own message.
    if (m_message.empty())
        m_message = m_omr.msg;
    GetDlgItem(IDC_ANSWERS).EnableWindow(false); // only "..." changes the answers
    GetDlgItem(IDC_MESSAGE).SetTextColor(ui::UiRgb(255, 0, 0));
    ui::UiWnd ab = GetDlgItem(IDC_AB);
    ab.AddString("A");
    ab.AddString("B");
    ui::UiWnd kind = GetDlgItem(IDC_KIND);
    kind.AddString(kNotAbnormal);
    for (const std::string& name : m_kindNames)
        kind.AddString(name);
    // The first named kind is preset, although the "not abnormal" entry stands first in the list;
    // that entry is preset only when there are no names.
    m_texts.kind = m_kindNames.empty() ? kNotAbnormal : m_kindNames.front();

    m_examinees.SubclassDlgItem(IDC_EXAMINEES, *this);
    // The column order is relied on elsewhere: OnExamineeClick reads the examinee number from
    // column 1 and the progress from column 3.
    for (auto [title, width] : {std::pair{"座", 32}, {"考生号", 108}, {"姓名", 80}, {"识别进度", 80}})
        m_examinees.SetHeadings(fmt::format("{},{}", title, width));
    m_examinees.Widget()->setSelectionBehavior(QAbstractItemView::SelectRows);
    LoadUnrecognized();
    // Runs after both combos have their entries, so that the preset texts can be matched against
    // them.
    UpdateData(false);
    return true;
}

void Pack::DoDataExchange(ui::UiDataExchange& dx) {
    dx.Text(IDC_EXAMINEE_NO, m_texts.examineeNo);
    dx.Text(IDC_PAGE, m_texts.page);
    dx.Text(IDC_SEAT, m_texts.seat);
    dx.Text(IDC_ROOM, m_texts.room);
    dx.Text(IDC_MESSAGE, m_message);
    dx.Text(IDC_ANSWERS, m_texts.answers);
    dx.ComboText(IDC_AB, m_texts.ab);
    dx.ComboText(IDC_KIND, m_texts.kind);
}

// A room screen without big rooms takes the rows from its own grid; all other cases ask the
// server. The list is emptied first, so a failed query leaves it empty instead of showing old
// rows.
void Pack::LoadUnrecognized() {
    m_examinees.DeleteAllItems();
    if (m_owner == nullptr)
        return;
    std::vector<ExamineeRow> rows;
    if (m_owner->IsRoomScreen() && CParam::UseBigRoom != 1) {
        rows = GridUnrecognizedRows(*m_owner);
    } else {
        const Km& km = m_owner->GetUser().km;
        bool room = m_owner->IsRoomScreen();
        std::string error;
        std::vector<KS> examinees;
        // A room screen asks by room with site 0, a site screen by its site with room "0".
        if (WSClient::GetExamineeList(error, km.testh, km.kmh, room ? 0 : m_owner->GetSelectedSiteNo(),
                                      room ? m_owner->GetRoomNoText() : "0",
                                      WSClient::ExamineeFilter::NotScanned, "", examinees) != 1) {
            ShowMessage("获取未识别考生失败");
            return;
        }
        rows = ServerUnrecognizedRows(*m_owner, examinees);
    }
    for (const ExamineeRow& row : rows)
        m_examinees.AddItem(row.seat, " " + row.examineeNo, " " + row.name, " " + row.progress);
}

void Pack::OnExamineeClick() {
    std::vector<int> selected = m_examinees.GetSelectedRows();
    // What has been typed is pulled in first, because the UpdateData(false) at the end rewrites
    // every field.
    if (selected.empty() || !UpdateData(true))
        return;
    int row = selected.front();
    m_texts.examineeNo = WithoutLeadingBlanks(m_examinees.GetItemText(row, 1));
    if (m_texts.page.empty()) {
        std::string progress = m_examinees.GetItemText(row, 3);
        // Drops the leading blank of the cell, so " 2" is passed on as "2". The test for an empty
        // text is needed because substr(1) on an empty string throws.
        m_texts.page = FirstUnrecognizedPage(progress.empty() ? progress : progress.substr(1));
    }
    // The old seat and room would otherwise stay beside the newly chosen examinee number.
    m_texts.seat.clear();
    m_texts.room.clear();
    UpdateData(false);
}

// Each refusal leaves the dialog open and m_result unchanged; a failed side check also puts the
// focus on the field it names. Only accepted fields reach result 1, and the owner learns of the
// turn before the dialog ends.
void Pack::OnOK() {
    if (m_owner == nullptr || !UpdateData(true))
        return;
    if (!m_owner->GetUser().CanModifyResults()) {
        ShowMessage("您没有权限手工修改答案");
        return;
    }
    SideCheck check = CheckSide(*m_owner, m_pageGroups, m_texts, "", AskYesNo);
    if (!check.accepted) {
        if (!check.message.empty())
            ShowMessage(check.message);
        if (check.field == SheetField::Room)
            FocusEdit(*this, IDC_ROOM);
        else if (check.field == SheetField::Page)
            FocusEdit(*this, IDC_PAGE);
        else if (check.field == SheetField::Seat)
            FocusEdit(*this, IDC_SEAT);
        return;
    }
    m_result = 1;
    m_owner->SetTurnedPage(m_rotated);
    EndDialog(ui::IDOK);
}

void Pack::OnRerecognize() {
    m_result = 2;
    // The copy is taken from the view, so it includes any turn made here. With no image in the
    // view nothing is copied, yet the result is still 2, so the caller must allow for a null
    // pointer.
    if (m_view.GetImage() != nullptr)
        m_rerecognizeImage.reset(m_view.GetImage()->copy());
    if (m_owner != nullptr)
        m_owner->SetTurnedPage(0);
    EndDialog(ui::IDOK);
}

void Pack::OnRotate() {
    m_view.RotateView(180, true);
    m_view.DisplayImage();
    // Two half turns cancel out: the flag goes 0, 1, 0 and tells whether the page now stands
    // upside down to its start.
    m_rotated = m_rotated ? 0 : 1;
}

void Pack::OnEditAnswers() {
    // The typed page must be in m_texts before the editor opens for it; the controls are refreshed
    // only when the edit was accepted.
    if (m_owner != nullptr && UpdateData(true) &&
        EditPageAnswers(*this, *m_owner, m_pageGroups, m_texts.page, IDC_PAGE, m_view, m_texts.answers))
        UpdateData(false);
}

void Pack::FindByName() {
    if (m_owner != nullptr)
        RunNameSearch(*this, IDC_NAME, m_owner->GetUser());
}

void Pack::OnCancel() {
    if (!AskYesNo("确实要退出吗?"))
        return;
    m_result = -1;
    EndDialog(ui::IDCANCEL);
}

void Pack::OnAbort() {
    if (!AskYesNo("确实要终止整个处理过程吗?"))
        return;
    m_result = -1;
    // The result is the same -1 as in OnCancel; this flag is what tells ending the whole run from
    // leaving one page.
    g_stopCorrection = 1;
    EndDialog(ui::IDCANCEL);
}

bool Pack::PreTranslateKey(int vk, bool down) {
    if (down && vk == ui::VK_F5) {
        FindByName();
        return true;
    }
    return ui::UiDialog::PreTranslateKey(vk, down);
}
