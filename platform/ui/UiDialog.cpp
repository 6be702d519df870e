/*
 * Turns a numbered layout into live widgets and runs them as a modal dialog, a modeless window or
 * a form inside a parent. The three entry points load the layout through LoadLayout and hand it to
 * Build, which fills controls_, connects the buttons and installs the key filter; OnInitDialog
 * follows. Button clicks, mapped keys, Escape and posted commands meet in OnCommand. EndDialog
 * records the result and closes the window, and DoModal tears down after its event loop has
 * returned. window_ and the controls are QPointers, because a Qt parent may delete them before
 * this object goes.
 */
#include "platform/ui/UiDialog.h"

#include "platform/ui/UiApp.h"
#include "platform/ui/UiDataExchange.h"
#include "platform/ui/UiKeyDelivery.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiTestDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QTimer>

namespace ui {

namespace {

// The child frame around a form view; null for a dialog, which is a window of its own.
QWidget* HostFrame(const QWidget* form) {
    for (QWidget* w = form->isWindow() ? nullptr : form->parentWidget(); w != nullptr;
         w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w))
            return frame;
    return nullptr;
}

// A key sent to widget is the dialog's when it is inside the dialog's window, or, for a form
// view, inside the child frame that holds the form (its border, its scroll area): a screen's keys
// work wherever in its frame the focus is.
bool OwnsKeysOf(const QWidget* window, const QWidget* widget) {
    // window is null after DestroyWindow, or once its parent has deleted it, while the key filter
    // may still be installed.
    if (window == nullptr)
        return false;
    // isAncestorOf holds within one window only, so keys typed in another dialog opened above this
    // one are not claimed.
    if (widget == window || window->isAncestorOf(widget))
        return true;
    const QWidget* frame = HostFrame(window);
    return frame != nullptr && (widget == frame || frame->isAncestorOf(widget));
}

} // namespace

// Sees the keys of every widget in the dialog's window before the widget does.
class UiDialog::KeyFilter : public QObject {
public:
    explicit KeyFilter(UiDialog& owner) : owner_(owner) {}
    // The filter sits on the application and so meets the events of other windows too; FilterKey
    // sorts those out. Returning true ends the delivery, and the control does not get the key.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        return owner_.FilterKey(receiver, key->key(), event->type() == QEvent::KeyPress, event);
    }

private:
    UiDialog& owner_;
};

// The dialog window: Escape and the close box reach the owner's Cancel handling.
class UiDialog::DialogWindow : public QDialog {
public:
    DialogWindow(UiDialog& owner, QWidget* parent) : QDialog(parent), owner_(owner) {}
    // Neither override closes the window by itself. Escape runs reject, OnCommand, OnCancel,
    // EndDialog and then QDialog::done, so a Cancel handler that does not call EndDialog keeps the
    // dialog open.
    void reject() override { owner_.OnCommand(IDCANCEL); }
    void accept() override { owner_.OnCommand(IDOK); }
    UiDialog& Owner() const { return owner_; }

private:
    UiDialog& owner_;
};

UiDialog::UiDialog(int templateId, QWidget* parent) : templateId_(templateId), parent_(parent) {}

// The application object may already be gone when a long-lived dialog is destroyed, hence the
// check. If a parent deleted the window earlier, window_ is null and the delete does nothing.
UiDialog::~UiDialog() {
    notify_->Release();
    if (keyFilter_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(keyFilter_.get());
    delete window_.data();
}

bool UiDialog::Build(QWidget* container, const UiDialogSpec& spec) {
    caption_ = spec.caption;
    window_ = container;
    container->setProperty("ui_id", spec.id);
    container->setWindowTitle(QString::fromStdString(spec.caption));
    container->resize(UiLayout::UnitsToPixelsX(spec.w), UiLayout::UnitsToPixelsY(spec.h));
    std::map<int, QWidget*> built;
    UiLayout::BuildControls(spec, container, built);
    controls_.clear();
    for (auto [id, w] : built) {
        controls_[id] = w;
        notify_->Watch(id, w);
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            const int command = id;
            // container is the context object, so the connection ends with the window.
            QObject::connect(button, &QAbstractButton::clicked, container,
                             [this, command] { OnCommand(command); });
        }
    }
    keyFilter_ = std::make_unique<KeyFilter>(*this);
    QCoreApplication::instance()->installEventFilter(keyFilter_.get());
    return true;
}

std::optional<UiDialogSpec> UiDialog::LoadLayout(const char* what) const {
    UiApp::Ensure();
    if (!UiApp::CheckUiThread(what))
        return std::nullopt;
    std::string error;
    auto spec = UiLayout::LoadDialog(templateId_, &error);
    if (!spec)
        UiTestDriver::ReportFailure("dialog " + std::to_string(templateId_) + " (" + what + "): " + error);
    return spec;
}

int UiDialog::DoModal() {
    auto spec = LoadLayout("DoModal");
    if (!spec)
        return -1;
    auto* window = new DialogWindow(*this, parent_);
    window->setModal(true);
    Build(window, *spec);
    ended_ = false;
    result_ = IDCANCEL;
    // Set before OnInitDialog, so that EndDialog called there closes a running dialog and
    // DestroyWindow is refused.
    running_ = true;
    // If OnInitDialog returns false or ends the dialog, exec is skipped and the result is IDCANCEL
    // or what EndDialog was given. The zero timer fires once exec processes events, so the test
    // answer meets a running dialog.
    if (OnInitDialog() && !ended_) {
        if (UiTestDriver::Instance().Armed())
            QTimer::singleShot(0, window, [this] { RunDriverAnswer(); });
        if (!ended_)
            window->exec();
    }
    // The window goes but this object stays, so the caller can still read its members or run it
    // again.
    running_ = false;
    QCoreApplication::instance()->removeEventFilter(keyFilter_.get());
    keyFilter_.reset();
    controls_.clear();
    notify_->Release();
    delete window_.data();
    return result_;
}

void UiDialog::RunDriverAnswer() {
    auto answer = UiTestDriver::Instance().TakeDialogAnswer(templateId_, caption_);
    if (answer)
        answer(*this);
    // Ending the dialog here lets exec return; otherwise a test would wait on an open dialog. With
    // no queued answer it is cancelled without this report.
    if (!ended_) {
        if (answer)
            UiTestDriver::ReportFailure("dialog " + std::to_string(templateId_) + " \"" + caption_ +
                                        "\" was left open by its test answer");
        EndDialog(IDCANCEL);
    }
}

bool UiDialog::Create(QWidget* parent) {
    auto spec = LoadLayout("Create");
    if (!spec)
        return false;
    // The form is a plain QWidget, so EndDialog records a result for it but closes nothing.
    auto* form = new QWidget(parent);
    Build(form, *spec);
    OnInitDialog();
    return true;
}

void UiDialog::EndDialog(int result) {
    if (!UiApp::CheckUiThread("EndDialog"))
        return;
    result_ = result;
    ended_ = true;
    // done is used because accept and reject are overridden to issue commands and would lead back
    // here.
    if (auto* dialog = qobject_cast<QDialog*>(window_.data()); dialog && (running_ || modeless_))
        dialog->QDialog::done(result);
}

bool UiDialog::UpdateData(bool save) {
    if (!UiApp::CheckUiThread("UpdateData"))
        return false;
    UiDataExchange dx(*this, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

// An unknown id gives an empty UiWnd, and a control deleted meanwhile gives one around null.
UiWnd UiDialog::GetDlgItem(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? UiWnd() : UiWnd(it->second.data());
}

void UiDialog::SetDlgItemText(int id, const std::string& text) {
    GetDlgItem(id).SetWindowText(text);
}

std::string UiDialog::GetDlgItemText(int id) const {
    return GetDlgItem(id).GetWindowText();
}

std::string UiDialog::Caption() const {
    return caption_;
}

// Build overwrites caption_ with the layout's caption, so a caption set before the window is built
// does not last; OnInitDialog is early enough.
void UiDialog::SetWindowText(const std::string& caption) {
    caption_ = caption;
    if (window_ && UiApp::CheckUiThread("SetWindowText"))
        window_->setWindowTitle(QString::fromStdString(caption));
}

void UiDialog::OnButton(int id, std::function<void()> handler) {
    handlers_[id] = std::move(handler);
}

// Commands that a subclass handles in its own OnCommand are not known here.
bool UiDialog::HasCommandHandler(int id) const {
    return handlers_.contains(id) || id == IDOK || id == IDCANCEL;
}

void UiDialog::PostCommand(int id) {
    // The window is the timer's context: if it is destroyed first, the command is dropped.
    if (window_)
        QTimer::singleShot(0, window_.data(), [this, id] { OnCommand(id); });
}

bool UiDialog::SendCommand(int id) {
    if (!UiApp::CheckUiThread("SendCommand"))
        return false;
    return OnCommand(id);
}

void UiDialog::PressButton(int id) {
    if (!UiApp::CheckUiThread("PressButton"))
        return;
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id).Widget());
    if (button == nullptr) {
        if (id == IDOK || id == IDCANCEL) {
            OnCommand(id);
            return;
        }
        UiTestDriver::ReportFailure("dialog " + std::to_string(templateId_) + " has no button " +
                                    std::to_string(id));
        return;
    }
    // click does nothing on a disabled button but works on a hidden one, so both states are tested
    // first and reported as failures.
    if (!button->isEnabled() || button->isHidden()) {
        UiTestDriver::ReportFailure("button " + std::to_string(id) + " of dialog " +
                                    std::to_string(templateId_) + " cannot be pressed (disabled or hidden)");
        return;
    }
    button->click();
}

void UiDialog::OnNotify(int id, UiNotify::Code code, UiNotify::Handler handler) {
    notify_->Set(id, code, std::move(handler));
}

bool UiDialog::CreateModeless(QWidget* owner) {
    auto spec = LoadLayout("CreateModeless");
    if (!spec)
        return false;
    // Comes after the layout is loaded, so a failed load leaves an earlier window in place.
    DestroyWindow();
    auto* window = new DialogWindow(*this, owner);
    window->setModal(false);
    modeless_ = true;
    Build(window, *spec);
    OnInitDialog();
    return true;
}

void UiDialog::ShowWindow(bool show) {
    if (!window_ || !UiApp::CheckUiThread("ShowWindow"))
        return;
    window_->setVisible(show);
    if (show)
        window_->raise();
}

void UiDialog::DestroyWindow() {
    // Refused while DoModal runs, since exec still uses the window; DoModal deletes it itself.
    if (!window_ || running_ || !UiApp::CheckUiThread("DestroyWindow"))
        return;
    controls_.clear();
    notify_->Release();
    delete window_.data();
}

UiDialog* UiDialog::FromWindow(QWidget* window) {
    auto* dialog = dynamic_cast<DialogWindow*>(window);
    return dialog ? &dialog->Owner() : nullptr;
}

void UiDialog::MapKey(int vk, int command) {
    keyCommands_[vk] = command;
}

// DoModal skips its event loop when this returns false; Create and CreateModeless ignore the
// result. An override that does not call this must fill the controls itself.
bool UiDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

// With no fields to exchange UpdateData succeeds, so the default OK ends the dialog at once.
void UiDialog::DoDataExchange(UiDataExchange&) {}

void UiDialog::OnOK() {
    if (UpdateData(true))
        EndDialog(IDOK);
}

void UiDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// Registered handlers come first, so one set for IDOK replaces OnOK and must call EndDialog itself
// to close. False means the id was not handled.
bool UiDialog::OnCommand(int id) {
    if (auto it = handlers_.find(id); it != handlers_.end()) {
        auto handler = it->second; // the handler may replace itself
        handler();
        return true;
    }
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

bool UiDialog::PreTranslateKey(int vk, bool down) {
    if (!down)
        return false;
    // Tested before the mapped keys, so a swallowed key runs no command. Key-ups, and keys without
    // a virtual code, which FilterKey lets through, do not use the flag up.
    if (swallowNext_) {
        swallowNext_ = false;
        return true;
    }
    if (auto it = keyCommands_.find(vk); it != keyCommands_.end()) {
        OnCommand(it->second);
        return true;
    }
    return false;
}

bool UiDialog::FilterKey(QObject* receiver, int qtKey, bool down, const void*) {
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (widget == nullptr || !OwnsKeysOf(window_, widget))
        return false;
    // An ignored key travels on to the parents in the same delivery: the hook sees it once.
    const void* delivery = UiKeyDelivery::Token();
    auto* last = qobject_cast<QWidget*>(lastKeyReceiver_.data());
    // For example, a line edit ignores a key and its parent gets it with the same token: the
    // parent is an ancestor of the last receiver, so PreTranslateKey is not asked again. The last
    // receiver is left unchanged, so grandparents match too.
    if (delivery == lastKeyEvent_ && last != nullptr && last != widget && widget->isAncestorOf(last))
        return false;
    lastKeyEvent_ = delivery;
    lastKeyReceiver_ = receiver;
    int vk = VkFromQtKey(qtKey);
    if (vk == 0)
        return false;
    return PreTranslateKey(vk, down);
}

int UiDialog::VkFromQtKey(int key) {
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key; // Qt uses the ASCII codes of digits and capitals, as the virtual keys do
    // F5 lies four past F1 and becomes VK_F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    // On 0 FilterKey passes the key on to the control without asking PreTranslateKey.
    default:
        return 0;
    }
}

} // namespace ui
