// Popup menus from res/menus; the chosen command comes back as its id (0: dismissed).
#pragma once

class QWidget;
class QPoint;
class QMenu;

namespace ui {

struct UiMenuSpec;

class UiMenu {
public:
    // Shows submenu `index` of menu `menuId` at a global position; while UiTestDriver is armed the
    // driver's queued command answers instead.
    static int TrackPopup(int menuId, int index, const QPoint& globalPos, QWidget* owner);
    // Fills a Qt menu from a menu description; each action carries its command id as data, and
    // the string of that id in the string table, if any, as its status-bar prompt.
    static void Fill(QMenu& menu, const UiMenuSpec& spec);
    // While menu is open as a popup of owner, the prompt of the action under the pointer shows
    // in the status bar of owner's frame.
    static void ShowPrompts(QMenu& menu, QWidget* owner);
};

} // namespace ui
