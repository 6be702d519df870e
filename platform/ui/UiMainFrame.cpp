/*
 * Builds a Qt main window from resource descriptions and keeps its commands, child frames and
 * menus in step. LoadFrame creates the window, and the menu, toolbar and accelerators it sets up
 * pass command ids to RouteCommand, which offers an id to one target after another and then calls
 * UpdateCommandUI. That asks the same targets for the state of the commands and rebuilds the
 * window list. children_ owns the open child frames; OnChildDestroyed moves a closed one to
 * closed_, which a timer empties. Until LoadFrame succeeds, and again after DestroyWindow, window_
 * is null and the methods that need it do nothing.
 */
#include "platform/ui/UiMainFrame.h"

#include "platform/ui/UiAccelerators.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/UiChildFrame.h"
#include "platform/ui/UiCmdUI.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiMenu.h"
#include "platform/ui/UiTestDriver.h"

#include <QAction>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>

#include <algorithm>
#include <map>

namespace ui {

// The close box reaches the owner's close question.
class UiMainFrame::FrameWindow : public QMainWindow {
public:
    explicit FrameWindow(UiMainFrame& owner) : owner_(owner) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        // Ignoring the event keeps Qt from closing the window by itself. SendClose decides, and on
        // a yes it hides the window and deletes it later, because this code still runs inside the
        // window's own event.
        event->ignore();
        owner_.SendClose();
    }

private:
    UiMainFrame& owner_;
};

namespace {

int CommandOf(const QAction* action) {
    // 0 means no command: a separator, an action that opens a pop-up, or an action without data,
    // since an empty QVariant converts to 0. The window list entries carry no data, so they count
    // as no command either.
    return action->isSeparator() || action->menu() ? 0 : action->data().toInt();
}

// Leaves of a menu bar or pop-up, depth first; pop-ups themselves are not commands.
void CollectCommands(const QWidget* menu, std::vector<QAction*>& out) {
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu())
            CollectCommands(sub, out);
        else if (CommandOf(a) != 0)
            out.push_back(a);
    }
}

// Removes the command's items below menu; true when menu is left without any command.
int RemoveFrom(QWidget* menu, int id) {
    // Counts the items removed, nested pop-ups included. A pop-up that goes because it became
    // empty adds nothing to the count.
    int removed = 0;
    // actions() returns a list of its own, so removing items inside the loop does not upset the
    // iteration.
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu()) {
            const int inSub = RemoveFrom(sub, id);
            removed += inSub;
            std::vector<QAction*> left;
            CollectCommands(sub, left);
            // inSub > 0 spares a pop-up that had no commands before this call. Separators are not
            // commands, so a pop-up holding item 5 and a separator goes when 5 is removed: inSub
            // is 1, left is empty and the count is 1.
            if (inSub > 0 && left.empty()) {
                menu->removeAction(a);
                // The action that opens a pop-up belongs to the pop-up, so deleting sub takes a
                // with it.
                sub->deleteLater();
            }
        } else if (CommandOf(a) == id) {
            menu->removeAction(a);
            a->deleteLater();
            ++removed;
        }
    }
    return removed;
}

// One step of the cascade: the height of a child frame's title bar with its top edge.
int CascadeStep(const QMdiSubWindow* window) {
    QStyleOptionTitleBar option;
    option.initFrom(window);
    const int titleBar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window);
    const int frame = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    // The form's top inside the frame, where the title bar ends, once the frame is not maximised.
    const int formTop = window->widget() && !window->isMaximized() ? window->widget()->geometry().top() : 0;
    // The largest of the three wins. With a title bar of 24, a frame of 4 and a form top of 30 the
    // step is max(28, 30, 20) = 30. A maximised window gives no form top, so the style's measures
    // or the minimum of 20 decide.
    return std::max({titleBar + frame, formTop, 20});
}

} // namespace

UiMainFrame::UiMainFrame() : life_(std::make_unique<QObject>()) {
    MapFrameworkCommands();
}

UiMainFrame::~UiMainFrame() {
    // Virtual calls from a destructor reach this class and not a subclass, so a subclass's
    // OnDestroy runs only if DestroyWindow was called earlier.
    DestroyWindow();
    // Closed frames were constructed with this frame as their argument, so they are deleted here,
    // while its members still exist, without waiting for the timer.
    closed_.clear();
}

void UiMainFrame::MapFrameworkCommands() {
    MapCommand(ID_APP_EXIT, [this] { SendClose(); });
    MapCommand(ID_VIEW_TOOLBAR, [this] { toolBar_.ShowWindow(!toolBar_.IsWindowVisible()); });
    MapUpdate(ID_VIEW_TOOLBAR, [this](UiCmdUI& cmd) {
        cmd.Enable(toolBar_.Widget() != nullptr);
        cmd.SetCheck(toolBar_.IsWindowVisible() ? 1 : 0);
    });
    MapCommand(ID_VIEW_STATUS_BAR, [this] {
        // isHidden() asks about the bar itself, while isVisible() is also false when the main
        // window is not on screen. The toggle and the check mark below therefore do not mistake a
        // bar in an unseen window for a hidden one.
        if (auto* bar = statusBar_.Widget())
            bar->setVisible(bar->isHidden());
    });
    MapUpdate(ID_VIEW_STATUS_BAR, [this](UiCmdUI& cmd) {
        cmd.Enable(statusBar_.Widget() != nullptr);
        cmd.SetCheck(statusBar_.Widget() && !statusBar_.Widget()->isHidden() ? 1 : 0);
    });
    MapCommand(ID_WINDOW_CASCADE, [this] { CascadeChildren(); });
    MapCommand(ID_WINDOW_TILE_HORZ, [this] { TileChildren(); });
}

// As the MDI cascade does: each window one title bar below and right of the one before, at its
// normal size (its form's design size) or smaller so that it ends inside the client area, the
// active one last and on top, so that every title bar shows. When the client area has no room
// for the next title bar the stagger starts again at the corner. Minimised windows stay where
// they are.
void UiMainFrame::CascadeChildren() {
    if (!mdi_)
        return;
    QMdiSubWindow* active = mdi_->activeSubWindow();
    // No child counts as active while another window of the desktop is in front; the current one
    // then takes its place.
    if (active == nullptr)
        active = mdi_->currentSubWindow();
    std::vector<QMdiSubWindow*> order;
    for (QMdiSubWindow* window : mdi_->subWindowList(QMdiArea::CreationOrder))
        if (!window->isHidden() && !window->isMinimized() && window != active)
            order.push_back(window);
    if (active != nullptr && !active->isHidden() && !active->isMinimized())
        order.push_back(active);
    const QSize area = mdi_->viewport()->size();
    int step = 0;
    for (QMdiSubWindow* window : order) {
        // Restored before it is measured, since CascadeStep reads the form's top only when the
        // window is not maximised.
        if (window->isMaximized())
            window->showNormal();
        const int titleBar = CascadeStep(window);
        QPoint at(step * titleBar, step * titleBar);
        // Room for the title bar and a little of the form below it.
        if (step > 0 && (at.x() + 4 * titleBar > area.width() || at.y() + 2 * titleBar > area.height())) {
            // With a step of 28 in an area of 400 by 300, step 8 lies at 224 and fits, as 224 + 56
            // = 280. Step 9 would lie at 252, and 252 + 56 = 308 exceeds 300, so the tenth window
            // starts at the corner. The step > 0 test lets a window at the corner stand however
            // small the area is.
            step = 0;
            at = {0, 0};
        }
        const QSize room(area.width() - at.x(), area.height() - at.y());
        // Width and height are trimmed separately: at offset 56 in an area of 400 by 300 the room
        // is 344 by 244, and a size hint of 500 by 200 becomes 344 by 200.
        window->setGeometry(QRect(at, window->sizeHint().boundedTo(room)));
        window->raise();
        ++step;
    }
    // Sets the activation again, so that restoring and raising the others does not leave a
    // different window active.
    if (active != nullptr)
        mdi_->setActiveSubWindow(active);
}

void UiMainFrame::TileChildren() {
    if (!mdi_)
        return;
    // Maximised children go back to normal first, so that the tiler lays out windows in their
    // normal state.
    for (QMdiSubWindow* window : mdi_->subWindowList())
        if (window->isMaximized())
            window->showNormal();
    mdi_->tileSubWindows();
}

bool UiMainFrame::LoadFrame(int resourceId, const std::string& title) {
    UiApp::Ensure();
    if (!UiApp::CheckUiThread("LoadFrame"))
        return false;
    std::string error;
    // The menu is read before DestroyWindow, so a menu that cannot be loaded leaves an existing
    // window and its children in place.
    auto menu = UiLayout::LoadMenu(resourceId, &error);
    if (!menu) {
        UiTestDriver::ReportFailure("frame " + std::to_string(resourceId) + ": " + error);
        return false;
    }
    DestroyWindow();
    resourceId_ = resourceId;
    auto* window = new FrameWindow(*this);
    window_ = window;
    window->setProperty("ui_id", resourceId);
    window->setWindowTitle(QString::fromStdString(title));
    window->resize(1024, 768);
    mdi_ = new QMdiArea(window);
    window->setCentralWidget(mdi_);
    // The signal carries null when no child is active. No view gets the focus then, but the
    // commands are refreshed all the same, since their route may have changed.
    QObject::connect(mdi_, &QMdiArea::subWindowActivated, life_.get(), [this](QMdiSubWindow* window) {
        for (const auto& child : children_)
            if (window != nullptr && child->Widget() == window)
                child->FocusView();
        UpdateCommandUI();
    });
    BuildMenuBar(*menu);
    // Both bars are optional. For id 128 this looks for toolbars/128.json; when it is absent the
    // toolbar is skipped and LoadFrame still succeeds.
    const auto present = [resourceId](const char* folder) {
        return !UiApp::FindResource(std::filesystem::path(folder) / (std::to_string(resourceId) + ".json"))
                    .empty();
    };
    if (present("toolbars"))
        toolBar_.Create(window, resourceId, [this](int id) { RouteCommand(id); });
    if (present("statusbars") && statusBar_.Create(window, resourceId))
        window->setStatusBar(statusBar_.Widget());
    UiAccelerators::Apply(window, resourceId, [this](int id) { return RouteCommand(id); });
    // Comes after the menu and the bars, because it sets the state of the actions that exist at
    // that moment.
    UpdateCommandUI();
    return true;
}

void UiMainFrame::BuildMenuBar(const UiMenuSpec& spec) {
    QMenuBar* bar = window_->menuBar();
    for (const auto& item : spec.items) {
        if (item.separator) {
            bar->addSeparator();
        } else if (!item.items.empty()) {
            QMenu* sub = bar->addMenu(QString::fromStdString(item.text));
            UiMenu::Fill(*sub, item);
            // Only the direct items of the pop-up are searched, so ID_WINDOW_CASCADE in a nested
            // pop-up does not make its parent the window menu.
            const bool windows = std::any_of(item.items.begin(), item.items.end(),
                                             [](const auto& i) { return i.id == ID_WINDOW_CASCADE; });
            if (windows && !windowMenu_) {
                windowMenu_ = sub;
                QObject::connect(sub, &QMenu::aboutToShow, life_.get(), [this] { UpdateWindowList(); });
            }
        } else {
            // An item on the bar without a pop-up is a command itself; CommandOf reads its id back
            // from the data.
            bar->addAction(QString::fromStdString(item.text))->setData(item.id);
        }
    }
    // Comes last, because it walks the actions present now. Entries that the window list adds
    // later make their own connections.
    ConnectCommands(bar);
}

void UiMainFrame::ConnectCommands(QWidget* menuOrBar) {
    for (QAction* a : menuOrBar->actions()) {
        if (QMenu* sub = a->menu()) {
            ConnectCommands(sub);
            // Update handlers run as a pop-up opens, as they would for a person.
            QObject::connect(sub, &QMenu::aboutToShow, life_.get(), [this] { UpdateCommandUI(); });
        } else if (const int id = CommandOf(a); id != 0) {
            // The id is captured here, so changing the action's data later would not change the
            // command it sends.
            QObject::connect(a, &QAction::triggered, life_.get(), [this, id] { RouteCommand(id); });
        }
    }
}

void UiMainFrame::ShowWindow(bool maximized) {
    if (!window_ || !UiApp::CheckUiThread("UiMainFrame::ShowWindow"))
        return;
    if (maximized)
        window_->showMaximized();
    else
        window_->show();
}

QMainWindow* UiMainFrame::Widget() const {
    return window_.data();
}

bool UiMainFrame::IsWindow() const {
    return !window_.isNull();
}

void UiMainFrame::SetWindowText(const std::string& title) {
    if (window_ && UiApp::CheckUiThread("UiMainFrame::SetWindowText"))
        window_->setWindowTitle(QString::fromStdString(title));
}

std::string UiMainFrame::GetWindowText() const {
    return window_ ? window_->windowTitle().toStdString() : std::string();
}

QMenuBar* UiMainFrame::MenuBar() const {
    return window_ ? window_->menuBar() : nullptr;
}

UiChildFrame* UiMainFrame::OpenChild(std::unique_ptr<UiDialog> view, const std::string& title) {
    if (!mdi_ || !UiApp::CheckUiThread("OpenChild"))
        return nullptr;
    std::unique_ptr<UiChildFrame> child(new UiChildFrame(*this, std::move(view)));
    if (!child->Create(mdi_))
        return nullptr;
    UiChildFrame* frame = child.get();
    // The child joins children_ before it is shown, because activation searches children_ for the
    // view to focus and the frame to route to.
    children_.push_back(std::move(child));
    if (!title.empty())
        frame->SetWindowText(title);
    // The size it returns to from maximised, as the cascade gives it.
    frame->Widget()->resize(frame->Widget()->sizeHint().boundedTo(mdi_->viewport()->size()));
    frame->Widget()->showMaximized();
    frame->MDIActivate();
    frame->InitialUpdateFrame();
    UpdateCommandUI();
    return frame;
}

bool UiMainFrame::CanCloseChild(UiChildFrame& child) {
    // A frame without a view has nobody to ask and may close.
    UiDialog* view = child.GetActiveView();
    return view == nullptr || view->CanCloseFrame();
}

UiChildFrame* UiMainFrame::MDIGetActive() const {
    if (!mdi_)
        return nullptr;
    // The current window, not the active one: it stays while the program is not in front.
    QMdiSubWindow* current = mdi_->currentSubWindow();
    for (const auto& child : children_)
        if (child->Widget() == current && current != nullptr)
            return child.get();
    return nullptr;
}

std::vector<UiChildFrame*> UiMainFrame::Children() const {
    std::vector<UiChildFrame*> out;
    for (const auto& child : children_)
        out.push_back(child.get());
    return out;
}

bool UiMainFrame::RouteCommand(int id) {
    if (!UiApp::CheckUiThread("RouteCommand"))
        return false;
    bool handled = false;
    // If a handler closes this child, OnChildDestroyed keeps the object in closed_ until a timer
    // fires, so it is not deleted under its own handler.
    UiChildFrame* child = MDIGetActive();
    if (child != nullptr && child->GetActiveView() != nullptr && child->GetActiveView()->OnCommand(id))
        handled = true;
    else if (child != nullptr && child->OnCommand(id))
        handled = true;
    else if (OnCommand(id))
        handled = true;
    else if (app_ != nullptr && app_->OnCommand(id))
        handled = true;
    // The handler may have destroyed the window, as ID_APP_EXIT can, hence the test. The refresh
    // also follows a command that nobody handled.
    if (IsWindow())
        UpdateCommandUI();
    return handled;
}

bool UiMainFrame::RouteUpdate(int id, UiCmdUI& cmd) {
    // The handler writes its answer into cmd. True means that a handler was found, not that the
    // command is enabled.
    UiChildFrame* child = MDIGetActive();
    if (child != nullptr && child->GetActiveView() != nullptr &&
        child->GetActiveView()->OnUpdateCommand(id, cmd))
        return true;
    if (child != nullptr && child->OnUpdateCommand(id, cmd))
        return true;
    if (OnUpdateCommand(id, cmd))
        return true;
    return app_ != nullptr && app_->OnUpdateCommand(id, cmd);
}

bool UiMainFrame::RouteHasHandler(int id) const {
    UiChildFrame* child = MDIGetActive();
    if (child != nullptr && child->GetActiveView() != nullptr &&
        child->GetActiveView()->HasCommandHandler(id))
        return true;
    if (child != nullptr && child->HasCommandHandler(id))
        return true;
    return HasCommandHandler(id) || (app_ != nullptr && app_->HasCommandHandler(id));
}

UiCmdUI UiMainFrame::CommandState(int id) {
    UiCmdUI cmd(id);
    // An update handler has the last word: what it leaves in cmd stands, even where no target on
    // the route handles the command.
    if (!RouteUpdate(id, cmd))
        cmd.Enable(RouteHasHandler(id));
    return cmd;
}

std::vector<QAction*> UiMainFrame::CommandActions() const {
    std::vector<QAction*> out;
    if (window_)
        CollectCommands(window_->menuBar(), out);
    auto buttons = toolBar_.Buttons();
    out.insert(out.end(), buttons.begin(), buttons.end());
    return out;
}

void UiMainFrame::UpdateCommandUI() {
    if (!window_ || !UiApp::CheckUiThread("UpdateCommandUI"))
        return;
    // Holds the state per id, so a command with both a menu item and a toolbar button is asked for
    // once per refresh and both show the same answer.
    std::map<int, UiCmdUI> states;
    for (QAction* a : CommandActions()) {
        const int id = a->data().toInt();
        auto it = states.find(id);
        if (it == states.end())
            it = states.emplace(id, CommandState(id)).first;
        a->setEnabled(it->second.Enabled());
        a->setCheckable(it->second.Checkable());
        // setChecked works only on a checkable action, hence the order. It does not emit
        // triggered, so a refresh routes no command.
        a->setChecked(it->second.Check() == 1);
    }
    UpdateWindowList();
}

bool UiMainFrame::IsCommandEnabled(int id) {
    return CommandState(id).Enabled();
}

int UiMainFrame::GetCommandCheck(int id) {
    return CommandState(id).Check();
}

void UiMainFrame::UpdateWindowList() {
    if (!windowMenu_)
        return;
    for (const auto& action : windowList_)
        if (action) {
            windowMenu_->removeAction(action);
            // Deleted later and not at once, because an entry's own triggered signal can lead
            // here: it activates a child, and the activation calls UpdateCommandUI.
            action->deleteLater();
        }
    windowList_.clear();
    if (children_.empty())
        return;
    windowList_.emplace_back(windowMenu_->addSeparator());
    UiChildFrame* active = MDIGetActive();
    int number = 0;
    for (const auto& child : children_) {
        if (!child->IsWindow())
            continue;
        // Counts only the children listed, so one without a window leaves no gap in the numbers.
        ++number;
        // The ampersand makes the first digit the mnemonic: a second child titled Orders appears
        // as "&2 Orders".
        QAction* entry = windowMenu_->addAction(
            QStringLiteral("&%1 %2").arg(number).arg(QString::fromStdString(child->GetWindowText())));
        entry->setCheckable(true);
        entry->setChecked(child.get() == active);
        UiChildFrame* frame = child.get();
        QObject::connect(entry, &QAction::triggered, life_.get(), [this, frame] {
            // The child may have closed since the entry was made, so the pointer is only compared
            // with the open children until a match shows that it still stands for one.
            const auto open = Children();
            if (std::find(open.begin(), open.end(), frame) != open.end())
                frame->MDIActivate();
        });
        windowList_.emplace_back(entry);
    }
}

std::vector<std::string> UiMainFrame::WindowListTexts() {
    // Rebuilt first, so that titles changed since the last refresh are the ones returned.
    UpdateWindowList();
    std::vector<std::string> out;
    for (const auto& action : windowList_)
        if (action && !action->isSeparator())
            out.push_back(action->text().toStdString());
    return out;
}

void UiMainFrame::ChooseWindowListEntry(size_t index) {
    UpdateWindowList();
    std::vector<QAction*> entries;
    // The separator at the head of the list is skipped, so index 0 is the entry numbered 1.
    for (const auto& action : windowList_)
        if (action && !action->isSeparator())
            entries.push_back(action);
    if (index >= entries.size()) {
        UiTestDriver::ReportFailure("the window list has no entry " + std::to_string(index));
        return;
    }
    entries[index]->trigger();
}

int UiMainFrame::RemoveMenuCommand(int id) {
    if (!window_ || !UiApp::CheckUiThread("RemoveMenuCommand"))
        return 0;
    return RemoveFrom(window_->menuBar(), id);
}

bool UiMainFrame::HasMenuCommand(int id) const {
    std::vector<QAction*> actions;
    if (window_)
        CollectCommands(window_->menuBar(), actions);
    return std::any_of(actions.begin(), actions.end(), [id](QAction* a) { return CommandOf(a) == id; });
}

void UiMainFrame::ChooseMenuCommand(int id) {
    if (!window_ || !UiApp::CheckUiThread("ChooseMenuCommand"))
        return;
    // Refreshed first, as opening the pop-up would do, so that the enabled test below judges the
    // present state and not that of the last refresh.
    UpdateCommandUI();
    std::vector<QAction*> actions;
    CollectCommands(window_->menuBar(), actions);
    // A command that occurs more than once is taken at its first place in the menu.
    auto it = std::find_if(actions.begin(), actions.end(), [id](QAction* a) { return CommandOf(a) == id; });
    const std::string what =
        "menu command " + std::to_string(id) + " of frame " + std::to_string(resourceId_);
    if (it == actions.end()) {
        UiTestDriver::ReportFailure(what + " is not in the menu");
        return;
    }
    if (!(*it)->isEnabled()) {
        UiTestDriver::ReportFailure(what + " cannot be chosen (disabled)");
        return;
    }
    (*it)->trigger();
}

bool UiMainFrame::SendClose() {
    if (!window_ || !UiApp::CheckUiThread("UiMainFrame::SendClose"))
        return false;
    // Asked before anything is taken down, so a refusal leaves the window and its children
    // standing.
    if (!OnClose())
        return false;
    // The children and OnDestroy are finished before the application is told to quit.
    DestroyWindow();
    UiApp::Quit(0);
    return true;
}

// The loop relies on a child's DestroyWindow leading to OnChildDestroyed, which takes it out of
// children_; a child that stayed would keep the loop running. Taking the last one first closes the
// frames in reverse order of opening.
void UiMainFrame::DestroyWindow() {
    // Each child goes without its view being asked, as the program's exit does.
    while (!children_.empty())
        children_.back()->DestroyWindow();
    // A repeated call ends here, so OnDestroy is not run again for a window that has already gone.
    if (!window_)
        return;
    // Runs while window_ is still set, so an override can still reach the window.
    OnDestroy();
    UiAccelerators::Remove(window_);
    window_->hide();
    window_->deleteLater();
    // The widget lives on until the event loop deletes it, but from here on IsWindow() is false
    // and the guarded methods leave it alone.
    window_ = nullptr;
}

void UiMainFrame::OnChildDestroyed(UiChildFrame* child) {
    auto it =
        std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
    if (it == children_.end())
        return;
    // The child may still be inside one of its own methods, so its object is parked here and not
    // deleted.
    closed_.push_back(std::move(*it));
    // Removed before the refresh below, so that no command state is asked of the closed child.
    children_.erase(it);
    // Only the first entry starts a timer. Three children closed in one go bring the size to 1, 2
    // and 3, and the one timer clears them together.
    if (closed_.size() == 1)
        QTimer::singleShot(0, life_.get(), [this] { closed_.clear(); });
    if (window_)
        UpdateCommandUI();
}

} // namespace ui
