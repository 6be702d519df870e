// An image view put over its placeholder control on a form: the scanning screens, their models
// and the review dialogs show their pages this way.
#pragma once

class CGxImageView;

namespace ui {
class UiDialog;
}

namespace ImageViewPlacement {

enum class Placeholder { Keep, Hide };

// Creates view over form's control placeholder and readies it: the zoom kept between pages, the
// page fitted to the width, an empty display, and the scrambled-image setting with its key.
// Hide hides the placeholder once the view stands over it. false when the view was not created.
bool SetUp(CGxImageView& view, ui::UiDialog& form, int placeholder, Placeholder frame);

// After the form was laid out again: the view takes its placeholder's geometry, and an empty view
// measures its new client area (so the first page fits).
void FollowPlaceholder(CGxImageView& view, ui::UiDialog& form, int placeholder);

} // namespace ImageViewPlacement
