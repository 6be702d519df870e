/*
 * Reduces a window wrapper or dialog to a guarded pointer, which Qt clears when the widget dies.
 */
#include "platform/ui/UiOwner.h"

#include "platform/ui/UiDialog.h"
#include "platform/ui/UiWnd.h"

namespace ui {

UiOwner::UiOwner(const UiWnd& window) : window_(window.Widget()) {}

UiOwner::UiOwner(const UiDialog& dialog) : window_(dialog.Widget()) {}

bool UiOwner::Alive() const {
    return !window_.isNull();
}

} // namespace ui
