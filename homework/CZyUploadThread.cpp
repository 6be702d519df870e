/*
 * Carries out the upload of one waiting homework task and answers the base class's questions about
 * the queue. Send loads the task, checks its fields, collects the card images and then the
 * question images, uploads them in one call and moves the task file according to the outcome.
 * UploadTask reduces that outcome to 1 or 0. FileSentQueued does the filing alone, without
 * sending.
 */
#include "homework/CZyUploadThread.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/PathError.h"
#include "data/WSClient.h"
#include "homework/CZyUpload.h"

#include <exception>

CZyUploadThread::CZyUploadThread(Status status) : QueueUploadThread(std::move(status)) {}

std::shared_ptr<CZyUploadThread> CZyUploadThread::Start(Status status) {
    return StartOn(kWorkerName, std::make_shared<CZyUploadThread>(std::move(status)));
}

std::vector<std::string> CZyUploadThread::ListTaskFiles(const std::string& folder) {
    return CUtils::ListFiles(folder, ".ini");
}

std::vector<std::string> CZyUploadThread::ListWaitingTasks() {
    // A folder that cannot be made or listed looks like an empty queue to the caller; no exception
    // leaves this method.
    try {
        return ListTaskFiles(CParam::GetHomeworkUploadTaskDir());
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<std::string> CZyUploadThread::ListFailedTasks() {
    // As with the waiting tasks, an error gives no names, so CountFailedTasks then answers 0.
    try {
        return ListTaskFiles(CParam::GetHomeworkUploadFailedDir());
    } catch (const std::exception&) {
        return {};
    }
}

// Appends to entries, so two folders can be gathered into one vector. On failure the images read
// before the bad one stay in it, and the caller has to discard them.
bool CZyUploadThread::AddImages(std::string& error, const std::string& folder, const char* prefix,
                                std::vector<Sosfile>& entries) {
    for (const std::string& name : CUtils::ListFiles(folder, ".jpg")) {
        std::string readError;
        std::vector<unsigned char> bytes;
        CUtils::ReadWholeFile(readError, folder + "/" + name, bytes);
        // Success is judged by the error text, not by the size, so an empty file is not in itself
        // an error here.
        if (!readError.empty()) {
            error = readError;
            return false;
        }
        // The prefix records which folder an image came from once both kinds lie in one vector.
        // The bytes are moved to avoid a second copy of each picture.
        entries.emplace_back(prefix + name, std::move(bytes));
    }
    return true;
}

int CZyUploadThread::UploadTask(std::string& error, const std::string& name) {
    return Send(error, name) == UploadQueue::Sent::Filed ? 1 : 0;
}

std::string CZyUploadThread::QueuedPath(const std::string& name) const {
    try {
        return CParam::GetHomeworkUploadTaskDir() + "/" + name;
    } catch (const std::exception&) {
        // The bare name still identifies the task when the folder is not available.
        return name;
    }
}

bool CZyUploadThread::FileSentQueued(const std::string& name) {
    CZyUpload task;
    // No image is read or sent here. The task is loaded afresh because MarkDone needs its fields
    // to find the success folder of its set.
    if (task.Load(CZyUpload::kWaiting, name) != 1) {
        UploadQueue::NoteMoveFailure("无法读取上传任务文件");
        return false;
    }
    return task.MarkDone() == 1;
}

UploadQueue::Sent CZyUploadThread::Send(std::string& error, const std::string& name) {
    CZyUpload task;
    // Without its fields the task can be neither sent nor marked, so its file is left alone.
    if (task.Load(CZyUpload::kWaiting, name) != 1) {
        error = "加载上传任务失败";
        return UploadQueue::Sent::No;
    }
    const TT& tt = task.tt;
    // The task names the folders whose images are sent: a field that would leave them fails the task
    // before anything is read.
    std::string bad = task.CheckFields();
    std::vector<Sosfile> entries;
    if (bad.empty()) {
        try {
            // The two calls are joined by &&, so the question images are not read once a card
            // image has failed.
            std::string readError;
            const bool read = AddImages(readError,
                                        CParam::GetHomeworkCardDir(tt.kmh, tt.xdh, tt.sxh, tt.xxh, tt.njh,
                                                                   tt.bjh, tt.tth, task.ksh),
                                        WSClient::kHomeworkCardPrefix, entries) &&
                              AddImages(readError,
                                        CParam::GetHomeworkCropDir(tt.kmh, tt.xdh, tt.sxh, tt.xxh, tt.njh,
                                                                   tt.bjh, tt.tth, task.ksh),
                                        WSClient::kHomeworkCropPrefix, entries);
            // An image that cannot be read: the task waits, untouched, for the next pass.
            if (!read)
                return UploadQueue::Sent::No;
        } catch (const PathError& e) {
            // A folder that cannot be named ends like a bad field: the task is marked failed with
            // this text.
            bad = e.what();
        }
    }
    // A student without a single image has nothing to upload: the task would be taken as done.
    if (bad.empty() && entries.empty())
        bad = "图片不存在";
    // Nothing has been sent at this point. The same text goes to the caller and into the task,
    // where the failed list shows it as the reason.
    if (!bad.empty()) {
        error = bad;
        task.MarkFailed(error);
        return UploadQueue::Sent::No;
    }
    const int sent = WSClient::UploadHomework(error, tt.sxh, tt.xxh, tt.xdh, tt.njh, tt.bjh, tt.kmh, tt.tth,
                                              task.ksh, entries);
    // The pictures are no longer needed, so their memory is released before the task file is
    // handled.
    entries.clear();
    // Filed and NotFiled both mean that the images were accepted; they differ only in whether the
    // task file left the waiting folder.
    if (sent == 1)
        return task.MarkDone() == 1 ? UploadQueue::Sent::Filed : UploadQueue::Sent::NotFiled;
    // A failed task that cannot be moved stays waiting and is sent again in the next pass.
    task.MarkFailed(error);
    return UploadQueue::Sent::No;
}
