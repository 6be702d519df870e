// The frame of a screen's background upload thread: the passes over its queue (UploadQueue::
// RunPasses) on an application-owned worker (ui::UiAppWorkers), its stop and done flags, and the
// screen's side of it: counts posted to the UI thread for the screen as owner (a post for a screen
// that is gone is dropped) and the stop that waits a while for the thread to end.
//
// A thread that is still inside a request when its screen stops waiting belongs to the application,
// which joins it at exit: the worker holds the thread object, so it outlives the screen. A queue's
// thread says how to list, count and send its tasks, and works on copies of what it reads.
#pragma once

#include "common/UploadQueue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class UiOwner;
class UiWorker;
} // namespace ui

class QueueUploadThread {
public:
    // Called on the worker with the waiting and failed counts.
    using Status = std::function<void(int waiting, int failed)>;

    virtual ~QueueUploadThread() = default;
    QueueUploadThread(const QueueUploadThread&) = delete;
    QueueUploadThread& operator=(const QueueUploadThread&) = delete;

    void RequestStop() { m_stop = true; }
    bool Done() const { return m_done; }

    // The pauses of the passes, shortened by tests: after each task, and the steps between passes.
    static void SetPauses(int taskMs, int steps, int stepMs);

    // A status that shows the counts with show on the UI thread, while the owner's window lives.
    static Status PostedTo(const ui::UiOwner& owner, std::function<void(int waiting, int failed)> show);
    // Asks the thread to stop, dispatches the UI thread's events until it is done or waitMs of the
    // steady clock have passed, and lets go of it (a thread still inside a request ends on its
    // worker). Nothing happens for a null thread.
    template <class Thread> static void Stop(std::shared_ptr<Thread>& thread, int waitMs = kStopWaitMs) {
        if (thread)
            StopAndWait(*thread, waitMs);
        thread.reset();
    }
    // How long closing a screen waits for its thread.
    static constexpr int kStopWaitMs = 5000;

    // The passes, until a stop is asked of it or of its worker; then Done().
    void Run(ui::UiWorker& worker);

protected:
    explicit QueueUploadThread(Status status) : m_status(std::move(status)) {}

    // Runs the thread's passes on the application's worker of that name, which keeps it alive until
    // they end; null when that worker still runs (the request of a screen closed before).
    template <class Thread>
    static std::shared_ptr<Thread> StartOn(const char* worker, std::shared_ptr<Thread> thread) {
        return StartWorker(worker, thread) ? thread : nullptr;
    }

    // The names of the waiting task files, in the order they are sent.
    virtual std::vector<std::string> ListQueued() const = 0;
    virtual int CountQueueFailed() const = 0;
    // Sends one waiting task and files it.
    virtual UploadQueue::Sent UploadQueued(const std::string& name) = 0;
    // Moves a waiting task that was sent before to the succeeded folder, sending nothing: true
    // when it moved.
    virtual bool FileSentQueued(const std::string& name) = 0;
    // The path of a waiting task's file.
    virtual std::string QueuedPath(const std::string& name) const = 0;

private:
    static bool StartWorker(const char* worker, std::shared_ptr<QueueUploadThread> thread);
    static void StopAndWait(QueueUploadThread& thread, int waitMs);

    const Status m_status;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
};
