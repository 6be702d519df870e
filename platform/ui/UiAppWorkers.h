// Workers that belong to the application rather than to a screen, such as the background upload
// queues: a screen starts one under a name, a later screen finds it again by that name, and the
// application asks them all to stop and joins them when it ends (UiApp::Run does, after its loop).
// Closing the screen that started one leaves it running, so its work talks to windows only through
// UiApp::PostToUi with an owner: calls for a screen that is gone are dropped.
#pragma once

#include "platform/ui/UiWorker.h"

#include <functional>
#include <string>

namespace ui {

class UiAppWorkers {
public:
    // Starts work on the worker of that name, made on first use. False while that worker still runs.
    static bool Start(const std::string& name, std::function<void(UiWorker&)> work);
    // The worker of that name, null when none was started; it stays valid until JoinAll.
    static UiWorker* Find(const std::string& name);
    // Asks every worker to stop, then joins each (pumping the UI thread's queue when called there,
    // so a worker waiting in SendToUi can finish) and forgets them.
    static void JoinAll();
};

} // namespace ui
