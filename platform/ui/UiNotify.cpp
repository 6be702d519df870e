/*
 * Turns the signals and events of Qt controls into notifications and hands each to the handler set
 * for its control id and code. Watch connects a control according to its widget class, and the
 * connections and the event filter fill a UiNotifyInfo and pass it to Fire, which looks the
 * handler up in handlers_. Mouse clicks on trees take a longer way through eventFilter and
 * OnMouse, so that the widget has reacted before the handler runs. watched_ remembers the objects
 * involved, and Release uses it to detach from them.
 */
#include "platform/ui/UiNotify.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <set>

namespace ui {

void UiNotify::Set(int id, Code code, Handler handler) {
    // There is one handler per pair of id and code; setting another replaces it.
    handlers_[{id, code}] = std::move(handler);
}

void UiNotify::Fire(UiNotifyInfo info) {
    // A notification without a handler is dropped silently, so controls can be watched before or
    // without a handler being set.
    auto it = handlers_.find({info.id, info.code});
    if (it == handlers_.end())
        return;
    auto handler = it->second; // the handler may replace itself
    handler(info);
}

void UiNotify::Watch(int id, QWidget* control) {
    auto notify = [this, id](Code code, int item = -1) {
        UiNotifyInfo info;
        info.id = id;
        info.code = code;
        info.item = item;
        Fire(info);
    };
    // Call this once per control until Release: a second call would connect the signals again and
    // notify twice. A control of a class not listed below is remembered but sends nothing.
    watched_.emplace_back(control);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        connect(edit, &QLineEdit::textChanged, this, [notify] { notify(Change); });
        // The filter is there for the loss of focus, which eventFilter reports under the control's
        // ui_id property. That property must equal id for both notifications to reach the same
        // control's handlers.
        edit->installEventFilter(this);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
        connect(text, &QPlainTextEdit::textChanged, this, [notify] { notify(Change); });
        text->installEventFilter(this);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // activated comes only from a person's choice, even of the same entry, while the list's
        // currentRowChanged below also follows changes made by the program and gives -1 when no
        // row is current.
        connect(combo, &QComboBox::activated, this, [notify](int index) { notify(SelChange, index); });
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
        connect(list, &QListWidget::currentRowChanged, this, [notify](int row) { notify(SelChange, row); });
        connect(list, &QListWidget::itemDoubleClicked, this,
                [notify, list](QListWidgetItem* item) { notify(DblClk, list->row(item)); });
    } else if (auto* tree = qobject_cast<QTreeWidget*>(control)) {
        WatchItems(id, tree);
    }
}

// Report lists and trees are the same widget: both notify the mouse, a tree its selected item,
// a report its rows' selection and its headings.
void UiNotify::WatchItems(int id, QTreeWidget* tree) {
    // Mouse events of a scrolling widget arrive at its viewport, so the filter goes there and not
    // on the tree.
    tree->viewport()->installEventFilter(this);
    watched_.emplace_back(tree->viewport());
    if (tree->property("ui_kind").toString() == "tree") {
        connect(tree, &QTreeWidget::currentItemChanged, this, [this, id](QTreeWidgetItem* current) {
            UiNotifyInfo info;
            info.id = id;
            info.code = SelChange;
            // Null when the tree has no current item left, for instance after it is emptied.
            info.treeItem = current;
            Fire(info);
        });
        return;
    }
    // The header and the selection model send signals of their own, so Release must know them too;
    // disconnecting the tree alone would leave these connections in place.
    watched_.emplace_back(tree->header());
    watched_.emplace_back(tree->selectionModel());
    connect(tree->header(), &QHeaderView::sectionClicked, this, [this, id](int column) {
        UiNotifyInfo info;
        info.id = id;
        info.code = ColumnClick;
        info.subItem = column;
        Fire(info);
    });
    connect(
        tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this, id](const QItemSelection& selected, const QItemSelection& deselected) {
            // One notification per row whose state changed: the rows left first, as a person
            // moving the selection sees it.
            const std::pair<const QItemSelection*, bool> passes[] = {{&deselected, false}, {&selected, true}};
            for (const auto& [range, state] : passes) {
                // A selection holds one index per column, and the set reduces them to one per row,
                // in ascending order. Moving from row 2 to row 5 in a report of three columns
                // gives three indexes each way but two notifications: row 2 with selected false,
                // then row 5 with true.
                std::set<int> rows;
                for (const QModelIndex& index : range->indexes()) {
                    if (!index.parent().isValid())
                        rows.insert(index.row());
                }
                for (int row : rows) {
                    UiNotifyInfo info;
                    info.id = id;
                    info.code = ItemChanged;
                    info.item = row;
                    info.selected = state;
                    Fire(info);
                }
            }
        });
}

void UiNotify::Release() {
    for (const auto& object : watched_) {
        // Objects deleted in the meantime read as null and are skipped. The handlers stay set, so
        // controls can be watched again afterwards.
        if (object) {
            object->removeEventFilter(this);
            disconnect(object.data(), nullptr, this, nullptr);
        }
    }
    watched_.clear();
}

bool UiNotify::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // A popup menu borrows the focus for a moment; the edit has not been left.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            return false;
        if (qobject_cast<QLineEdit*>(watched) || qobject_cast<QPlainTextEdit*>(watched)) {
            UiNotifyInfo info;
            info.id = watched->property("ui_id").toInt();
            info.code = KillFocus;
            Fire(info);
        }
        // False lets the control handle its own loss of focus as well.
        return false;
    }
    auto* tree = qobject_cast<QTreeWidget*>(watched->parent());
    if (tree && watched == tree->viewport())
        return OnMouse(tree->property("ui_id").toInt(), tree, event);
    return false;
}

bool UiNotify::OnMouse(int id, QTreeWidget* tree, QEvent* event) {
    const auto type = event->type();
    // The event sent again below passes through this filter once more; without resending_ it would
    // be sent on without end.
    if (resending_ || (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick))
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    UiNotifyInfo info;
    info.id = id;
    // Qt sends press, release, double-click and release for a double-click, so the handlers see
    // Click, DblClk and Click.
    if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton)
        info.code = DblClk;
    else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
        info.code = Click;
    else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::RightButton)
        info.code = RClick;
    else
        return false;
    // The handler sees the selection the click made: the list handles the event first.
    QPointer<QTreeWidget> alive(tree);
    resending_ = true;
    QCoreApplication::sendEvent(tree->viewport(), event);
    resending_ = false;
    // Handlers run by the resent event may have deleted the tree. The event has been delivered, so
    // it is still reported as handled.
    if (!alive)
        return true;
    const QPoint at = mouse->position().toPoint();
    info.treeItem = tree->itemAt(at);
    // A nested item gives -1 here and is known by treeItem alone. A click on empty space gives
    // null, -1 and -1 and is still notified.
    info.item = info.treeItem ? tree->indexOfTopLevelItem(info.treeItem) : -1;
    // The logical index names the same column even after the headings have been dragged into
    // another order.
    info.subItem = info.treeItem ? tree->header()->logicalIndexAt(at.x()) : -1;
    info.point = mouse->globalPosition().toPoint();
    Fire(info);
    // True stops the normal delivery, since the widget has already had this event; false would
    // make it handle the click twice.
    return true;
}

} // namespace ui
