// Steps and helpers the review dialogs share.
#pragma once

#include "common/PageGroupNames.h"

#include <string>

class CClips;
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

// The "..." of a sheet's answers: the page must pass the owner's check (else the page edit gets the
// focus), then the page result editor runs on answers with a copy of the view's image. true when the
// editor saved; answers then holds its text.
bool EditPageAnswers(ui::UiDialog& dialog, const CReviewOwner& owner, const PageGroupNames& groups,
                     const std::string& page, int pageEdit, const CGxImageView& view, std::string& answers);

// The image of an examinee's cut block: in the examinee's card folder, named with type (the block's
// file type, with its "."), the block's question and number.
std::string CutBlockImagePath(int testh, const std::string& kmh, const std::string& key, const CClips& clip,
                              const std::string& type);
