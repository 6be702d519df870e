/*
 * Plays mouse and keyboard input on widgets by building Qt events and sending them straight to the
 * target. Actions on a given control first pass Reachable, then work out a visible point or a key,
 * move the focus and send the press and release. PressKey and FindDialog take no control and check
 * only the thread at the start. Events are delivered synchronously, so the handlers have run when
 * an action returns, and they may have moved the focus or destroyed widgets on the way. Failures
 * go to UiTestDriver::ReportFailure, and the action then returns an empty result.
 */
#include "platform/ui/UiTestInput.h"

#include "platform/ui/UiApp.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiTestDriver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <optional>

namespace ui {

namespace {

// The control's widget when a person could act on it, else nullptr after reporting why.
QWidget* Reachable(const UiWnd& control, const char* action) {
    // Comes first because widgets may be touched only on the UI thread.
    if (!UiApp::CheckUiThread(action))
        return nullptr;
    QWidget* w = control.Widget();
    std::string why;
    // The null test must lead, as the others call into the widget. Both of those also take in the
    // ancestors: a control on a hidden page is not visible, and one in a disabled group is not
    // enabled.
    if (w == nullptr)
        why = "the control does not exist";
    else if (!w->isVisible())
        why = "the control is not shown";
    else if (!w->isEnabled())
        why = "the control is disabled";
    if (why.empty())
        return w;
    UiTestDriver::ReportFailure(std::string(action) + " on control " +
                                std::to_string(control.GetDlgCtrlID()) + ": " + why);
    return nullptr;
}

// Reports both an unreachable control and one of the wrong class, so a caller that gets nullptr
// just returns.
template <class T> T* ReachableAs(const UiWnd& control, const char* action) {
    QWidget* w = Reachable(control, action);
    if (w == nullptr)
        return nullptr;
    auto* typed = qobject_cast<T*>(w);
    if (typed == nullptr)
        UiTestDriver::ReportFailure(std::string(action) + " on control " +
                                    std::to_string(control.GetDlgCtrlID()) + ": not a control of that kind");
    return typed;
}

void SendMouse(QWidget* target, QEvent::Type type, const QPoint& local, Qt::MouseButton button) {
    // Qt gives the buttons held after the event: a press includes its own button, the release of
    // the only button leaves none.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, local, target->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// setFocus gives the keyboard focus at once only inside the active window, so the window is
// activated first.
void GiveFocus(QWidget* w, Qt::FocusReason reason) {
    QWidget* window = w->window();
    if (!window->isActiveWindow())
        QApplication::setActiveWindow(window);
    w->setFocus(reason);
}

// A person's click gives the control the focus, then the button goes down and up.
QPoint MouseAt(QWidget* control, QWidget* target, const QPoint& local, UiTestInput::Mouse how) {
    // Control and target differ for item views: the view takes the focus while its viewport gets
    // the mouse events. A control whose policy lacks ClickFocus leaves the focus where it was.
    if (control->focusPolicy() & Qt::ClickFocus)
        GiveFocus(control, Qt::MouseFocusReason);
    const Qt::MouseButton button = how == UiTestInput::RightClick ? Qt::RightButton : Qt::LeftButton;
    // Becomes null if a handler deletes the target during an event; the events still to come are
    // then left out.
    QPointer<QWidget> alive(target);
    SendMouse(target, QEvent::MouseButtonPress, local, button);
    if (alive)
        SendMouse(target, QEvent::MouseButtonRelease, local, button);
    // The whole double click is press, release, double-click, release, the order in which Qt
    // delivers a real one.
    if (how == UiTestInput::DoubleClick && alive) {
        SendMouse(target, QEvent::MouseButtonDblClick, local, button);
        if (alive)
            SendMouse(target, QEvent::MouseButtonRelease, local, button);
    }
    return target->mapToGlobal(local);
}

// The middle of the visible part of the rectangle, or nothing when none of it shows.
std::optional<QPoint> VisibleMiddle(QWidget* viewport, const QRect& rect) {
    // Clipping keeps the point on what can be seen: in a viewport 200 wide, a cell from x 150 to
    // 249 is cut to 150 to 199 and clicked at 174, not at its own middle 199.
    const QRect shown = rect.intersected(viewport->rect());
    if (shown.isEmpty())
        return std::nullopt;
    return shown.center();
}

} // namespace

QPoint UiTestInput::ClickRow(UiWnd list, int row, int column, Mouse how) {
    QWidget* w = Reachable(list, "ClickRow");
    if (w == nullptr)
        return {};
    auto* tree = qobject_cast<QTreeWidget*>(w);
    auto* box = qobject_cast<QListWidget*>(w);
    auto* view = qobject_cast<QAbstractItemView*>(w);
    // For a tree only top-level items count as rows. The steps below store the first obstacle in
    // why, and a single report at the end covers them all.
    const int rows = tree ? tree->topLevelItemCount() : box ? box->count() : 0;
    std::string why;
    QRect rect;
    if (view == nullptr || (tree == nullptr && box == nullptr)) {
        why = "not a list";
    } else if (row < -1 || row >= rows) {
        why = "no row " + std::to_string(row);
    } else if (row >= 0) {
        // Only a tree checks the column; a list box ignores it.
        if (tree && (column < 0 || column >= tree->columnCount() || tree->isColumnHidden(column))) {
            why = "no column " + std::to_string(column);
        } else if (tree) {
            // A person scrolls the cell into sight, across as well as down.
            const QModelIndex cell = tree->model()->index(row, column);
            // Scrolling must come before visualRect, whose result is relative to the viewport and
            // changes with the scroll position.
            tree->scrollTo(cell);
            rect = tree->visualRect(cell);
        } else {
            box->scrollToItem(box->item(row));
            rect = box->visualItemRect(box->item(row));
        }
    } else {
        // Beside the rows: the free space below the last one.
        const QModelIndex last = rows > 0 ? view->model()->index(rows - 1, 0) : QModelIndex();
        // With three rows 20 pixels high and no scrolling, the last one ends at 59, so the free
        // space starts at 60. An empty list starts at 0.
        const int top = last.isValid() ? view->visualRect(last).bottom() + 1 : 0;
        rect = QRect(0, top, view->viewport()->width(), view->viewport()->height() - top);
        // Also catches a negative height, when the last row ends below the viewport. Nothing is
        // scrolled for row -1.
        if (rect.height() < 4)
            why = "no space beside the rows";
    }
    auto at = why.empty() ? VisibleMiddle(view->viewport(), rect) : std::nullopt;
    if (why.empty() && !at)
        why = "row " + std::to_string(row) + " column " + std::to_string(column) + " is out of sight";
    if (!why.empty()) {
        UiTestDriver::ReportFailure("ClickRow on control " + std::to_string(list.GetDlgCtrlID()) + ": " +
                                    why);
        return {};
    }
    // The rectangles above are in viewport coordinates, so the viewport is the target.
    return MouseAt(w, view->viewport(), *at, how);
}

QPoint UiTestInput::ClickTreeItem(UiWnd tree, UiTreeItem item, Mouse how) {
    auto* t = ReachableAs<QTreeWidget>(tree, "ClickTreeItem");
    if (t == nullptr)
        return {};
    std::optional<QPoint> at;
    // A null item or one from another tree is reported below. Any other pointer must be to a live
    // item, since it is dereferenced here.
    if (item != nullptr && item->treeWidget() == t) {
        t->scrollToItem(item);
        at = VisibleMiddle(t->viewport(), t->visualItemRect(item));
    }
    if (!at) {
        UiTestDriver::ReportFailure("ClickTreeItem on control " + std::to_string(tree.GetDlgCtrlID()) +
                                    ": the item is not in the tree or is out of sight");
        return {};
    }
    return MouseAt(t, t->viewport(), *at, how);
}

void UiTestInput::ClickColumnHeader(UiWnd list, int column) {
    auto* t = ReachableAs<QTreeWidget>(list, "ClickColumnHeader");
    if (t == nullptr)
        return;
    QHeaderView* header = t->header();
    std::optional<QPoint> at;
    // The column is the logical index, so it stays the same when the user drags headings into
    // another order. A hidden section has size 0, which VisibleMiddle turns into nothing. Headings
    // are not scrolled into view.
    if (!header->isHidden() && column >= 0 && column < header->count())
        at = VisibleMiddle(header->viewport(), QRect(header->sectionViewportPosition(column), 0,
                                                     header->sectionSize(column), header->height()));
    if (!at) {
        UiTestDriver::ReportFailure("ClickColumnHeader on control " + std::to_string(list.GetDlgCtrlID()) +
                                    ": no heading " + std::to_string(column) + " in sight");
        return;
    }
    MouseAt(t, header->viewport(), *at, Click);
}

void UiTestInput::ChooseComboItem(UiWnd combo, int index) {
    auto* c = ReachableAs<QComboBox>(combo, "ChooseComboItem");
    if (c == nullptr)
        return;
    if (index < 0 || index >= c->count()) {
        UiTestDriver::ReportFailure("ChooseComboItem on control " + std::to_string(combo.GetDlgCtrlID()) +
                                    ": no entry " + std::to_string(index));
        return;
    }
    MoveFocus(combo);
    // The open list takes Enter on the entry under the mouse as the choice.
    c->showPopup();
    QAbstractItemView* view = c->view();
    // Must be set before the key is sent, since Enter picks the view's current entry. The model
    // column and root index address the same entries that the combo shows.
    view->setCurrentIndex(c->model()->index(index, c->modelColumn(), c->rootModelIndex()));
    QKeyEvent enter(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    // If the key did not close the list, it is closed here so that it does not stay open over the
    // next action.
    if (c->view()->isVisible())
        c->hidePopup();
}

void UiTestInput::TypeText(UiWnd edit, const std::string& text) {
    QWidget* w = Reachable(edit, "TypeText");
    if (w == nullptr)
        return;
    if (qobject_cast<QLineEdit*>(w) == nullptr && qobject_cast<QPlainTextEdit*>(w) == nullptr) {
        UiTestDriver::ReportFailure("TypeText on control " + std::to_string(edit.GetDlgCtrlID()) +
                                    ": not an edit");
        return;
    }
    MoveFocus(edit);
    const QString typed = QString::fromStdString(text);
    for (qsizetype i = 0; i < typed.size(); ++i) {
        // A character outside the basic plane is one key of two UTF-16 units.
        const qsizetype units = typed[i].isHighSurrogate() && i + 1 < typed.size() ? 2 : 1;
        const QString character = typed.mid(i, units);
        // Steps over the second unit of a pair: in a text of one letter, one emoji and one letter,
        // i takes the values 0, 1 and 3.
        i += units - 1;
        // Qt's key codes for A to Z, 0 to 9 and space equal their character codes, so 'b' is sent
        // as key 0x42 with the text "b". Other characters go as Key_unknown, and the edit takes
        // them from the event's text.
        const char16_t c = character[0].toUpper().unicode();
        const int key =
            (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ' ? int(c) : int(Qt::Key_unknown);
        // Looked up anew for each character, because a handler may move the focus while typing,
        // for instance to the next field once this one is full. The rest of the text then goes
        // there.
        QPointer<QWidget> target(QApplication::focusWidget() ? QApplication::focusWidget() : w);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, character);
        QApplication::sendEvent(target, &press);
        // The press destroyed its target, so the release and the remaining characters are dropped.
        if (!target)
            return;
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, character);
        QApplication::sendEvent(target, &release);
    }
}

QPoint UiTestInput::ClickWidget(QWidget* widget, std::optional<QPoint> at) {
    QWidget* w = Reachable(UiWnd(widget), "ClickWidget");
    if (w == nullptr)
        return {};
    const QPoint local = at.value_or(w->rect().center());
    // A given point is in the widget's own coordinates; one outside is refused, not moved to the
    // edge.
    if (!w->rect().contains(local)) {
        UiTestDriver::ReportFailure("ClickWidget: the point lies outside the widget");
        return {};
    }
    // As the application does for a click of the mouse.
    QWidget* window = w->window();
    if (!window->isActiveWindow())
        QApplication::setActiveWindow(window);
    // Climbs to the first enabled widget that takes focus on a click, so a click on a plain
    // caption can focus the form around it. The walk ends at the window, so a dialog's owner never
    // gets the focus this way.
    for (QWidget* f = w; f != nullptr; f = f->isWindow() ? nullptr : f->parentWidget()) {
        if (f->isEnabled() && (f->focusPolicy() & Qt::ClickFocus)) {
            f->setFocus(Qt::MouseFocusReason);
            break;
        }
    }
    QPointer<QWidget> alive(w);
    SendMouse(w, QEvent::MouseButtonPress, local, Qt::LeftButton);
    if (alive)
        SendMouse(w, QEvent::MouseButtonRelease, local, Qt::LeftButton);
    return w->mapToGlobal(local);
}

void UiTestInput::PressKey(int vk) {
    if (!UiApp::CheckUiThread("PressKey"))
        return;
    // The Qt key of the virtual key: letters, digits, space, the function keys and the keys
    // from Escape to Page Down.
    int key = 0;
    // VkFromQtKey only maps from Qt to virtual keys, so the reverse is found by trying each code
    // in a range. The first match wins, and once key is set the later calls do nothing.
    const auto take = [&key, vk](int first, int last) {
        for (int k = first; key == 0 && k <= last; ++k)
            if (UiDialog::VkFromQtKey(k) == vk)
                key = k;
    };
    take(Qt::Key_Space, Qt::Key_Z);
    take(Qt::Key_F1, Qt::Key_F12);
    take(Qt::Key_Escape, Qt::Key_PageDown);
    QWidget* target =
        QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (key == 0 || target == nullptr) {
        UiTestDriver::ReportFailure("PressKey " + std::to_string(vk) +
                                    (key == 0 ? ": no such key" : ": no window has the keyboard"));
        return;
    }
    // A press such as Escape may close and destroy the window; the release is then left out.
    QPointer<QWidget> alive(target);
    // The event carries a key code but no text, unlike those of TypeText.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    if (!alive)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void UiTestInput::MoveFocus(UiWnd control) {
    // ChooseComboItem and TypeText also come through here, so a failure at this point is reported
    // under the name MoveFocus.
    if (QWidget* w = Reachable(control, "MoveFocus"))
        GiveFocus(w, Qt::TabFocusReason);
}

UiDialog* UiTestInput::FindDialog(int templateId) {
    if (!UiApp::CheckUiThread("FindDialog"))
        return nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        UiDialog* dialog = window->isVisible() ? UiDialog::FromWindow(window) : nullptr;
        if (dialog != nullptr && dialog->TemplateId() == templateId)
            return dialog;
    }
    // Finding none is not reported as a failure, so a test may ask again until the dialog is up;
    // the caller must check for nullptr. If several match, the first in Qt's list is returned.
    return nullptr;
}

} // namespace ui
