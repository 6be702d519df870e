// The homework screen's background upload: pass after pass it lists the waiting homework tasks
// (CZyUpload), sends each student's card and question images with "/uploadzyk", files the task as
// uploaded or failed, and reports the waiting and failed counts.
//
// It runs in the frame of QueueUploadThread (an application-owned worker, stop and done flags,
// counts posted for the screen as owner). It reads nothing of the screen: its tasks carry all it
// sends, and the folders come from the settings.
//
//   m_uploadThread = CZyUploadThread::Start(CZyUploadThread::PostedTo(ui::UiOwner(*this),
//       [this](int waiting, int failed) { SetUploadStatus(waiting, failed); }));
//   ...
//   CZyUploadThread::Stop(m_uploadThread); // in OnDestroy: waits up to 5 s
#pragma once

#include "app/QueueUploadThread.h"
#include "common/Sosfile.h"

#include <memory>
#include <string>
#include <vector>

class CZyUploadThread : public QueueUploadThread {
public:
    // The name of the application's worker it runs on.
    static constexpr const char* kWorkerName = "homework upload";

    explicit CZyUploadThread(Status status);

    // Starts a thread on the application's worker; null when it cannot start (the worker still
    // ends the request of a screen closed before).
    static std::shared_ptr<CZyUploadThread> Start(Status status);

    // ---- The queue, also counted by the screen's exit question ----
    // Names (with ".ini") of the task files of the waiting folder, sorted; none when it cannot be read.
    static std::vector<std::string> ListWaitingTasks();
    static std::vector<std::string> ListFailedTasks();
    static int CountFailedTasks() { return static_cast<int>(ListFailedTasks().size()); }
    static std::vector<std::string> ListTaskFiles(const std::string& folder);

    // Sends one waiting task and files it: 1 uploaded and filed as done, 0 not. error keeps the text
    // of the last failure. A task with no image, or whose fields cannot name a class and student,
    // fails with its reason before anything is sent.
    int UploadTask(std::string& error, const std::string& name);

protected:
    std::vector<std::string> ListQueued() const override { return ListWaitingTasks(); }
    int CountQueueFailed() const override { return CountFailedTasks(); }
    UploadQueue::Sent UploadQueued(const std::string& name) override { return Send(m_error, name); }
    bool FileSentQueued(const std::string& name) override;
    std::string QueuedPath(const std::string& name) const override;

private:
    // UploadTask, telling a task sent whose file could not be moved from one not sent.
    UploadQueue::Sent Send(std::string& error, const std::string& name);
    // The images of one folder as entries named prefix + file name; false (error set) when one of
    // them cannot be read.
    static bool AddImages(std::string& error, const std::string& folder, const char* prefix,
                          std::vector<Sosfile>& entries);

    std::string m_error; // lives for the whole run, as each task's error text
};
