// The function keys of the end-of-run dialogs: a key-down of F2, F3, F4 or F8 becomes its
// button's command, posted so that it runs after the key event, and the key is consumed.
#pragma once

#include "scan_room/RunConfirmRules.h"

namespace ui {
class UiDialog;
}

// With swallowNext the next key-down that reaches the dialog is dropped, so a held key acts on
// every second repeat. True when the key was consumed.
bool PostRunDialogKey(ui::UiDialog& dialog, const RunDialogKeys& keys, int vk, bool down, bool swallowNext);
