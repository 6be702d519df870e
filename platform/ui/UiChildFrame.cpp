#include "platform/ui/UiChildFrame.h"

#include "platform/ui/UiApp.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiMainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>

namespace ui {

// The close box reaches the owner's close question; the owner removes the window itself.
class UiChildFrame::FrameWindow : public QMdiSubWindow {
public:
    explicit FrameWindow(UiChildFrame& owner) : owner_(owner) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        owner_.SendClose();
    }
    // The frame takes the focus when it is activated and none of its controls had it.
    void focusInEvent(QFocusEvent* event) override {
        QMdiSubWindow::focusInEvent(event);
        owner_.FocusView();
    }

private:
    UiChildFrame& owner_;
};

namespace {

// Holds the form: it grows with the frame beyond its design size and scrolls below it. Its size
// hint is the design size, so a frame's normal size is that of its form.
class FormScroller : public QScrollArea {
public:
    FormScroller(QWidget* form, QWidget* parent) : QScrollArea(parent), design_(form->size()) {
        form->setMinimumSize(design_);
        setFrameShape(QFrame::NoFrame);
        // The keys go to the form's controls; the view's key hook sees them, and those that reach
        // the frame around the form as well.
        setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(true);
        setWidget(form);
    }
    QSize sizeHint() const override { return design_; }

private:
    QSize design_;
};

} // namespace

UiChildFrame::UiChildFrame(UiMainFrame& main, std::unique_ptr<UiDialog> view)
    : main_(main), view_(std::move(view)) {}

UiChildFrame::~UiChildFrame() {
    if (!destroyed_ && view_)
        view_->OnDestroyView();
    view_.reset(); // deletes the form before the window that holds it
    delete window_.data();
}

bool UiChildFrame::Create(QWidget* mdiArea) {
    auto* area = qobject_cast<QMdiArea*>(mdiArea);
    if (area == nullptr || !view_)
        return false;
    auto* window = new FrameWindow(*this);
    window_ = window;
    if (!view_->Create(window)) {
        destroyed_ = true; // a view that was never made is not destroyed either
        delete window;
        return false;
    }
    window->setWidget(new FormScroller(view_->Widget(), window));
    window->setWindowTitle(QString::fromStdString(view_->Caption()));
    area->addSubWindow(window);
    return true;
}

void UiChildFrame::InitialUpdateFrame() {
    if (initialUpdateDone_ || !view_)
        return;
    initialUpdateDone_ = true;
    view_->OnInitialUpdate();
}

void UiChildFrame::FocusView() {
    if (!IsWindow() || !view_ || view_->Widget() == nullptr)
        return;
    QWidget* form = view_->Widget();
    const QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && (focus == form || form->isAncestorOf(focus)))
        return;
    form->setFocus(Qt::OtherFocusReason);
}

void UiChildFrame::SetWindowText(const std::string& caption) {
    if (window_ && UiApp::CheckUiThread("UiChildFrame::SetWindowText"))
        window_->setWindowTitle(QString::fromStdString(caption));
}

std::string UiChildFrame::GetWindowText() const {
    return window_ ? window_->windowTitle().toStdString() : std::string();
}

void UiChildFrame::MDIActivate() {
    if (!IsWindow() || !UiApp::CheckUiThread("MDIActivate"))
        return;
    if (window_->isMinimized())
        window_->showNormal();
    if (auto* area = window_->mdiArea())
        area->setActiveSubWindow(window_);
    main_.UpdateCommandUI();
}

void UiChildFrame::MDIMaximize() {
    if (IsWindow() && UiApp::CheckUiThread("MDIMaximize"))
        window_->showMaximized();
}

bool UiChildFrame::IsZoomed() const {
    return IsWindow() && window_->isMaximized();
}

void UiChildFrame::MDIMinimize() {
    if (IsWindow() && UiApp::CheckUiThread("MDIMinimize"))
        window_->showMinimized();
}

bool UiChildFrame::IsIconic() const {
    return IsWindow() && window_->isMinimized();
}

bool UiChildFrame::SendClose() {
    if (!IsWindow() || !UiApp::CheckUiThread("UiChildFrame::SendClose"))
        return false;
    if (!main_.CanCloseChild(*this))
        return false;
    DestroyWindow();
    return true;
}

void UiChildFrame::DestroyWindow() {
    if (destroyed_)
        return;
    destroyed_ = true;
    if (view_)
        view_->OnDestroyView();
    if (window_) {
        window_->hide();
        if (auto* area = window_->mdiArea())
            area->removeSubWindow(window_);
    }
    main_.OnChildDestroyed(this); // may delete this once the current event is done
}

} // namespace ui
