// The test driver's hands: acts on shown controls as a person would, with the mouse events
// and keys a person's action makes, so that the controls and their notifications (UiNotify.h)
// behave as they do on screen. An action on a control that a person could not reach (gone,
// hidden, disabled, in a window not shown, of another kind, or a row that does not exist)
// fails the test through UiTestDriver and does nothing.
//
//     UiTestInput::TypeText(form.GetDlgItem(1001), "0012");
//     QPoint at = UiTestInput::ClickRow(form.GetDlgItem(1034), 2, 0, UiTestInput::RightClick);
//     UiTestInput::FindDialog(151)->PressButton(IDOK);
#pragma once

#include "platform/ui/UiWnd.h"

#include <QPoint>

#include <optional>
#include <string>

namespace ui {

class UiDialog;

class UiTestInput {
public:
    enum Mouse { Click, RightClick, DoubleClick };

    // A row of a report list or list box (-1: the space beside the rows) in a report column,
    // scrolled into view first; returns where the mouse was, in screen coordinates.
    static QPoint ClickRow(UiWnd list, int row, int column = 0, Mouse how = Click);
    static QPoint ClickTreeItem(UiWnd tree, UiTreeItem item, Mouse how = Click);
    static void ClickColumnHeader(UiWnd list, int column);
    // Opens the combo's list and picks the entry.
    static void ChooseComboItem(UiWnd combo, int index);
    // Gives the edit the focus and types the text at its cursor, key by key.
    static void TypeText(UiWnd edit, const std::string& text);
    // A left click at a point of any shown widget (a caption, a page view, the bare form; the
    // middle when at is not given): the focus goes where a person's click puts it, to the first
    // widget from there up to the window that takes the focus on a click, and the window becomes
    // the active one.
    static QPoint ClickWidget(QWidget* widget, std::optional<QPoint> at = std::nullopt);
    // A key pressed and released as a person types it (vk a virtual key code with a Qt key): it
    // goes to the widget that has the keyboard focus, else to the active window.
    static void PressKey(int vk);
    // Moves the keyboard focus to the control, as Tab does; its window becomes the active one.
    static void MoveFocus(UiWnd control);
    // The shown dialog, modal or modeless, of that layout; nullptr when none is shown.
    static UiDialog* FindDialog(int templateId);
};

} // namespace ui
