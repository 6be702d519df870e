// Workers that outlive the window that started them, and workers stopped while they wait for
// the UI thread.
#include "UiTestFixture.h"

#include "platform/ui/UiAppWorkers.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiOwner.h"
#include "platform/ui/UiWorker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using namespace ui;

namespace {

// Ends the process with a message when a step has not finished in time: a deadlock fails the run
// at once instead of waiting for the test timeout.
class Watchdog {
public:
    Watchdog(const char* what, std::chrono::seconds limit)
        : thread_([this, what, limit] {
              std::unique_lock lock(mutex_);
              if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "watchdog: %s did not finish in time\n", what);
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

// A screen: a form built from a test layout, whose status text the workers set.
std::unique_ptr<UiDialog> OpenScreen() {
    auto screen = std::make_unique<UiDialog>(9101);
    EXPECT_TRUE(screen->Create(nullptr));
    return screen;
}

// Waits without running the UI thread's queue, so that posted calls stay queued meanwhile.
bool WaitWithoutPumping(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

TEST_F(UiTest, PostedCallsRunOnlyWhileTheirOwnerLives) {
    struct Case {
        const char* name;
        bool closeBeforeRun;
        int expectedOwnedRuns;
    };
    for (const Case& c : {Case{"owner open", false, 3}, Case{"owner closed", true, 0}}) {
        SCOPED_TRACE(c.name);
        auto screen = OpenScreen();
        UiOwner owner(*screen);
        int ownedRuns = 0;
        bool unownedRan = false;
        std::atomic<bool> posted{false};
        UiWorker worker;
        worker.Start([&, owner](UiWorker&) {
            for (int i = 0; i < 3; ++i)
                UiApp::PostToUi(owner, [&] { ++ownedRuns; });
            UiApp::PostToUi([&] { unownedRan = true; });
            posted = true;
        });
        ASSERT_TRUE(WaitWithoutPumping([&] { return posted.load(); }));
        worker.Join();
        if (c.closeBeforeRun)
            screen.reset();
        ASSERT_TRUE(UiApp::PumpUntil([&] { return unownedRan; }, 10000));
        EXPECT_EQ(ownedRuns, c.expectedOwnedRuns);
    }
    // An owner taken from a form that was never created owns nothing.
    UiDialog never(9101);
    bool ran = false;
    UiApp::PostToUi(UiOwner(never), [&] { ran = true; });
    UiApp::PumpFor(20);
    EXPECT_FALSE(ran);
}

TEST_F(UiTest, ApplicationWorkerOutlivesItsScreenAndIsJoinedAtExit) {
    const std::string name = "upload queue";
    std::atomic<int> passes{0};
    std::atomic<bool> ended{false};
    int statusWhileOpen = 0;

    auto screen = OpenScreen();
    UiOwner owner(*screen);
    UiDialog* shown = screen.get();
    ASSERT_TRUE(UiAppWorkers::Start(name, [&, owner](UiWorker& self) {
        while (!self.StopRequested()) {
            const int pass = ++passes;
            // The screen that started the queue may be gone: its status is posted for it.
            UiApp::PostToUi(owner, [&, shown, pass] {
                shown->SetDlgItemText(1001, std::to_string(pass));
                ++statusWhileOpen;
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ended = true;
    }));
    UiWorker* worker = UiAppWorkers::Find(name);
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(UiApp::PumpUntil([&] { return statusWhileOpen > 0; }, 10000));

    screen.reset();
    const int before = passes.load();
    ASSERT_TRUE(UiApp::PumpUntil([&] { return passes.load() > before + 3; }, 10000));
    EXPECT_TRUE(worker->Running());
    const int statusAfterClose = statusWhileOpen;
    UiApp::PumpFor(20);
    EXPECT_EQ(statusWhileOpen, statusAfterClose);

    // A screen opened later finds the same queue and does not start a second one.
    auto again = OpenScreen();
    EXPECT_EQ(UiAppWorkers::Find(name), worker);
    EXPECT_FALSE(UiAppWorkers::Start(name, [](UiWorker&) {}));
    again.reset();

    // The application's loop ends: Run stops and joins the queue before it returns.
    Watchdog watchdog("the exit join", std::chrono::seconds(60));
    UiApp::PostToUi([] { UiApp::Quit(0); });
    EXPECT_EQ(UiApp::Run(), 0);
    EXPECT_TRUE(ended.load());
    EXPECT_EQ(UiAppWorkers::Find(name), nullptr);
}

TEST_F(UiTest, WorkerWaitingInSendToUiIsStoppedAndJoinedFromTheUiThread) {
    for (bool appOwned : {false, true}) {
        SCOPED_TRACE(appOwned ? "application worker" : "screen worker");
        auto screen = OpenScreen();
        std::atomic<bool> sending{false};
        std::atomic<int> sent{0};
        auto work = [&](UiWorker& self) {
            while (!self.StopRequested()) {
                sending = true;
                UiApp::SendToUi([&] { screen->SetDlgItemText(1001, std::to_string(sent.load())); });
                ++sent;
            }
        };
        UiWorker own;
        if (appOwned)
            ASSERT_TRUE(UiAppWorkers::Start("sender", work));
        else
            own.Start(work);
        // The worker is now blocked in SendToUi: nothing runs the UI thread's queue until the join.
        ASSERT_TRUE(WaitWithoutPumping([&] { return sending.load(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(sent.load(), 0);

        Watchdog watchdog("stopping a worker that waits in SendToUi", std::chrono::seconds(60));
        if (appOwned) {
            UiAppWorkers::JoinAll();
        } else {
            own.RequestStop();
            own.Join();
            EXPECT_FALSE(own.Running());
        }
        EXPECT_GE(sent.load(), 1);
    }
}

} // namespace
