// Notifications of a dialog's controls beyond button clicks, delivered to the handler that the
// dialog registered for the control id and the kind (its message map):
//
//   kind         controls         when                                     info
//   Change       edit             its text changed (typed or set)          -
//   KillFocus    edit             it lost the keyboard focus               -
//   SelChange    combo            a person chose an entry                  item = entry
//                list box         a person moved the selection             item = row
//                tree             another item was selected (also by the   treeItem = new item
//                                 program; not by emptying the tree)
//   DblClk       list box         double click on a row                    item = row
//                report, tree     double click                             item, subItem, treeItem, point
//   Click        report, tree     left click, after the list selected      item, subItem, treeItem, point
//   RClick       report, tree     right click, after the list selected     item, subItem, treeItem, point
//   ItemChanged  report           a row was selected or deselected         item, selected
//   ColumnClick  report           click on a column heading                subItem = column
//
// Clicks of buttons, check boxes and radio buttons are commands: UiDialog::OnButton(id).
// As on the platform the screens were written for, a combo or list box does not notify the
// selection the program makes (SetCurSel), while edits, report selections and trees do.
// Mouse notifications carry the row (-1 beside the rows), the column under the mouse and
// the mouse position in screen coordinates, ready for UiMenu::TrackPopup:
//     OnNotify(1034, UiNotify::RClick, [this](const UiNotifyInfo& n) {
//         if (int cmd = UiMenu::TrackPopup(150, 0, n.point, Widget())) SendCommand(cmd); });
#pragma once

#include "platform/ui/UiWnd.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class QTreeWidget;

namespace ui {

struct UiNotifyInfo {
    int id = 0;                    // the control
    int code = 0;                  // UiNotify::Code
    int item = -1;                 // row or entry; -1 for none
    int subItem = -1;              // report column
    UiTreeItem treeItem = nullptr; // the item of a tree, or of a report row
    bool selected = false;         // ItemChanged: the row's new state
    QPoint point;                  // mouse notifications: screen coordinates
};

class UiNotify : public QObject {
public:
    enum Code { Change = 1, KillFocus, SelChange, DblClk, Click, RClick, ItemChanged, ColumnClick };
    using Handler = std::function<void(const UiNotifyInfo&)>;

    void Set(int id, Code code, Handler handler);
    // Turns the signals and the mouse and focus events of one control into notifications.
    void Watch(int id, QWidget* control);
    // Stops notifying for every watched control (before the controls are destroyed).
    void Release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WatchItems(int id, QTreeWidget* tree);
    bool OnMouse(int id, QTreeWidget* tree, QEvent* event);
    void Fire(UiNotifyInfo info);

    std::map<std::pair<int, int>, Handler> handlers_;
    std::vector<QPointer<QObject>> watched_;
    bool resending_ = false;
};

} // namespace ui
