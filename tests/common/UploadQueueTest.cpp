#include "common/UploadQueue.h"

#include "TestFiles.h"
#include "tests/app/ReadOnlyFolder.h"

#include <gtest/gtest.h>

#include "common/CIniFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

TEST(UploadQueue, TaskTextsAreOneLine) {
    EXPECT_EQ(UploadQueue::TaskText("连接失败\r\n请重试\n"), "连接失败请重试");
    EXPECT_EQ(UploadQueue::TaskText("a\rb"), "ab");
    EXPECT_EQ(UploadQueue::TaskText("图片不存在"), "图片不存在");
}

TEST(UploadQueue, MoveWritesTheNewCopyBeforeTheOldOneGoes) {
    TempDir dir;
    const std::string from = dir.file("task"), to = dir.file("faild");
    fs::create_directories(from);
    fs::create_directories(to);
    const std::string oldPath = from + "/1_a.ini", newPath = to + "/1_a.ini";
    const auto write = [&] { return static_cast<bool>(std::ofstream(newPath) << "new"); };

    std::ofstream(oldPath) << "old";
    bool oldThereWhileWriting = false;
    EXPECT_EQ(UploadQueue::MoveTask(
                  [&] {
                      oldThereWhileWriting = fs::exists(oldPath);
                      return write();
                  },
                  newPath, oldPath),
              UploadQueue::Move::Done);
    EXPECT_TRUE(oldThereWhileWriting);
    EXPECT_FALSE(fs::exists(oldPath));
    EXPECT_TRUE(fs::exists(newPath));

    // A copy that could not be written leaves the task where it was.
    fs::remove(newPath);
    std::ofstream(oldPath) << "old";
    EXPECT_EQ(UploadQueue::MoveTask([] { return false; }, newPath, oldPath), UploadQueue::Move::NotWritten);
    EXPECT_TRUE(fs::exists(oldPath));

    // An old file that cannot be removed keeps the task there alone: the new copy is taken back.
    ASSERT_EQ(chmod(from.c_str(), 0555), 0);
    {
        NoPermissionOverride asUser;
        EXPECT_EQ(UploadQueue::MoveTask(write, newPath, oldPath), UploadQueue::Move::NotRemoved);
    }
    chmod(from.c_str(), 0755);
    EXPECT_TRUE(fs::exists(oldPath));
    EXPECT_FALSE(fs::exists(newPath));
}

namespace {

// The passes against a queue in memory; the sleeps are counted, not slept.
struct FakeQueue {
    std::vector<std::string> waiting{"a", "b", "c"};
    int failed = 4;
    std::vector<std::string> reports;
    std::vector<std::string> events;
    int passes = 0;
    int stopAfterSleeps = -1;
    int sleeps = 0;

    UploadQueue::Passes Make() {
        UploadQueue::Passes p;
        p.listWaiting = [this] {
            ++passes;
            return waiting;
        };
        p.countFailed = [this] { return failed; };
        p.report = [this](int w, int f) { reports.push_back(std::to_string(w) + "," + std::to_string(f)); };
        p.upload = [this](const std::string& name) {
            events.push_back("up " + name);
            std::erase(waiting, name);
            if (name == "b") {
                ++failed;
                return UploadQueue::Sent::No;
            }
            return UploadQueue::Sent::Filed;
        };
        p.fileSent = [](const std::string&) { return false; };
        p.pathOf = [](const std::string& name) { return "/fake/" + name; };
        p.stopRequested = [this] { return stopAfterSleeps >= 0 && sleeps >= stopAfterSleeps; };
        p.sleep = [this](int ms) {
            events.push_back("sleep " + std::to_string(ms));
            ++sleeps;
        };
        return p;
    }
};

} // namespace

TEST(UploadQueue, PassesReportTheCountsAndPause) {
    FakeQueue q;
    // Three tasks with their 20 ms pauses, the 60 steps of the first pause, then the second pass.
    q.stopAfterSleeps = 3 + 60 + 1;
    UploadQueue::RunPasses(q.Make());
    EXPECT_EQ(q.reports, (std::vector<std::string>{"3,4", "2,4", "0,4", "0,5"}));
    ASSERT_GE(q.events.size(), 7u);
    EXPECT_EQ(
        std::vector<std::string>(q.events.begin(), q.events.begin() + 7),
        (std::vector<std::string>{"up a", "sleep 20", "up b", "sleep 20", "up c", "sleep 20", "sleep 50"}));
    EXPECT_EQ(q.passes, 2);
    // The stop was seen before the next sleep of the second pass's pause.
    EXPECT_EQ(q.sleeps, 64);
}

TEST(UploadQueue, AStopEndsThePassesAtOnce) {
    struct Case {
        int stopAfterSleeps;
        int sleeps;
        std::vector<std::string> reports;
    };
    // Stopped at the start, during the first task's pause (seen after the next task), and in the pause.
    for (const Case& c : {Case{0, 0, {}}, Case{1, 1, {"3,4", "2,4"}}, Case{10, 10, {"3,4", "2,4", "0,4"}}}) {
        FakeQueue q;
        q.stopAfterSleeps = c.stopAfterSleeps;
        UploadQueue::RunPasses(q.Make());
        EXPECT_EQ(q.sleeps, c.sleeps) << c.stopAfterSleeps;
        EXPECT_EQ(q.reports, c.reports) << c.stopAfterSleeps;
    }
}

TEST(UploadQueue, AFailedMoveSaysWhy) {
    EXPECT_EQ(UploadQueue::FailureText(ENOSPC), "磁盘已满");
    EXPECT_EQ(UploadQueue::FailureText(EDQUOT), "磁盘已满");
    EXPECT_EQ(UploadQueue::FailureText(EACCES), std::generic_category().message(EACCES));

    // The reason of a write that failed inside the INI writer reaches the mover.
    TempDir dir;
    const std::string oldPath = dir.file("old.ini"), newPath = dir.file("new.ini");
    std::ofstream(oldPath) << "old";
    struct Task {
        int uploadzt = 0;
        std::string uploadsj, errmsg;
    } task;
    int moved = 1;
    {
        FullDiskSimulation full;
        moved = UploadQueue::MarkAttempt(task, 1, {}, [&](const Task&) {
            return UploadQueue::MoveRecord(oldPath, newPath, [&] {
                CIniFile ini;
                return UploadQueue::OpenWrite(ini, newPath) &&
                       ini.WriteString("errmsg", std::string(64, 'x')) == 1 && ini.Close() == 1;
            });
        });
    }
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(UploadQueue::LastMoveFailure(), std::generic_category().message(EFBIG));
    EXPECT_TRUE(fs::exists(oldPath));
    EXPECT_EQ(task.uploadzt, 0);
}

// A task the server took whose file stays in the waiting folder is moved again in the next passes,
// never sent again; its reason is known until it moved.
TEST(UploadQueue, ATaskSentButNotMovedIsOnlyMovedAgain) {
    FakeQueue q;
    q.waiting = {"a", "c"};
    std::vector<std::string> sent;
    int moveTries = 0;
    UploadQueue::Passes p = q.Make();
    p.upload = [&](const std::string& name) {
        sent.push_back(name);
        if (name == "c") {
            std::erase(q.waiting, name);
            return UploadQueue::Sent::Filed;
        }
        UploadQueue::NoteMoveFailure("磁盘已满");
        return UploadQueue::Sent::NotFiled;
    };
    p.fileSent = [&](const std::string& name) {
        EXPECT_EQ(name, "a");
        if (++moveTries < 3) {
            UploadQueue::NoteMoveFailure(moveTries == 1 ? "磁盘已满" : "Permission denied");
            EXPECT_EQ(UploadQueue::WaitingNote("/q/a.ini"), "已上传,未能标记完成:磁盘已满");
            return false;
        }
        std::erase(q.waiting, name);
        return true;
    };
    p.pathOf = [](const std::string& name) { return "/q/" + name + ".ini"; };
    p.stopRequested = [&] { return q.passes > 4; };
    UploadQueue::RunPasses(p);

    EXPECT_EQ(sent, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(moveTries, 3);
    // Counted as done in the pass where it moved: [a, c] -> [1] after c, then [1] -> [0] in pass 4.
    EXPECT_EQ(q.reports, (std::vector<std::string>{"2,4", "0,4", "1,4", "1,4", "1,4", "0,4", "0,4"}));
    EXPECT_FALSE(UploadQueue::SentNotFiled("/q/a.ini"));
    EXPECT_EQ(UploadQueue::WaitingNote("/q/a.ini"), "");
}

TEST(UploadQueue, ANewWaitingTaskReplacesTheEarlierOnesOfItsKey) {
    TempDir dir;
    for (const char* name : {"1_A.ini", "2_A.ini", "3_B.ini", "4_x.ini"})
        std::ofstream(dir.file(name)) << name;
    UploadQueue::NoteSentNotFiled(dir.file("1_A.ini"), "磁盘已满");
    // What each file uploads; an unreadable file (empty key) is never replaced.
    UploadQueue::WaitingTasks earlier(
        [&] { return dir.str(); },
        [](const std::string& name) { return name == "4_x.ini" ? std::string() : name.substr(2, 1); });
    std::ofstream(dir.file("5_A.ini")) << "new";
    earlier.Replace("A", "5_A.ini");
    earlier.Replace("x", "6_x.ini");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.str()))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"3_B.ini", "4_x.ini", "5_A.ini"}));
    // The removed task is no longer known as sent.
    EXPECT_FALSE(UploadQueue::SentNotFiled(dir.file("1_A.ini")));
}
