#include "common/UploadQueue.h"

#include "TestFiles.h"
#include "tests/app/ReadOnlyFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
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
                return false;
            }
            return true;
        };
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
