/*
 * Keeps one target's handlers by command id and runs them on request; the result tells the caller
 * whether this target had one.
 */
#include "platform/ui/UiCmdTarget.h"

#include "platform/ui/UiCmdUI.h"

namespace ui {

void UiCmdTarget::MapCommand(int id, std::function<void()> handler) {
    commands_[id] = std::move(handler);
}

void UiCmdTarget::MapUpdate(int id, std::function<void(UiCmdUI&)> handler) {
    updates_[id] = std::move(handler);
}

bool UiCmdTarget::OnCommand(int id) {
    auto it = commands_.find(id);
    if (it == commands_.end())
        return false;
    auto handler = it->second; // the handler may replace itself
    handler();
    return true;
}

bool UiCmdTarget::HasCommandHandler(int id) const {
    return commands_.contains(id);
}

bool UiCmdTarget::OnUpdateCommand(int id, UiCmdUI& cmd) {
    auto it = updates_.find(id);
    if (it == updates_.end())
        return false;
    // Copied as in OnCommand, since a handler that maps its own id again would destroy the
    // function being run.
    auto handler = it->second;
    handler(cmd);
    return true;
}

} // namespace ui
