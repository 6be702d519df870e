// A receiver of menu, toolbar and accelerator commands with its message map: a handler per
// command id, and an update handler that enables, disables or checks the command's menu items
// and toolbar buttons. The frames and the application are targets; a form view takes part in
// the route through its UiDialog hooks (OnCommand, OnUpdateCommand). UiMainFrame routes.
#pragma once

#include <functional>
#include <map>

namespace ui {

class UiCmdUI;

class UiCmdTarget {
public:
    UiCmdTarget() = default;
    virtual ~UiCmdTarget() = default;
    UiCmdTarget(const UiCmdTarget&) = delete;
    UiCmdTarget& operator=(const UiCmdTarget&) = delete;

    // Replaces an earlier handler of the same id.
    void MapCommand(int id, std::function<void()> handler);
    void MapUpdate(int id, std::function<void(UiCmdUI&)> handler);

    // True when the command was handled here; the route stops there.
    virtual bool OnCommand(int id);
    // True when this target has an update handler for the command (it has set cmd).
    virtual bool OnUpdateCommand(int id, UiCmdUI& cmd);
    // True when OnCommand would handle the command: a command no target on the route handles is
    // greyed.
    virtual bool HasCommandHandler(int id) const;

private:
    std::map<int, std::function<void()>> commands_;
    std::map<int, std::function<void(UiCmdUI&)>> updates_;
};

} // namespace ui
