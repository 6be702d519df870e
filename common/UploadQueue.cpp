/*
 * Moves upload tasks between folders as files and drives the worker loop that sends them. A move
 * writes the new copy first and deletes the old file second, so a failure between the two cannot
 * lose the task. RunPasses hands each waiting name to SendOrFile, which either uploads it or, if
 * it was already sent, only retries the move. The reason for a failed move travels in a per-thread
 * text, while the record of sent but unmoved tasks is shared by all threads under a mutex.
 */
#include "common/UploadQueue.h"

#include "common/CIniFile.h"
#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/ImageFolderRules.h"
#include "common/PathError.h"

#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

namespace UploadQueue {

namespace {

// One text per thread, so it needs no lock, but it must be read on the thread that made the move.
thread_local std::string t_moveFailure;

std::mutex g_sentMutex;
std::map<std::string, std::string> g_sentNotFiled; // waiting file path, why it stays

} // namespace

std::string LastMoveFailure() {
    return t_moveFailure;
}

void NoteMoveFailure(const std::string& text) {
    t_moveFailure = text;
}

void ClearMoveFailure() {
    t_moveFailure.clear();
}

std::string FailureText(int err) {
    // An exhausted disk quota is reported like a full disk.
    if (err == ENOSPC || err == EDQUOT)
        return "磁盘已满";
    return std::generic_category().message(err);
}

void NoteSentNotFiled(const std::string& path, const std::string& reason) {
    std::lock_guard lock(g_sentMutex);
    g_sentNotFiled[path] = reason;
}

void ForgetSent(const std::string& path) {
    std::lock_guard lock(g_sentMutex);
    g_sentNotFiled.erase(path);
}

bool SentNotFiled(const std::string& path, std::string* reason) {
    std::lock_guard lock(g_sentMutex);
    const auto it = g_sentNotFiled.find(path);
    if (it == g_sentNotFiled.end())
        return false;
    if (reason)
        *reason = it->second;
    return true;
}

std::string WaitingNote(const std::string& path) {
    std::string reason;
    if (!SentNotFiled(path, &reason))
        return {};
    return "已上传,未能标记完成:" + reason;
}

WaitingTasks::WaitingTasks(const std::function<std::string()>& folder,
                           const std::function<std::string(const std::string& name)>& keyOf) {
    std::vector<std::string> names;
    // If the folder cannot be made or listed, names stays empty and Replace later finds nothing to
    // remove.
    try {
        m_folder = folder();
        names = CUtils::ListFiles(m_folder, ".ini");
    } catch (const std::exception&) {
    }
    for (const std::string& name : names)
        if (std::string key = keyOf(name); !key.empty())
            m_files.emplace_back(std::move(key), name);
}

void WaitingTasks::Replace(const std::string& key, const std::string& newName) {
    // Works on the listing taken at construction, so tasks written since then are not seen. The
    // newName test matters when the save reused an existing file name: that entry now is the new
    // task.
    std::erase_if(m_files, [&](const std::pair<std::string, std::string>& file) {
        if (file.first != key || file.second == newName)
            return false;
        // The upload thread may have taken it meanwhile: then it is gone already.
        const std::string path = m_folder + "/" + file.second;
        RemoveRecord(path);
        // Otherwise a later task saved under the same path would be taken as already sent and
        // never uploaded.
        ForgetSent(path);
        return true;
    });
}

bool OpenRead(CIniFile& ini, const std::function<std::string()>& folder, const std::string& name) {
    // Checked before folder() is called, since that call may create the folder.
    if (!CUtils::IsSafePathComponent(name))
        return false;
    try {
        ini.SetFolder(folder());
    } catch (const PathError&) {
        return false;
    }
    ini.SetFileName(name);
    return ini.OpenRead() != 0;
}

std::string OpenedName(const CIniFile& ini) {
    return ini.GetFileName().substr(0, ini.GetFileName().size() - 4);
}

bool OpenWrite(CIniFile& ini, const std::string& path) {
    if (path.empty())
        return false;
    // Splits at the last slash: "a/b/c.ini" gives folder "a/b" and file "c.ini".
    ini.SetFolder(path.substr(0, path.rfind('/')));
    ini.SetFileName(path.substr(path.rfind('/') + 1));
    if (ini.OpenWrite() == 0)
        return false;
    ini.WriteSection(kSection);
    return true;
}

std::string TaskText(const std::string& text) {
    std::string line = ImageFolderRules::OneLine(text);
    // A CR alone would fail the write as well.
    std::erase(line, '\r');
    return line;
}

Move MoveTask(const std::function<bool()>& writeNew, const std::string& newPath, const std::string& oldPath) {
    // Cleared so that a non-zero value after a failed write does not stem from some earlier call.
    errno = 0;
    if (!writeNew()) {
        const int err = errno;
        // A reason that writeNew noted itself is kept; errno only fills the gap.
        if (err != 0 && LastMoveFailure().empty())
            NoteMoveFailure(FailureText(err));
        return Move::NotWritten;
    }
    std::error_code ec;
    // The write has replaced the file in place here, so removing oldPath would delete the task
    // itself.
    if (newPath == oldPath)
        return Move::Done;
    // remove returns false without an error when the file does not exist, which is why the failure
    // below has two texts.
    if (std::filesystem::remove(oldPath, ec) && !ec)
        return Move::Done;
    // Noted before the next remove, which overwrites ec.
    NoteMoveFailure(ec ? FailureText(ec.value()) : "上传任务文件已不在");
    // A task in two folders would be counted and sent twice: it stays where it was.
    std::filesystem::remove(newPath, ec);
    return Move::NotRemoved;
}

bool MoveRecord(const std::string& from, const std::string& to, const std::function<bool()>& writeNew) {
    return !from.empty() && !to.empty() && MoveTask(writeNew, to, from) == Move::Done;
}

bool RemoveRecord(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::remove(path, ec) && !ec;
}

std::string AttemptTime(int state) {
    return state == 0 ? std::string() : CParam::GetNowText();
}

namespace {

// Sends the task, or only moves it when it was sent before: true when it was sent and moved.
bool SendOrFile(const Passes& p, const std::string& name) {
    const std::string path = p.pathOf(name);
    // The path is compared as plain text, so pathOf has to spell it exactly as the other callers
    // of the sent record do.
    if (SentNotFiled(path)) {
        if (p.fileSent(name)) {
            ForgetSent(path);
            return true;
        }
        // Replaces the stored reason, so the operator sees why the latest try failed.
        NoteSentNotFiled(path, LastMoveFailure());
        return false;
    }
    switch (p.upload(name)) {
    case Sent::Filed:
        return true;
    case Sent::NotFiled:
        NoteSentNotFiled(path, LastMoveFailure());
        return false;
    case Sent::No:
        break;
    }
    return false;
}

} // namespace

void RunPasses(const Passes& p) {
    while (!p.stopRequested()) {
        const std::vector<std::string> names = p.listWaiting();
        const int failed = p.countFailed();
        const int n = static_cast<int>(names.size());
        p.report(n, failed);
        for (int i = 0; i < n; ++i) {
            // With five names, a success at i = 1 reports 3 waiting; a task that was not sent
            // leaves the shown counts alone.
            if (SendOrFile(p, names[static_cast<std::size_t>(i)]))
                p.report(n - 1 - i, failed);
            if (p.stopRequested())
                return;
            p.sleep(p.taskPauseMs);
        }
        // The pause is cut into short sleeps so that a stop is noticed quickly: by default 60
        // steps of 50 ms, 3 seconds in all.
        for (int step = 0; step < p.pauseSteps; ++step) {
            if (p.stopRequested())
                return;
            p.sleep(p.pauseStepMs);
        }
    }
}

} // namespace UploadQueue
