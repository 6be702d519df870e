// The background upload queues of the scanning screens, without widgets: a queue is a set of task
// files in three folders (waiting, succeeded, failed), and a worker empties the waiting folder pass
// after pass. What each queue keeps in its files and how it sends a task is its own; how a task
// moves between the folders and how the passes run is the same for all, and lives here.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CIniFile;

namespace UploadQueue {

// The one section of every task file.
inline constexpr const char* kSection = "Upload";
// Opens the task file name of the folder that folder() gives (created when missing) for reading:
// false when the name cannot be a file name, the folder cannot be made or the file cannot be read.
bool OpenRead(CIniFile& ini, const std::function<std::string()>& folder, const std::string& name);
// The name of the file opened, without ".ini".
std::string OpenedName(const CIniFile& ini);
// Opens a new copy of the task file at path (not empty) and begins its section; false when it cannot
// be created.
bool OpenWrite(CIniFile& ini, const std::string& path);

// A text as a task file keeps it: one line, since a line break would add keys to the file (and the
// INI writer refuses it, failing the whole write).
std::string TaskText(const std::string& text);

// A task moved to another folder: writeNew writes its new copy there, and only once that copy is on
// disk is the old file at oldPath removed. When the old file cannot be removed, the new copy is
// taken back (newPath), so that the task is in exactly one folder: where it was.
enum class Move {
    Done,
    NotWritten, // the new copy could not be written; the old file is as it was
    NotRemoved, // the old file could not be removed; it stays, the new copy is gone again
};
Move MoveTask(const std::function<bool()>& writeNew, const std::string& newPath, const std::string& oldPath);

// MoveTask for a task record: the file at from goes to to (neither may be empty), writeNew writing
// the new copy. True when it moved.
bool MoveRecord(const std::string& from, const std::string& to, const std::function<bool()>& writeNew);
// Removes the task file at path (not empty): true when it was there and is gone.
bool RemoveRecord(const std::string& path);
// The time a task records for an attempt that ends now in that state: none for a waiting task.
std::string AttemptTime(int state);

// Why the last move of a task on this thread failed, for the operator: "磁盘已满" for a full disk,
// else the system's text. A move notes it where it fails; MarkAttempt starts afresh.
std::string LastMoveFailure();
void NoteMoveFailure(const std::string& text);
void ClearMoveFailure();
// The operator's text for the error number of a failed write or removal.
std::string FailureText(int err);

// Records on a copy of task the state it moves to (0 waiting), the time of the attempt and its error
// on one line, and has move file the copy; once it moved, task takes the copy's fields. 1 moved, 0 the
// task as it was (LastMoveFailure() says why). Task has the fields uploadzt, uploadsj and errmsg of
// every queue's task file.
template <class Task, class MoveCopy>
int MarkAttempt(Task& task, int state, const std::string& error, MoveCopy move) {
    ClearMoveFailure();
    Task marked = task;
    marked.uploadzt = state;
    marked.uploadsj = AttemptTime(state);
    marked.errmsg = TaskText(error);
    if (!move(marked)) {
        if (LastMoveFailure().empty())
            NoteMoveFailure("无法写入上传任务文件");
        return 0;
    }
    task = marked;
    return 1;
}

// ---- Tasks sent whose file could not be moved ----
// A task the server has taken, whose file could not leave the waiting folder (a full disk, a folder
// that cannot be written), is not sent again while the program runs: the passes only try to move it
// until that works. Such tasks are known by the path of their waiting file to every upload thread
// and statistics dialog of the process; a restart forgets them (the task is then sent once more).
void NoteSentNotFiled(const std::string& path, const std::string& reason);
void ForgetSent(const std::string& path);
// Whether the waiting task at path was sent and not yet moved; reason, when given, gets why.
bool SentNotFiled(const std::string& path, std::string* reason = nullptr);
// What a statistics dialog shows for a waiting task: empty unless it was sent and not moved.
std::string WaitingNote(const std::string& path);

// ---- One waiting task per examinee ----
// The waiting tasks of a queue as a save finds them, each under the key of the examinee (or student)
// it uploads. Once a save has written a new task of a key, Replace removes the earlier waiting tasks
// of that key, so that saving again never leaves two waiting tasks of one examinee.
class WaitingTasks {
public:
    // The task files (".ini") of the folder that folder() gives, none when it throws or cannot be
    // listed; keyOf gives a file's key (empty: the file is never replaced, e.g. an unreadable one).
    WaitingTasks(const std::function<std::string()>& folder,
                 const std::function<std::string(const std::string& name)>& keyOf);
    // Removes the waiting files of key other than the new one, newName (with ".ini").
    void Replace(const std::string& key, const std::string& newName);

private:
    std::string m_folder;
    std::vector<std::pair<std::string, std::string>> m_files; // key, name
};

// What became of a task a pass tried to send.
enum class Sent {
    No,       // not sent: refused and filed as failed, or left waiting for the next pass
    Filed,    // sent and moved to the succeeded folder
    NotFiled, // sent, but its file could not be moved (LastMoveFailure() says why)
};

// One queue's worker, as functions so that a test runs passes with a fake sleep.
struct Passes {
    // The names of the waiting tasks, in the order they are sent.
    std::function<std::vector<std::string>()> listWaiting;
    std::function<int()> countFailed;
    // The counts shown to the operator: waiting, failed.
    std::function<void(int waiting, int failed)> report;
    // Sends one task and moves it.
    std::function<Sent(const std::string& name)> upload;
    // Moves a task sent before to the succeeded folder, sending nothing; true when it moved.
    std::function<bool(const std::string& name)> fileSent;
    // The path of a waiting task's file.
    std::function<std::string(const std::string& name)> pathOf;
    std::function<bool()> stopRequested;
    std::function<void(int ms)> sleep;
    int taskPauseMs = 20;
    int pauseSteps = 60;
    int pauseStepMs = 50;
};

// Runs passes until a stop is asked: list the waiting tasks, count the failed ones and report both;
// send each task in turn, reporting the tasks left after each one sent (with the failed count of
// the pass start) and pausing taskPauseMs after each; then pause pauseSteps times pauseStepMs,
// looking at the stop before each sleep. A stop seen after a task ends the passes at once. A task
// sent whose file could not be moved is only moved again in later passes (NoteSentNotFiled).
void RunPasses(const Passes& passes);

} // namespace UploadQueue
