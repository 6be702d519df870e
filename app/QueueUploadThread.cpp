/*
 * Connects the virtual queue methods of a derived thread to UploadQueue::RunPasses as a set of
 * callbacks and runs them on a worker. Stopping is cooperative: the UI side sets the stop flag and
 * waits for the done flag, while the passes ask for the stop flag through their callback. The
 * pause settings are shared by all threads of this class.
 */
#include "app/QueueUploadThread.h"

#include "common/UploadQueue.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/UiAppWorkers.h"
#include "platform/ui/UiOwner.h"
#include "platform/ui/UiWorker.h"

#include <chrono>
#include <exception>
#include <thread>

namespace {

std::atomic<int> g_taskPauseMs{20};
std::atomic<int> g_pauseSteps{60};
std::atomic<int> g_pauseStepMs{50};

} // namespace

// Run copies these values when it starts, so a change does not reach passes that are already
// running.
void QueueUploadThread::SetPauses(int taskMs, int steps, int stepMs) {
    g_taskPauseMs = taskMs;
    g_pauseSteps = steps;
    g_pauseStepMs = stepMs;
}

QueueUploadThread::Status QueueUploadThread::PostedTo(const ui::UiOwner& owner,
                                                      std::function<void(int waiting, int failed)> show) {
    // The returned function is called later on the worker, so it holds its own copies of owner and
    // show. The posted call copies show and the counts again, since it may run after this one has
    // returned.
    return [owner, show = std::move(show)](int waiting, int failed) {
        ui::UiApp::PostToUi(owner, [show, waiting, failed] { show(waiting, failed); });
    };
}

bool QueueUploadThread::StartWorker(const char* worker, std::shared_ptr<QueueUploadThread> thread) {
    return ui::UiAppWorkers::Start(worker, [thread](ui::UiWorker& w) { thread->Run(w); });
}

void QueueUploadThread::StopAndWait(QueueUploadThread& thread, int waitMs) {
    thread.RequestStop();
    // Waiting by pumping events instead of blocking lets status counts posted by the worker still
    // be shown meanwhile.
    ui::UiApp::PumpUntil([&thread] { return thread.Done(); }, waitMs);
}

void QueueUploadThread::Run(ui::UiWorker& worker) {
    UploadQueue::Passes passes;
    passes.listWaiting = [this] { return ListQueued(); };
    passes.countFailed = [this] { return CountQueueFailed(); };
    passes.report = [this](int waiting, int failed) {
        if (m_status)
            m_status(waiting, failed);
    };
    // Nothing may end the program from here: a task whose handling throws waits for the next pass.
    passes.upload = [this](const std::string& name) {
        try {
            return UploadQueued(name);
        } catch (const std::exception&) {
            return UploadQueue::Sent::No;
        }
    };
    passes.fileSent = [this](const std::string& name) {
        // An exception here counts as a file that did not move.
        try {
            return FileSentQueued(name);
        } catch (const std::exception&) {
            return false;
        }
    };
    passes.pathOf = [this](const std::string& name) { return QueuedPath(name); };
    passes.stopRequested = [this, &worker] { return m_stop.load() || worker.StopRequested(); };
    passes.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    passes.taskPauseMs = g_taskPauseMs;
    passes.pauseSteps = g_pauseSteps;
    passes.pauseStepMs = g_pauseStepMs;
    UploadQueue::RunPasses(passes);
    // Set only after RunPasses has returned, because StopAndWait takes it as the sign that the
    // passes are over.
    m_done = true;
}
