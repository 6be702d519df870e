// The exam-site screen's background upload: pass after pass it lists the waiting upload tasks
// (CKcUpload), sends each one's images to the server and moves it to "success" or "faild", and
// reports the waiting and failed counts (UploadQueue::RunPasses).
//
// It runs on an application-owned worker (ui::UiAppWorkers), so a thread that is still inside a
// request when its screen closes belongs to the application, which joins it at exit. It takes
// copies of all it reads of the screen when it starts and reaches the screen only through its
// status function, which posts to the UI thread for the screen as owner (a post for a screen that
// is gone is dropped). The screen asks it to stop with RequestStop and waits for Done().
#pragma once

#include "common/Sosfile.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class UiWorker;
}

class CKcUploadThread {
public:
    // The name of the application's worker it runs on.
    static constexpr const char* kWorkerName = "exam-site upload";

    // What the thread works with, copied when it starts.
    struct Settings {
        int testh = 0;
        std::string kmh;
        int pages = 0;         // dtkface of the subject
        std::string picRoot;   // PICDIR
        std::string imageType; // TYPE
    };
    // Called on the worker with the waiting and failed counts.
    using Status = std::function<void(int waiting, int failed)>;

    CKcUploadThread(Settings settings, Status status);

    // Starts a thread on the application's worker; null when it cannot start (the worker still
    // ends the request of a screen closed before).
    static std::shared_ptr<CKcUploadThread> Start(Settings settings, Status status);

    void RequestStop() { m_stop = true; }
    bool Done() const { return m_done; }

    // The pauses of the passes, shortened by tests: after each task, and the steps between passes.
    static void SetPauses(int taskMs, int steps, int stepMs);

    // ---- One pass's operations, on the thread's own copies ----
    std::vector<std::string> GetPendingUploads() const;
    int CountFailedUploads() const;
    // Sends one waiting task and moves it: 1 sent, 0 not (failed, or skipped and left waiting).
    int UploadOne(const std::string& name);
    bool UploadExamineeImages(std::string& error, const std::string& ksh);
    bool UploadViaCentre(std::string& error, int site, const std::string& batchText, const std::string& token,
                         const std::string& imageName);

    // The passes, until a stop is asked of it or of its worker; then Done().
    void Run(ui::UiWorker& worker);

private:
    const Settings m_settings;
    const Status m_status;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
};
