/*
 * Carries out Win32-style window calls on Qt widgets, picking the behaviour from the widget's
 * actual class at run time. A call normally passes Usable first, then tries qobject_cast against
 * the kinds it knows and falls through to a neutral result (nothing, 0, -1, null or empty text)
 * when none fits. The handle does not own the widget: widget_ is a QPointer that turns null when
 * the widget is destroyed. Text crosses the border as UTF-8 std::string and is a QString inside.
 * Changes to list boxes, and emptying a tree, run under a signal blocker so that listeners do not
 * take them for user input.
 */
#include "platform/ui/UiWnd.h"

#include "platform/ui/UiApp.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>

namespace ui {

namespace {
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
QColor ToQColor(UiColor c) {
    return QColor(UiRed(c), UiGreen(c), UiBlue(c));
}
} // namespace

// The thread test comes first and short-circuits, so off the UI thread widget_ is not even looked
// at.
bool UiWnd::Usable(const char* what) const {
    return UiApp::CheckUiThread(what) && !widget_.isNull();
}

// Reads the dynamic property "ui_id" without the thread check. 0 means either that the widget is
// gone or that the property was not set.
int UiWnd::GetDlgCtrlID() const {
    return widget_ ? widget_->property("ui_id").toInt() : 0;
}

void UiWnd::SetWindowText(const std::string& text) {
    if (!Usable("SetWindowText"))
        return;
    QWidget* w = widget_;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // As an edit shows a text it is given: from its start, the caret before the first character.
        e->setText(Q(text));
        e->setCursorPosition(0);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(Q(text));
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(Q(text));
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(Q(text));
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(Q(text));
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // An editable combo takes free text. A fixed one can only select an entry equal to the
        // text; findText gives -1 without a match, which clears the selection.
        if (c->isEditable()) {
            c->setEditText(Q(text));
            c->lineEdit()->setCursorPosition(0);
        } else
            c->setCurrentIndex(c->findText(Q(text)));
    } else if (w->isWindow())
        w->setWindowTitle(Q(text));
}

std::string UiWnd::GetWindowText() const {
    if (!Usable("GetWindowText"))
        return {};
    QWidget* w = widget_;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text().toStdString();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return p->toPlainText().toStdString();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text().toStdString();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title().toStdString();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText().toStdString();
    // The bare number, without a prefix or suffix the spin box may display.
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return std::to_string(s->value());
    return w->windowTitle().toStdString();
}

void UiWnd::EnableWindow(bool enable) {
    if (Usable("EnableWindow"))
        widget_->setEnabled(enable);
}

// Qt also reports a control as disabled while a parent is disabled, so this can be false right
// after EnableWindow(true).
bool UiWnd::IsWindowEnabled() const {
    return Usable("IsWindowEnabled") && widget_->isEnabled();
}

void UiWnd::ShowWindow(bool show) {
    if (Usable("ShowWindow"))
        widget_->setVisible(show);
}

bool UiWnd::IsWindowVisible() const {
    // A control counts as shown when it is not hidden itself, also inside a window not on screen yet.
    return Usable("IsWindowVisible") && !widget_->isHidden();
}

void UiWnd::SetFocus() {
    if (Usable("SetFocus"))
        widget_->setFocus(Qt::OtherFocusReason);
}

void UiWnd::SetSel(int start, int end) {
    if (!Usable("SetSel"))
        return;
    if (auto* e = qobject_cast<QLineEdit*>(widget_.data())) {
        int len = static_cast<int>(e->text().size());
        // The end is settled before the start because std::clamp needs its low bound not above its
        // high one. With 5 characters, (0, -1) selects all 5; (4, 2) moves the start to 2 and
        // selects nothing.
        if (end < 0 || end > len)
            end = len;
        start = std::clamp(start, 0, end);
        e->setSelection(start, end - start);
    }
}

void UiWnd::SetReadOnly(bool readOnly) {
    if (!Usable("SetReadOnly"))
        return;
    if (auto* e = qobject_cast<QLineEdit*>(widget_.data()))
        e->setReadOnly(readOnly);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(widget_.data()))
        p->setReadOnly(readOnly);
}

void UiWnd::SetLimitText(int chars) {
    if (!Usable("SetLimitText"))
        return;
    // Zero or less restores 32767, the default limit of QLineEdit. Text already longer than a new
    // limit is cut by Qt.
    if (auto* e = qobject_cast<QLineEdit*>(widget_.data()))
        e->setMaxLength(chars > 0 ? chars : 32767);
}

void UiWnd::SetCheck(int state) {
    if (!Usable("SetCheck"))
        return;
    // Any nonzero state counts as checked, so 2 is read back by GetCheck as 1. Qt ignores the call
    // on a button that is not checkable.
    if (auto* b = qobject_cast<QAbstractButton*>(widget_.data()))
        b->setChecked(state != 0);
}

int UiWnd::GetCheck() const {
    if (!Usable("GetCheck"))
        return 0;
    auto* b = qobject_cast<QAbstractButton*>(widget_.data());
    return b && b->isChecked() ? 1 : 0;
}

int UiWnd::AddString(const std::string& text) {
    return InsertString(-1, text);
}

int UiWnd::InsertString(int index, const std::string& text) {
    if (!Usable("InsertString"))
        return -1;
    if (auto* c = qobject_cast<QComboBox*>(widget_.data())) {
        // A negative or too large index appends: 7 in a combo of 3 entries inserts at 3, and 3 is
        // returned as the real position.
        int at = index < 0 || index > c->count() ? c->count() : index;
        c->insertItem(at, Q(text));
        return at;
    }
    if (auto* l = qobject_cast<QListWidget*>(widget_.data())) {
        // Blocks only signals sent by the list widget itself. Its model is a separate object, so
        // the view still follows the insertion.
        const QSignalBlocker quiet(l);
        int at = index < 0 || index > l->count() ? l->count() : index;
        l->insertItem(at, Q(text));
        return at;
    }
    return -1;
}

// Returns the number of entries left, not the deleted index; -1 means that nothing was removed.
int UiWnd::DeleteString(int index) {
    if (!Usable("DeleteString"))
        return -1;
    if (auto* c = qobject_cast<QComboBox*>(widget_.data()); c && index >= 0 && index < c->count()) {
        c->removeItem(index);
        return c->count();
    }
    if (auto* l = qobject_cast<QListWidget*>(widget_.data()); l && index >= 0 && index < l->count()) {
        const QSignalBlocker quiet(l);
        // takeItem hands ownership of the item to the caller, so it must be deleted here or it
        // would leak.
        delete l->takeItem(index);
        return l->count();
    }
    return -1;
}

void UiWnd::ResetContent() {
    if (!Usable("ResetContent"))
        return;
    if (auto* c = qobject_cast<QComboBox*>(widget_.data()))
        c->clear();
    else if (auto* l = qobject_cast<QListWidget*>(widget_.data())) {
        const QSignalBlocker quiet(l);
        l->clear();
    }
}

// The 0 for an unusable handle or another kind of widget also keeps the search loops in
// SelectString and FindStringExact from running.
int UiWnd::GetCount() const {
    if (!Usable("GetCount"))
        return 0;
    if (auto* c = qobject_cast<QComboBox*>(widget_.data()))
        return c->count();
    if (auto* l = qobject_cast<QListWidget*>(widget_.data()))
        return l->count();
    return 0;
}

int UiWnd::GetCurSel() const {
    if (!Usable("GetCurSel"))
        return -1;
    if (auto* c = qobject_cast<QComboBox*>(widget_.data()))
        return c->currentIndex();
    if (auto* l = qobject_cast<QListWidget*>(widget_.data()))
        return l->currentRow();
    return -1;
}

int UiWnd::SetCurSel(int index) {
    if (!Usable("SetCurSel"))
        return -1;
    if (auto* c = qobject_cast<QComboBox*>(widget_.data())) {
        // An index outside the list becomes -1, which clears the selection: 3 in a combo of 3
        // entries selects nothing and returns -1.
        c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
        return c->currentIndex();
    }
    if (auto* l = qobject_cast<QListWidget*>(widget_.data())) {
        const QSignalBlocker quiet(l);
        l->setCurrentRow(index >= 0 && index < l->count() ? index : -1);
        return l->currentRow();
    }
    return -1;
}

// Compares case-sensitively and stops at the first hit. With entries "A10" and "A1", the text "A1"
// selects index 0, whereas FindStringExact finds 1. An empty text matches the first entry, and
// without a match the selection stays as it was.
int UiWnd::SelectString(const std::string& text) {
    if (!Usable("SelectString"))
        return -1;
    const QString t = Q(text);
    int count = GetCount();
    for (int i = 0; i < count; ++i) {
        if (Q(GetLBText(i)).startsWith(t))
            return SetCurSel(i);
    }
    return -1;
}

int UiWnd::FindStringExact(const std::string& text) const {
    int count = GetCount();
    for (int i = 0; i < count; ++i) {
        if (GetLBText(i) == text)
            return i;
    }
    return -1;
}

// An index out of range gives the same empty string as an empty entry; compare with GetCount where
// the difference matters. For list boxes the range test also keeps a null item from being
// dereferenced.
std::string UiWnd::GetLBText(int index) const {
    if (!Usable("GetLBText"))
        return {};
    if (auto* c = qobject_cast<QComboBox*>(widget_.data()); c && index >= 0 && index < c->count())
        return c->itemText(index).toStdString();
    if (auto* l = qobject_cast<QListWidget*>(widget_.data()); l && index >= 0 && index < l->count())
        return l->item(index)->text().toStdString();
    return {};
}

// Set the range before the position, since SetPos is limited by the range in force at that moment.
void UiWnd::SetRange(int low, int high) {
    if (!Usable("SetRange"))
        return;
    if (auto* p = qobject_cast<QProgressBar*>(widget_.data()))
        p->setRange(low, high);
    else if (auto* s = qobject_cast<QSpinBox*>(widget_.data()))
        s->setRange(low, high);
}

void UiWnd::SetPos(int pos) {
    if (!Usable("SetPos"))
        return;
    // QProgressBar ignores a value outside its range, so without the clamp the bar would stay
    // where it was. With a range of 0 to 100, 120 shows as 100. The spin box limits its value
    // itself.
    if (auto* p = qobject_cast<QProgressBar*>(widget_.data()))
        p->setValue(std::clamp(pos, p->minimum(), p->maximum()));
    else if (auto* s = qobject_cast<QSpinBox*>(widget_.data()))
        s->setValue(pos);
}

int UiWnd::GetPos() const {
    if (!Usable("GetPos"))
        return 0;
    if (auto* p = qobject_cast<QProgressBar*>(widget_.data()))
        return p->value();
    if (auto* s = qobject_cast<QSpinBox*>(widget_.data()))
        return s->value();
    return 0;
}

UiTreeItem UiWnd::InsertItem(const std::string& text, UiTreeItem parent) {
    if (!Usable("InsertItem"))
        return nullptr;
    auto* tree = qobject_cast<QTreeWidget*>(widget_.data());
    if (tree == nullptr)
        return nullptr;
    // The constructor appends the item as the last child of parent, or at top level when parent is
    // null. The tree owns it from then on, so callers must not delete it; parent has to be an item
    // of this same tree.
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, Q(text));
    return item;
}

// Deletes the items themselves: each UiTreeItem obtained from this tree dangles afterwards and
// must be dropped by its holder.
void UiWnd::DeleteAllItems() {
    if (!Usable("DeleteAllItems"))
        return;
    if (auto* tree = qobject_cast<QTreeWidget*>(widget_.data())) {
        const QSignalBlocker quiet(tree); // emptying the tree is no selection change
        tree->clear();
    }
}

UiTreeItem UiWnd::GetSelectedItem() const {
    if (!Usable("GetSelectedItem"))
        return nullptr;
    auto* tree = qobject_cast<QTreeWidget*>(widget_.data());
    return tree ? tree->currentItem() : nullptr;
}

// Unlike DeleteAllItems this does not block signals, so listeners hear of the new current item as
// they would after a click.
void UiWnd::SelectItem(UiTreeItem item) {
    if (!Usable("SelectItem"))
        return;
    if (auto* tree = qobject_cast<QTreeWidget*>(widget_.data()))
        tree->setCurrentItem(item);
}

// Works through the item's own tree; the handle only supplies the thread and lifetime check.
// Collapsed ancestors stay collapsed.
void UiWnd::Expand(UiTreeItem item) {
    if (Usable("Expand") && item != nullptr)
        item->setExpanded(true);
}

// Static, so it has no widget or thread to check. Column 0 is the one InsertItem fills.
std::string UiWnd::GetItemText(UiTreeItem item) {
    return item ? item->text(0).toStdString() : std::string();
}

void UiWnd::SetTextColor(UiColor color) {
    if (!Usable("SetTextColor"))
        return;
    // Widget kinds draw text with different palette roles: labels use WindowText, edits Text and
    // buttons ButtonText. Setting all three on a copy of the current palette serves each kind and
    // keeps its other colours. The disabled state gets the same colour too.
    QPalette pal = widget_->palette();
    pal.setColor(QPalette::WindowText, ToQColor(color));
    pal.setColor(QPalette::Text, ToQColor(color));
    pal.setColor(QPalette::ButtonText, ToQColor(color));
    widget_->setPalette(pal);
}

void UiWnd::SetBackColor(UiColor color) {
    if (!Usable("SetBackColor"))
        return;
    QPalette pal = widget_->palette();
    pal.setColor(QPalette::Window, ToQColor(color));
    pal.setColor(QPalette::Base, ToQColor(color));
    widget_->setPalette(pal);
    // A child such as a label normally lets its parent show through; without this flag the Window
    // colour would not be painted.
    widget_->setAutoFillBackground(true);
}

void UiWnd::SetFont(const std::string& family, int pixelHeight, int weight) {
    if (!Usable("SetFont"))
        return;
    QFont font(Q(family));
    // Qt rejects pixel sizes of zero or less, so such heights become 1.
    font.setPixelSize(std::max(1, pixelHeight));
    // Weights use the 100 to 900 scale, where 400 is normal and 700 bold; 1000 is cut to 900.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    widget_->setFont(font);
}

// Only schedules a repaint for the event loop, and several requests may merge into one.
// UpdateWindow paints before it returns, which is what shows progress while the UI thread is busy.
void UiWnd::Invalidate() {
    if (Usable("Invalidate"))
        widget_->update();
}

void UiWnd::UpdateWindow() {
    if (Usable("UpdateWindow"))
        widget_->repaint();
}

bool UiWnd::SaveWindowPng(const std::string& path) const {
    if (!Usable("SaveWindowPng"))
        return false;
    // The format is fixed here, so the path's extension does not matter. False also when the file
    // cannot be written.
    return widget_->grab().save(Q(path), "PNG");
}

} // namespace ui
