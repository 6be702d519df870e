// The background upload queues of the scanning screens, without widgets: a queue is a set of task
// files in three folders (waiting, succeeded, failed), and a worker empties the waiting folder pass
// after pass. What each queue keeps in its files and how it sends a task is its own; how a task
// moves between the folders and how the passes run is the same for all, and lives here.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace UploadQueue {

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

// One queue's worker, as functions so that a test runs passes with a fake sleep.
struct Passes {
    // The names of the waiting tasks, in the order they are sent.
    std::function<std::vector<std::string>()> listWaiting;
    std::function<int()> countFailed;
    // The counts shown to the operator: waiting, failed.
    std::function<void(int waiting, int failed)> report;
    // Sends one task and moves it; true when it was sent.
    std::function<bool(const std::string& name)> upload;
    std::function<bool()> stopRequested;
    std::function<void(int ms)> sleep;
    int taskPauseMs = 20;
    int pauseSteps = 60;
    int pauseStepMs = 50;
};

// Runs passes until a stop is asked: list the waiting tasks, count the failed ones and report both;
// send each task in turn, reporting the tasks left after each one sent (with the failed count of
// the pass start) and pausing taskPauseMs after each; then pause pauseSteps times pauseStepMs,
// looking at the stop before each sleep. A stop seen after a task ends the passes at once.
void RunPasses(const Passes& passes);

} // namespace UploadQueue
