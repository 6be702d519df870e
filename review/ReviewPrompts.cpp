/*
 * Gathers the steps that several review dialogs repeat: prompts, name search, template loading,
 * form growth and the answer editor. A refused value follows one pattern, a message first and then
 * focus on the edit with its text selected. The template loader builds the group map that the
 * answer editor later uses to find the groups of a page. Values passed in by reference change only
 * when a step succeeds, apart from the template, which can be emptied by a failed read.
 */
#include "review/ReviewPrompts.h"
#include "app/ImageViewPlacement.h"

#include "app/CGxImageView.h"
#include "app/FormGrowLayout.h"
#include "app/SubjectTemplate.h"
#include "common/CClips.h"
#include "common/CParam.h"
#include "common/CUtils.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiIds.h"
#include "review/CPageOmr.h"
#include "review/CReviewOwner.h"
#include "review/PageRows.h"
#include "review/ReviewServer.h"

bool AskYesNo(const std::string& question) {
    return ui::UiCommonDialogs::MessageBox(question, {}, ui::MB_YESNO) == ui::IDYES;
}

void ShowMessage(const std::string& text) {
    ui::UiCommonDialogs::MessageBox(text, {}, ui::MB_OK);
}

void FocusEdit(ui::UiDialog& dialog, int id) {
    ui::UiWnd edit = dialog.GetDlgItem(id);
    edit.SetFocus();
    // The range 0 to -1 selects the whole text, so typing replaces it.
    edit.SetSel(0, -1);
}

void RunNameSearch(ui::UiDialog& dialog, int nameId, const CUser& user) {
    ShowMessage(SearchExamineesByName(user, dialog.GetDlgItemText(nameId)));
    FocusEdit(dialog, nameId);
}

void InitReviewView(CGxImageView& view, ui::UiDialog& dialog, int frame) {
    ImageViewPlacement::SetUp(view, dialog, frame, ImageViewPlacement::Placeholder::Keep);
}

void LoadReviewTemplate(const CUser& user, std::unique_ptr<TMbTemplate>& tpl, PageGroupNames& groups) {
    std::string failure;
    // False means there was nothing to load, and the current template and groups stay in use.
    if (!LoadSubjectTemplate(user, tpl, failure))
        return;
    // The failure text is tested before tpl because a file that does not read also gets here.
    if (!failure.empty())
        ui::UiCommonDialogs::MessageBox(failure, "错误", ui::MB_OK);
    else if (tpl)
        groups = BuildPageGroupNames(*tpl, user.km.dtkface);
}

FormGrowLayout* GrowReviewForm(ui::UiDialog& form, CGxImageView& view, int frame, int top, int bottom,
                               const std::vector<std::array<int, 4>>& shares) {
    QWidget* window = form.Widget();
    QWidget* first = form.GetDlgItem(top).Widget();
    QWidget* last = form.GetDlgItem(bottom).Widget();
    if (!window || !first || !last)
        return nullptr;
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. With the top control at
    // x 10, y 8, width 400 and the last bottom() at 499, the design size is 420 by 508.
    const QSize design(first->x() * 2 + first->width(), last->geometry().bottom() + 1 + first->y());
    // The callback keeps references to form and view, so both must live as long as the layout can
    // call it.
    auto* layout = new FormGrowLayout(window, design, [&form, &view, frame] {
        if (QWidget* shown = view.GetWindow()) {
            shown->setGeometry(form.GetDlgItem(frame).Widget()->geometry());
            // With no image loaded, the display is cleared again at its new size.
            if (view.GetImage() == nullptr)
                view.ClearDisplay();
        }
    });
    for (const auto& [id, across, down, right] : shares)
        layout->Add(form.GetDlgItem(id).Widget(), across, down, right);
    return layout;
}

bool EditPageAnswers(ui::UiDialog& dialog, const CReviewOwner& owner, const PageGroupNames& groups,
                     const std::string& page, int pageEdit, const CGxImageView& view, std::string& answers) {
    // The page is checked before the editor opens because it selects which groups the editor
    // offers.
    if (std::string refusal = owner.ValidatePageNo(page); !refusal.empty()) {
        ShowMessage(refusal);
        FocusEdit(dialog, pageEdit);
        return false;
    }
    CPageOmr editor;
    editor.m_answers = answers;
    editor.m_groupNames = GroupsOfPage(groups, page);
    // The editor owns its own copy of the image, so the one in the view is not shared with it.
    if (view.GetImage() != nullptr)
        editor.m_image.reset(view.GetImage()->copy());
    editor.m_user = owner.GetUser();
    editor.DoModal();
    // On any result but 1 the caller's answers stay as they were.
    if (editor.m_result != 1)
        return false;
    answers = editor.m_output;
    return true;
}

std::string CutBlockImagePath(int testh, const std::string& kmh, const std::string& key, const CClips& clip,
                              const std::string& type) {
    return CUtils::GetCardImageFolder(CParam::PICDIR, testh, kmh, key, 0) + "/" +
           CUtils::MakeImageFileName(testh, kmh, type, key, clip.dth, clip.kno);
}
