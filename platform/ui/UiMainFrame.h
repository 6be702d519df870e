// The program's main window: a menu bar from res/menus/<id>.json, an optional toolbar
// (UiToolBar), status bar (UiStatusBar) and accelerator table (UiAccelerators) of the same id,
// and an MDI area of child frames, each holding one form view (UiChildFrame).
//
// Commands of the menu, the toolbar and the accelerators are routed: the active child frame's
// view first (UiDialog::OnCommand, its button handlers), then that child frame, then the main
// frame, then the application's target (SetApplication); the first that handles one ends the
// route. Update handlers go the same way (the view's UiDialog::OnUpdateCommand, then MapUpdate
// of the frames and the application) and enable, disable or check every menu item and toolbar
// button of their command; a command without one is enabled when a target on its route handles
// it and greyed otherwise. They run when a pop-up opens, after each routed command and when
// another child frame becomes active (UpdateCommandUI).
//
// The frame handles the framework commands of the menu itself: ID_APP_EXIT closes it,
// ID_VIEW_TOOLBAR and ID_VIEW_STATUS_BAR show and hide the bars (checked while shown),
// ID_WINDOW_CASCADE and ID_WINDOW_TILE_HORZ arrange the child frames that are not minimised:
// the cascade staggers them by a title bar, each at its normal size (UiChildFrame) or smaller to
// fit the client area, the active one in front, every title bar in sight. A subclass or
// MapCommand may replace them. The pop-up that holds ID_WINDOW_CASCADE ends with the list of open child frames by
// title, the active one checked; choosing one activates it.
#pragma once

#include "platform/ui/UiCmdTarget.h"
#include "platform/ui/UiStatusBar.h"
#include "platform/ui/UiToolBar.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QMainWindow;
class QMdiArea;
class QMenu;
class QMenuBar;
class QObject;

namespace ui {

class UiCmdUI;
class UiChildFrame;
class UiDialog;

class UiMainFrame : public UiCmdTarget {
public:
    UiMainFrame();
    ~UiMainFrame() override;

    // Makes the window; false (reported) when the menu cannot be loaded. Not shown yet.
    bool LoadFrame(int resourceId, const std::string& title = {});
    void ShowWindow(bool maximized = true);
    bool IsWindow() const;
    QMainWindow* Widget() const;
    void SetWindowText(const std::string& title);
    std::string GetWindowText() const;
    UiToolBar& ToolBar() { return toolBar_; }
    UiStatusBar& StatusBar() { return statusBar_; }
    QMenuBar* MenuBar() const;
    // The application's command target, last in every route; null for none.
    void SetApplication(UiCmdTarget* app) { app_ = app; }

    // Creates a child frame for view (its layout made as a form), gives it the title when one
    // is given, shows it maximised and active, then runs the view's OnInitialUpdate. Null
    // (reported, view dropped) when the view's layout cannot be loaded.
    UiChildFrame* OpenChild(std::unique_ptr<UiDialog> view, const std::string& title = {});
    UiChildFrame* MDIGetActive() const;
    std::vector<UiChildFrame*> Children() const;

    // True when a target on the route handled the command.
    bool RouteCommand(int id);
    // True when a target on the route has an update handler for the command.
    bool RouteUpdate(int id, UiCmdUI& cmd);
    // True when a target on the route would handle the command.
    bool RouteHasHandler(int id) const;
    void UpdateCommandUI();
    bool IsCommandEnabled(int id);
    // 1 checked, 0 not, -1 no check mark.
    int GetCommandCheck(int id);
    // The titles of the window list at the end of the window pop-up, as shown ("&1 title").
    std::vector<std::string> WindowListTexts();
    // As a person's choice of entry index of the window list.
    void ChooseWindowListEntry(size_t index);

    // Removes every menu item of the command; a pop-up left without commands goes as well.
    // The number of items removed.
    int RemoveMenuCommand(int id);
    bool HasMenuCommand(int id) const;
    // As a person's choice of the menu item: a missing or disabled item fails the test.
    void ChooseMenuCommand(int id);

    // The close box: asks OnClose, then destroys the frame. True when it was destroyed.
    bool SendClose();
    // Destroys the child frames without asking their views, then the frame (OnDestroy).
    void DestroyWindow();

protected:
    // The close question; false keeps the program running.
    virtual bool OnClose() { return true; }
    // After the child frames are gone, before the window goes.
    virtual void OnDestroy() {}
    // The close question of one child frame (its close box, UiChildFrame::SendClose); false keeps
    // it open. The default asks the frame's view (UiDialog::CanCloseFrame).
    virtual bool CanCloseChild(UiChildFrame& child);

private:
    friend class UiChildFrame;
    class FrameWindow;
    void BuildMenuBar(const struct UiMenuSpec& spec);
    void ConnectCommands(QWidget* menuOrBar);
    std::vector<QAction*> CommandActions() const;
    void OnChildDestroyed(UiChildFrame* child);
    void MapFrameworkCommands();
    // The command's state: its update handler's, else enabled when it has a handler.
    UiCmdUI CommandState(int id);
    void UpdateWindowList();
    void CascadeChildren();
    void TileChildren();

    int resourceId_ = 0;
    QPointer<QMainWindow> window_;
    QPointer<QMdiArea> mdi_;
    QPointer<QMenu> windowMenu_;
    std::vector<QPointer<QAction>> windowList_;
    UiToolBar toolBar_;
    UiStatusBar statusBar_;
    UiCmdTarget* app_ = nullptr;
    // Context of the frame's connections and deferred calls: they end with the frame.
    std::unique_ptr<QObject> life_;
    std::vector<std::unique_ptr<UiChildFrame>> children_;
    // Closed child frames, deleted once the event that closed them is done.
    std::vector<std::unique_ptr<UiChildFrame>> closed_;
};

} // namespace ui
