/*
 * Stands an image view on the rectangle of a form control: SetUp creates and configures it, and
 * FollowPlaceholder copies the control's geometry again after a new layout.
 */
#include "app/ImageViewPlacement.h"

#include "app/CGxImageView.h"
#include "common/CParam.h"
#include "platform/ui/UiDialog.h"

#include "platform/ui/UiSurfaceView.h"

#include <QWidget>

namespace ImageViewPlacement {

bool SetUp(CGxImageView& view, ui::UiDialog& form, int placeholder, Placeholder frame) {
    view.m_keepZoom = true;
    const bool created = view.CreateAtControl(form, placeholder) == 1;
    // The placeholder is hidden only after a successful creation, so a failure leaves it as it
    // was; the settings below are applied in either case.
    if (created && frame == Placeholder::Hide)
        form.GetDlgItem(placeholder).ShowWindow(false);
    view.FitWidth();
    view.ClearDisplay();
    view.m_scrambled = CParam::securityImage.get() == 1;
    if (!CParam::securityKey.get().empty())
        view.SetImageKey(CParam::securityKey.get());
    return created;
}

void FollowPlaceholder(CGxImageView& view, ui::UiDialog& form, int placeholder) {
    QWidget* window = view.GetWindow();
    QWidget* frame = form.GetDlgItem(placeholder).Widget();
    if (window == nullptr || frame == nullptr)
        return;
    window->setGeometry(frame->geometry());
    // A view that holds an image skips this and keeps its display.
    if (view.GetImage() == nullptr)
        view.ClearDisplay();
}

} // namespace ImageViewPlacement
