// The exam-site screen's background upload: pass after pass it lists the waiting upload tasks
// (CKcUpload), sends each one's images to the server and moves it to "success" or "faild", and
// reports the waiting and failed counts.
//
// It runs in the frame of QueueUploadThread (an application-owned worker, stop and done flags,
// counts posted for the screen as owner). It takes copies of all it reads of the screen when it
// starts.
#pragma once

#include "app/QueueUploadThread.h"
#include "common/Sosfile.h"

#include <memory>
#include <string>
#include <vector>

class CKcUploadThread : public QueueUploadThread {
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
    CKcUploadThread(Settings settings, Status status);

    // Starts a thread on the application's worker; null when it cannot start (the worker still
    // ends the request of a screen closed before).
    static std::shared_ptr<CKcUploadThread> Start(Settings settings, Status status);

    // ---- One pass's operations, on the thread's own copies ----
    std::vector<std::string> GetPendingUploads() const;
    int CountFailedUploads() const;
    // Sends one waiting task and moves it: 1 sent, 0 not (failed, skipped and left waiting, or sent
    // but not moved). A damaged task file (no batch or examinee) is moved to "faild".
    int UploadOne(const std::string& name);
    bool UploadExamineeImages(std::string& error, const std::string& ksh);
    bool UploadViaCentre(std::string& error, int site, const std::string& batchText, const std::string& token,
                         const std::string& imageName);

protected:
    std::vector<std::string> ListQueued() const override { return GetPendingUploads(); }
    int CountQueueFailed() const override { return CountFailedUploads(); }
    UploadQueue::Sent UploadQueued(const std::string& name) override { return Send(name); }
    bool FileSentQueued(const std::string& name) override;
    std::string QueuedPath(const std::string& name) const override;

private:
    // UploadOne, telling a task sent whose file could not be moved from one not sent.
    UploadQueue::Sent Send(const std::string& name);

    const Settings m_settings;
};
