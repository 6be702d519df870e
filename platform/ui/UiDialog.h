// Dialogs and forms built from a res/ layout, with the hooks the screens override:
// initial update, data exchange, OK, Cancel, commands and a key hook that sees every key
// of the dialog and its controls before they do.
//
// DoModal runs the dialog in its own event loop and returns the id it was ended with
// (IDOK, IDCANCEL or any id passed to EndDialog); -1 when its layout cannot be loaded.
// Create builds the same controls inside a parent window, for the screens' forms;
// CreateModeless builds the dialog as a window of its own beside its owner.
#pragma once

#include "platform/ui/UiNotify.h"
#include "platform/ui/UiWnd.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QWidget;
class QObject;

namespace ui {

class UiDataExchange;
struct UiDialogSpec;
class UiCmdUI;

class UiDialog {
public:
    explicit UiDialog(int templateId, QWidget* parent = nullptr);
    virtual ~UiDialog();
    UiDialog(const UiDialog&) = delete;
    UiDialog& operator=(const UiDialog&) = delete;

    int DoModal();
    bool Create(QWidget* parent);
    void EndDialog(int result);
    bool IsModalRunning() const { return running_; }

    // Moves values between the controls and the members (save = controls to members, validated).
    bool UpdateData(bool save = true);

    UiWnd GetDlgItem(int id) const;
    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;
    QWidget* Widget() const { return window_.data(); }
    int TemplateId() const { return templateId_; }
    std::string Caption() const;
    void SetWindowText(const std::string& caption);

    // Message map: a handler for a button or command id.
    void OnButton(int id, std::function<void()> handler);
    // True when OnCommand handles id (a handler of OnButton, OK or Cancel).
    bool HasCommandHandler(int id) const;
    // Runs the command of id once the current event is done.
    void PostCommand(int id);
    // Runs the command of id now, as its button's click or a menu command does.
    bool SendCommand(int id);
    // As a person's click on button id; a missing, hidden or disabled button fails the test.
    void PressButton(int id);

    // A key-down of vk runs command and is consumed.
    void MapKey(int vk, int command);
    // The next key-down that reaches the key hook is dropped.
    void SwallowNextKey() { swallowNext_ = true; }

    // Qt key code as virtual key code; 0 when it has none.
    static int VkFromQtKey(int qtKey);

    // ---- Control notifications ----
    // Message map beyond button clicks: the handler for one kind of notification of control id
    // (kinds, controls and what the handler is told: UiNotify.h).
    void OnNotify(int id, UiNotify::Code code, UiNotify::Handler handler);

    // ---- Modeless dialog ----
    // Builds the dialog as its own window owned by owner's window, hidden until ShowWindow; the
    // owner stays usable meanwhile. EndDialog (OK, Cancel, the close box) hides it. The window
    // lasts until DestroyWindow, the end of this object or the end of its owner, whichever
    // comes first.
    bool CreateModeless(QWidget* owner);
    void ShowWindow(bool show);
    void DestroyWindow();
    bool IsWindow() const { return !window_.isNull(); }
    // The dialog whose window this is (modal or modeless); nullptr for any other widget.
    static UiDialog* FromWindow(QWidget* window);

protected:
    virtual bool OnInitDialog();
    virtual void DoDataExchange(UiDataExchange& dx);
    virtual void OnOK();
    virtual void OnCancel();
    // True when the command was handled.
    virtual bool OnCommand(int id);
    // Sees key-down (down true) and key-up messages before the controls; true consumes the key.
    virtual bool PreTranslateKey(int vk, bool down);

    // Form views: a UiDialog hosted by a child frame (UiMainFrame::OpenChild).
    // OnInitialUpdate runs once, when the frame first shows the view (sized to the frame's
    // client area); the default moves the members into the controls. OnDestroyView runs when
    // the frame is destroyed, before the controls go. CanCloseFrame is the frame's close
    // question: false keeps the frame open. OnUpdateCommand is the view's update handler of
    // a routed command: true when it has one for id (and has set cmd).
    virtual void OnInitialUpdate() { UpdateData(false); }
    virtual void OnDestroyView() {}
    virtual bool CanCloseFrame() { return true; }
    virtual bool OnUpdateCommand(int, UiCmdUI&) { return false; }
    friend class UiChildFrame;
    friend class UiMainFrame;

private:
    class KeyFilter;
    class DialogWindow;
    friend class KeyFilter;
    friend class DialogWindow;
    bool Build(QWidget* container, const UiDialogSpec& spec);
    std::optional<UiDialogSpec> LoadLayout(const char* what) const;
    bool FilterKey(QObject* receiver, int qtKey, bool down, const void* event);
    void RunDriverAnswer();

    int templateId_;
    QPointer<QWidget> parent_;
    QPointer<QWidget> window_;
    std::map<int, QPointer<QWidget>> controls_;
    std::map<int, std::function<void()>> handlers_;
    std::map<int, int> keyCommands_;
    std::unique_ptr<KeyFilter> keyFilter_;
    std::string caption_;
    std::unique_ptr<UiNotify> notify_ = std::make_unique<UiNotify>();
    bool running_ = false;
    bool modeless_ = false;
    bool ended_ = false;
    bool swallowNext_ = false;
    int result_ = IDCANCEL;
    const void* lastKeyEvent_ = nullptr;
    QPointer<QObject> lastKeyReceiver_;
};

} // namespace ui
