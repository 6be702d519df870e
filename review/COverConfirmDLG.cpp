/*
 * Puts the current sheet and the stored one side by side so that the user can correct both and
 * confirm them. TextsOf turns each OMR record into editable texts, DoDataExchange moves these to
 * and from the controls, and OnOK checks both sides before closing. The caller fills the records,
 * image, path and owner before opening the dialog and learns the outcome from m_result: 1 when
 * confirmed, -1 when left unconfirmed.
 */
#include "review/COverConfirmDLG.h"

#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDataExchange.h"
#include "review/CReviewOwner.h"
#include "review/ReviewPrompts.h"
#include "review/ReviewServer.h"
#include "review/StopCorrection.h"

namespace {

constexpr const char* kNotAbnormal = "不是异常卷";

} // namespace

COverConfirmDLG::COverConfirmDLG() : ui::UiDialog(IDD) {
    OnButton(IDC_ABORT, [this] { OnAbort(); });
    OnButton(IDC_EDIT_CURRENT, [this] { OnEditCurrent(); });
    OnButton(IDC_EDIT_STORED, [this] { OnEditStored(); });
    OnButton(IDC_FIND, [this] { FindByName(); });
}

COverConfirmDLG::~COverConfirmDLG() = default;

// Fills either the seat or the examinee number, depending on m_bySeat; the other text stays empty.
// The first kind name is preselected when there is one.
SheetTexts COverConfirmDLG::TextsOf(const OMR& omr) const {
    SheetTexts t;
    t.answers = omr.kgstr;
    t.page = omr.page;
    t.room = omr.ssh;
    t.ab = omr.ab;
    if (m_bySeat)
        t.seat = omr.zwh;
    else
        t.examineeNo = omr.ksh;
    t.kind = m_kindNames.empty() ? kNotAbnormal : m_kindNames.front();
    return t;
}

bool COverConfirmDLG::OnInitDialog() {
    ui::UiDialog::OnInitDialog();
    InitReviewView(m_currentView, *this, IDC_FRAME_CURRENT);
    InitReviewView(m_storedView, *this, IDC_FRAME_STORED);
    m_currentTexts = TextsOf(m_current);
    m_storedTexts = TextsOf(m_stored);

    if (m_image) {
        // The view takes over the image, so m_image is empty from here on.
        m_currentView.m_image = std::move(m_image);
        m_currentView.DisplayImage();
    }
    m_storedView.ReleaseImage();
    m_storedView.LoadImageFile(m_storedImagePath);
    // When the stored picture cannot be loaded from its path, the pictures are fetched once and
    // the same path is tried again. This needs the owner, whose user is passed to the download.
    if (m_storedView.GetImage() == nullptr && m_owner != nullptr) {
        DownloadStoredPictures(m_owner->GetUser(), m_stored.ksh2);
        m_storedView.ReleaseImage();
        m_storedView.LoadImageFile(m_storedImagePath);
    }
    m_storedView.DisplayImage();

    ui::UiWnd label = GetDlgItem(IDC_MESSAGE);
    label.SetWindowText(m_message);
    label.SetTextColor(ui::UiRgb(255, 0, 0));
    // Only the "..." buttons change the answers.
    GetDlgItem(kCurrentIds.answers).EnableWindow(false);
    GetDlgItem(kStoredIds.answers).EnableWindow(false);
    for (const SideIds* ids : {&kCurrentIds, &kStoredIds}) {
        ui::UiWnd ab = GetDlgItem(ids->ab);
        ab.AddString("A");
        ab.AddString("B");
        ui::UiWnd kind = GetDlgItem(ids->kind);
        kind.SetWindowText(kNotAbnormal);
        for (const std::string& name : m_kindNames)
            kind.AddString(name);
    }
    // Comes after the combos are filled, and replaces the preset kind with the text of each side.
    UpdateData(false);
    return true;
}

void COverConfirmDLG::DoDataExchange(ui::UiDataExchange& dx) {
    for (auto [texts, ids] :
         {std::pair{&m_currentTexts, &kCurrentIds}, std::pair{&m_storedTexts, &kStoredIds}}) {
        dx.Text(ids->answers, texts->answers);
        dx.Text(ids->examineeNo, texts->examineeNo);
        dx.Text(ids->page, texts->page);
        dx.Text(ids->room, texts->room);
        dx.Text(ids->seat, texts->seat);
        dx.ComboText(ids->ab, texts->ab);
        dx.ComboText(ids->kind, texts->kind);
    }
    dx.Check(IDC_CHECKED, m_checked);
    dx.Text(IDC_NAME, m_name);
}

void COverConfirmDLG::OnOK() {
    if (m_owner == nullptr)
        return;
    if (!m_owner->GetUser().CanModifyResults()) {
        ShowMessage("您没有权限手工修改客观答案");
        return;
    }
    if (!UpdateData(true))
        return;
    // Leaving without the check mark also ends with IDOK, so only m_result tells it from a
    // confirmation.
    m_result = m_checked ? 1 : -1;
    if (!m_checked) {
        if (AskYesNo("确实要不做检正退出吗?"))
            EndDialog(ui::IDOK);
        return;
    }
    const std::pair<const SheetTexts*, const SideIds*> sides[] = {{&m_currentTexts, &kCurrentIds},
                                                                  {&m_storedTexts, &kStoredIds}};
    const char* prefixes[] = {"当前试卷的", "原有试卷的"};
    // The current sheet is checked first, and the first side refused keeps the dialog open with
    // the focus on the field at fault. A refusal may carry no message, and then none is shown.
    for (int i = 0; i < 2; ++i) {
        auto [texts, ids] = sides[i];
        SideCheck check = CheckSide(*m_owner, m_pageGroups, *texts, prefixes[i], AskYesNo);
        if (check.accepted)
            continue;
        if (!check.message.empty())
            ShowMessage(check.message);
        switch (check.field) {
        case SheetField::Room:
            FocusEdit(*this, ids->room);
            break;
        case SheetField::Page:
            FocusEdit(*this, ids->page);
            break;
        case SheetField::Seat:
            FocusEdit(*this, ids->seat);
            break;
        case SheetField::None:
            break;
        }
        return;
    }
    // Records for the caller whether a stored image was on display, as 1 or 0.
    m_storedImageShown = m_storedView.GetImage() != nullptr ? 1 : 0;
    EndDialog(ui::IDOK);
}

// The controls are read first, so the editor works with the page as typed and the
// UpdateData(false) afterwards does not overwrite other unsaved entries. A cancelled edit writes
// nothing back.
void COverConfirmDLG::EditSide(SheetTexts& texts, const SideIds& ids, CMyImageViewCtrl& view) {
    if (m_owner != nullptr && UpdateData(true) &&
        EditPageAnswers(*this, *m_owner, m_pageGroups, texts.page, ids.page, view, texts.answers))
        UpdateData(false);
}

void COverConfirmDLG::OnEditCurrent() {
    EditSide(m_currentTexts, kCurrentIds, m_currentView);
}

void COverConfirmDLG::OnEditStored() {
    EditSide(m_storedTexts, kStoredIds, m_storedView);
}

void COverConfirmDLG::FindByName() {
    if (m_owner == nullptr)
        return;
    RunNameSearch(*this, IDC_NAME, m_owner->GetUser());
}

void COverConfirmDLG::OnCancel() {
    if (!AskYesNo("确实要不做检正退出吗?"))
        return;
    m_result = -1;
    EndDialog(ui::IDCANCEL);
}

// Ends like OnCancel, with the same result values; g_stopCorrection is what marks that the whole
// run is to stop, not just this sheet.
void COverConfirmDLG::OnAbort() {
    if (!AskYesNo("确实要终止整个处理过程吗?"))
        return;
    m_result = -1;
    g_stopCorrection = 1;
    EndDialog(ui::IDCANCEL);
}

// F5 does the same as the find button and is consumed here; other keys go to the base class.
bool COverConfirmDLG::PreTranslateKey(int vk, bool down) {
    if (down && vk == ui::VK_F5) {
        FindByName();
        return true;
    }
    return ui::UiDialog::PreTranslateKey(vk, down);
}
