// The calls that other threads hand to the UI thread. They wait in a queue under a standard
// mutex, so the hand-over between the threads is one the thread checker (TSan) can see; one
// queued Qt event per call then runs it on the UI thread, in the order the calls were posted.
// UiApp::PostToUi and SendToUi are the public face of this queue.
#pragma once

#include <functional>

namespace ui {

class UiPostQueue {
public:
    // Queues fn for the UI thread; dropped when there is no application.
    static void Post(std::function<void()> fn);
    // Queues fn and waits until the UI thread has run it, or dropped it unrun.
    static void Send(std::function<void()> fn);

private:
    static void RunNext();
};

} // namespace ui
