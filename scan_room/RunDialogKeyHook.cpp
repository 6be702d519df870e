#include "scan_room/RunDialogKeyHook.h"

#include "platform/ui/UiDialog.h"

bool PostRunDialogKey(ui::UiDialog& dialog, const RunDialogKeys& keys, int vk, bool down, bool swallowNext) {
    const int command = RunDialogKeyCommand(keys, vk);
    if (command == 0)
        return false;
    // The key-up of a function key that acted is consumed too; it has no command of its own.
    if (down) {
        if (swallowNext)
            dialog.SwallowNextKey();
        dialog.PostCommand(command);
    }
    return true;
}
