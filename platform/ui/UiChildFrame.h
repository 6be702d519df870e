// A child frame of the main frame's MDI area holding one form view: a UiDialog layout created
// as a form that fills the frame's client area, and scrolls when the frame is smaller than the
// form's design size. The frame's normal (restored) size is that design size. UiMainFrame::OpenChild makes
// it; the main frame owns it until it is closed or the main frame is destroyed.
//
// Closing (SendClose, the close box) asks the main frame (UiMainFrame::CanCloseChild), which by
// default asks the view (UiDialog::CanCloseFrame): false keeps the
// frame open. A closed frame runs the view's OnDestroyView at once, leaves the main frame's
// list of children and is deleted once the current event is done, so that a view may close
// its frame from its own handler.
#pragma once

#include "platform/ui/UiCmdTarget.h"

#include <QPointer>

#include <memory>
#include <string>

class QMdiSubWindow;
class QWidget;

namespace ui {

class UiDialog;
class UiMainFrame;

class UiChildFrame : public UiCmdTarget {
public:
    ~UiChildFrame() override;

    UiDialog* GetActiveView() const { return view_.get(); }
    UiMainFrame& MainFrame() const { return main_; }
    // The MDI sub-window; null once the frame is destroyed.
    QMdiSubWindow* Widget() const { return window_.data(); }
    bool IsWindow() const { return !destroyed_ && window_; }

    void SetWindowText(const std::string& caption);
    std::string GetWindowText() const;
    // Brings the frame to the front as the active one, restored when it was minimised.
    void MDIActivate();
    void MDIMaximize();
    void MDIMinimize();
    bool IsZoomed() const;
    bool IsIconic() const;

    // The close box: true when the frame was closed.
    bool SendClose();

private:
    friend class UiMainFrame;
    class FrameWindow;
    UiChildFrame(UiMainFrame& main, std::unique_ptr<UiDialog> view);
    bool Create(QWidget* mdiArea);
    void InitialUpdateFrame();
    // Puts the keyboard focus on the view's form unless it is inside it already, so that the
    // screen's hot keys reach its key hook without a click into it.
    void FocusView();
    // Destroys the windows without asking the view.
    void DestroyWindow();

    UiMainFrame& main_;
    std::unique_ptr<UiDialog> view_;
    QPointer<QMdiSubWindow> window_;
    bool initialUpdateDone_ = false;
    bool destroyed_ = false;
};

} // namespace ui
