// The form pieces of the scanning screens: the image control and the layout around it, the
// lists' row selection, hot keys, messages, and the state that the page road reads.
#include "scan_room/ExamScreenBase.h"

#include "app/HotKeyRoute.h"
#include "app/ImageViewPlacement.h"
#include "common/CParam.h"
#include "image/CGxImage.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiIds.h"
#include "recognition/TMbTemplate.h"

#include <QLabel>

#include <cstdlib>

ExamScreenBase::ExamScreenBase(int idd, const CUser& user, CMainFrame* frame)
    : ui::UiDialog(idd), m_user(user), m_frame(frame) {}

// Defined here because the header only forward-declares CGxImage and TMbTemplate, and the
// unique_ptr members need the complete types to delete them.
ExamScreenBase::~ExamScreenBase() = default;

void ExamScreenBase::SetUpImageControl() {
    ImageViewPlacement::SetUp(m_image, *this, 1320, ImageViewPlacement::Placeholder::Hide);
}

void ExamScreenBase::LayOutForm(int top, int bottom, std::initializer_list<FormGrowLayout::Share> shares) {
    m_layout = FormGrowLayout::ForDialog(
        *this, top, bottom, [this] { ImageViewPlacement::FollowPlaceholder(m_image, *this, 1320); }, shares);
}

// The caption is found by its exact text among the form's direct child labels, so rewording it on
// the form would leave it behind. Nothing happens until LayOutForm has set m_layout.
void ExamScreenBase::MovePageComboCaption(double right) {
    if (m_layout)
        for (auto* label : Widget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->text() == "查看指定页图片")
                m_layout->Add(label, 0, 0, right);
}

void ExamScreenBase::SelectWholeRowsOfLists() {
    for (CSortListCtrl* list : {&m_examineeList, &m_errorList, &m_unrecognisedList})
        list->SelectWholeRows();
}

// The form's own key handling runs only when the route returns false.
bool ExamScreenBase::RouteKey(int vk, bool down, const std::function<bool(int vk)>& handle) {
    return HotKeyRoute::Route(m_swallowKey, vk, down, handle) || ui::UiDialog::PreTranslateKey(vk, down);
}

void ExamScreenBase::SetStatusText(const std::string& text) {
    m_status = text;
    SetDlgItemText(1092, text);
}

void ExamScreenBase::ReleaseKeptImage() {
    m_keptImage.reset();
}

// An empty note and the fixed "不是异常卷" text both count as normal; any other text marks the sheet
// abnormal.
bool ExamScreenBase::IsAbnormalNote(const std::string& note) {
    return !note.empty() && note != "不是异常卷";
}

int ExamScreenBase::ExpectedNextPage() const {
    if (m_frontPage.page.empty())
        return 1;
    int n = std::atoi(m_frontPage.page.c_str());
    // With SCANTYPE non-zero an odd page advances by 2, otherwise the step is 1. In a paper of 4
    // pages, page 1 then gives 3, and page 3 gives 5, which the remainder below wraps to 1.
    n += CParam::SCANTYPE.get() != 0 && n % 2 == 1 ? 2 : 1;
    // A subject without a page count: every page is the first.
    if (m_nPages <= 0)
        return 1;
    const int next = n % m_nPages;
    return next == 0 ? 1 : next;
}

int ExamScreenBase::GetGridRowCount() const {
    return m_examineeList.GetItemCount();
}

std::string ExamScreenBase::GetGridText(int row, int column) const {
    return m_examineeList.GetItemText(row, column);
}

int ExamScreenBase::SelectedExamineeRow() {
    const int row = m_examineeList.GetFirstSelectedRow();
    if (row < 0)
        Message("请选择考生!");
    return row;
}

// Returns the message box's button code, not a truth value, so callers have to compare it with the
// code of the Yes button.
int ExamScreenBase::Ask(const std::string& text) {
    return ui::UiCommonDialogs::MessageBox(text, {}, ui::MB_YESNO | ui::MB_ICONQUESTION, Widget());
}

void ExamScreenBase::Message(const std::string& text) {
    ui::UiCommonDialogs::MessageBox(text, {}, ui::MB_OK, Widget());
}
// The old image is released before the load, so a failure does not leave the previous page on view
// as if it were the new one. The result depends on whether the control holds an image afterwards,
// not on what the load call returns.
bool ExamScreenBase::ShowImageFile(const std::string& path) {
    m_image.ReleaseImage();
    m_image.LoadImageFile(path);
    m_image.DisplayImage(1);
    return m_image.GetImage() != nullptr;
}
