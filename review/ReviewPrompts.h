// Steps and helpers the review dialogs share.
#pragma once

#include "common/PageGroupNames.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CClips;
class FormGrowLayout;
class TMbTemplate;
class CGxImageView;
class CReviewOwner;
class CUser;
namespace ui {
class UiDialog;
}

// A Yes/No question; true for Yes.
bool AskYesNo(const std::string& question);
void ShowMessage(const std::string& text);
// Gives the edit the focus with its whole text selected, where a refused value is corrected.
void FocusEdit(ui::UiDialog& dialog, int id);
// The name search of the dialogs: the name typed into edit nameId, the answer shown, the focus back on
// the name.
void RunNameSearch(ui::UiDialog& dialog, int nameId, const CUser& user);

// Creates a dialog's page view over its frame: keep-zoom, fitted to the width, cleared, and reading
// scrambled files with the image key when encrypted images are on.
void InitReviewView(CGxImageView& view, ui::UiDialog& dialog, int frame);

// The subject's template of the review screens: when its file exists, tpl is replaced by it and groups
// rebuilt from it; a file that does not read is shown as "读取文件失败:..." with the caption "错误",
// tpl emptied and groups left as they were.
void LoadReviewTemplate(const CUser& user, std::unique_ptr<TMbTemplate>& tpl, PageGroupNames& groups);

// The grow layout of a review screen's form: each control takes its shares of what the frame gives
// beyond the design size ({id, across, down, right}); the design size is the extent of the top
// control's margins around the controls from top to bottom. The page view follows its frame.
FormGrowLayout* GrowReviewForm(ui::UiDialog& form, CGxImageView& view, int frame, int top, int bottom,
                               const std::vector<std::array<int, 4>>& shares);

// The "..." of a sheet's answers: the page must pass the owner's check (else the page edit gets the
// focus), then the page result editor runs on answers with a copy of the view's image. true when the
// editor saved; answers then holds its text.
bool EditPageAnswers(ui::UiDialog& dialog, const CReviewOwner& owner, const PageGroupNames& groups,
                     const std::string& page, int pageEdit, const CGxImageView& view, std::string& answers);

// The image of an examinee's cut block: in the examinee's card folder, named with type (the block's
// file type, with its "."), the block's question and number.
std::string CutBlockImagePath(int testh, const std::string& kmh, const std::string& key, const CClips& clip,
                              const std::string& type);
