// The wait cursor while the UI thread waits on something it cannot hand away, such as a server
// call: a guard for a scope, nestable. Off the UI thread a guard does nothing, so that a worker's
// call changes no cursor.
#pragma once

namespace ui {

class UiWaitCursor {
public:
    UiWaitCursor();
    ~UiWaitCursor();
    UiWaitCursor(const UiWaitCursor&) = delete;
    UiWaitCursor& operator=(const UiWaitCursor&) = delete;

    // For layers below the window layer that can only call a plain function around their wait:
    // true begins a guard on the calling thread, false ends it.
    static void Hook(bool begin);
    // True while a guard of the UI thread is alive; may be read from any thread.
    static bool Showing();

private:
    bool active_ = false;
};

} // namespace ui
