// A worker thread with an atomic stop flag. The work function polls StopRequested()
// between units of work and talks to windows only through UiApp::PostToUi / SendToUi.
// The destructor asks the worker to stop and joins it. A join on the UI thread runs the UI
// thread's queued calls while it waits.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace ui {

class UiWorker {
public:
    UiWorker() = default;
    ~UiWorker();
    UiWorker(const UiWorker&) = delete;
    UiWorker& operator=(const UiWorker&) = delete;

    // False when a worker is still running.
    bool Start(std::function<void(UiWorker&)> work);
    void RequestStop() { stop_ = true; }
    bool StopRequested() const { return stop_; }
    bool Running() const { return running_; }
    void Join();

private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
};

} // namespace ui
