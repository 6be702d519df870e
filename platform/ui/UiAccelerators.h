// Accelerator tables (res/accelerators/<id>.json, UiLayout::LoadAccelerators) applied to a
// frame or a dialog: a key pressed in that window or any of its controls runs the table's
// command for it, through the frame's command route or the dialog's commands.
//
// A window's key hooks see a key first (UiDialog::PreTranslateKey of the dialog or of the
// form view the key was typed in): a key they consume runs no accelerator. To keep that order
// the one filter of all tables is installed when the application is made (UiApp::Ensure),
// before any dialog's hook, and Qt asks the filter installed first last. Keys typed into a
// modal dialog over a frame do not reach the frame's table.
#pragma once

#include <functional>

class QWidget;

namespace ui {

class UiDialog;

class UiAccelerators {
public:
    // Called once by UiApp::Ensure.
    static void Install();
    // Keys of table tableId pressed inside window run run(command). A table applied to the same
    // window before is replaced; it goes with the window. False when the table is missing or empty.
    static bool Apply(QWidget* window, int tableId, std::function<bool(int)> run);
    static bool Apply(UiDialog& dialog, int tableId);
    static void Remove(QWidget* window);
};

} // namespace ui
