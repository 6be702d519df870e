// What an update handler sets for one command: enabled or not, and its check mark. The frame
// applies it to every menu item and toolbar button of that command.
#pragma once

namespace ui {

class UiCmdUI {
public:
    explicit UiCmdUI(int id) : id_(id) {}
    int Id() const { return id_; }
    void Enable(bool on = true) { enabled_ = on; }
    // 0 unchecked, 1 checked.
    void SetCheck(int state = 1) { check_ = state; }
    bool Enabled() const { return enabled_; }
    int Check() const { return check_; }
    // -1 when no handler set a check: the item is not a checkable one.
    bool Checkable() const { return check_ >= 0; }

private:
    int id_;
    bool enabled_ = true;
    int check_ = -1;
};

} // namespace ui
