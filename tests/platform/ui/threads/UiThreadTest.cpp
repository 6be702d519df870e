/*
 * Checks how worker threads, timers and the wait cursor keep to the UI thread. Workers reach
 * widgets through PostToUi, which queues a call, or SendToUi, which waits for it; the tests pump
 * the UI thread so that those calls can run. Results are read after pumping or joining has made
 * them final.
 */
#include "UiTestFixture.h"

#include "platform/ui/UiDialog.h"
#include "platform/ui/UiTimer.h"
#include "platform/ui/UiWaitCursor.h"
#include "platform/ui/UiWorker.h"

#include <QGuiApplication>
#include <QTest>

#include <atomic>
#include <thread>

using namespace ui;

namespace {

// A progress dialog whose worker reports through the UI thread, as the batch walks do.
class ProgressDlg : public UiDialog {
public:
    ProgressDlg() : UiDialog(9101) {}
    UiWorker worker;
    std::atomic<int> sent{0};
    // Once true it stays true, so a single call on the wrong thread is enough to fail the test.
    std::atomic<bool> touchedOffThread{false};

protected:
    bool OnInitDialog() override {
        // Set before the worker starts, so the range is there when the first position arrives.
        GetDlgItem(1008).SetRange(0, 1000);
        worker.Start([this](UiWorker& self) {
            for (int i = 1; i <= 1000 && !self.StopRequested(); ++i) {
                UiApp::PostToUi([this, i] {
                    touchedOffThread = touchedOffThread || !UiApp::IsUiThread();
                    GetDlgItem(1008).SetPos(i);
                    SetDlgItemText(1001, std::to_string(i));
                });
                // Counts calls queued, not calls carried out.
                sent = i;
            }
        });
        return UiDialog::OnInitDialog();
    }
    void OnCancel() override {
        // The request comes first, or Join would wait until all 1000 steps are posted. The worker
        // uses this dialog's members, so it has to end before the dialog closes.
        worker.RequestStop();
        worker.Join();
        UiDialog::OnCancel();
    }
};

TEST_F(UiTest, WorkerPostsProgressWhileModalDialogRuns) {
    ProgressDlg dlg;
    // Registered beforehand, because DoModal does not return until the dialog ends.
    UiTestDriver::Instance().ExpectDialog(9101, [&](UiDialog& d) {
        // Position 1000 comes from the last posted call, so no call is left in the queue when the
        // dialog is cancelled.
        ASSERT_TRUE(UiApp::PumpUntil([&] { return d.GetDlgItem(1008).GetPos() == 1000; }, 20000));
        EXPECT_EQ(d.GetDlgItemText(1001), "1000");
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.sent.load(), 1000);
    EXPECT_FALSE(dlg.touchedOffThread.load());
}

TEST_F(UiTest, WorkerTouchingAWidgetFailsAndLeavesItAlone) {
    Capture();
    ProgressDlg dlg;
    UiTestDriver::Instance().ExpectDialog(9101, [&](UiDialog& d) {
        UiWorker rogue;
        rogue.Start([&](UiWorker&) { d.SetDlgItemText(1001, "from a worker"); });
        // Joins without pumping, so the forbidden call is over before the wait for the regular
        // updates begins.
        rogue.Join();
        ASSERT_TRUE(UiApp::PumpUntil([&] { return d.GetDlgItem(1008).GetPos() == 1000; }, 20000));
        EXPECT_EQ(d.GetDlgItemText(1001), "1000");
        d.PressButton(IDCANCEL);
    });
    dlg.DoModal();
    ASSERT_EQ(Failures().size(), 1u);
    EXPECT_NE(Failures()[0].find("off the UI thread"), std::string::npos);
}

TEST_F(UiTest, SendToUiWaitsForTheUiThread) {
    std::atomic<bool> done{false};
    int seen = 0;
    UiWorker worker;
    worker.Start([&](UiWorker&) {
        int value = 0;
        // The result tells the cases apart: 7 for the UI thread, -1 for another thread, and 0 if
        // SendToUi returned before the call had run.
        UiApp::SendToUi([&] { value = UiApp::IsUiThread() ? 7 : -1; });
        seen = value;
        done = true;
    });
    ASSERT_TRUE(UiApp::PumpUntil([&] { return done.load(); }, 10000));
    worker.Join();
    // A plain int will do for seen, as it is read only after the join.
    EXPECT_EQ(seen, 7);
}

TEST_F(UiTest, WorkerStopsOnRequestAndTimersTick) {
    UiWorker worker;
    std::atomic<int> rounds{0};
    worker.Start([&](UiWorker& self) {
        while (!self.StopRequested())
            ++rounds;
    });
    // A worker that is still running refuses a second Start.
    EXPECT_FALSE(worker.Start([](UiWorker&) {}));
    // Not atomic: the timer's callback runs on this thread, while PumpUntil pumps.
    int ticks = 0;
    UiTimer timer;
    timer.Start(5, [&] { ++ticks; });
    EXPECT_TRUE(UiApp::PumpUntil([&] { return ticks >= 3; }, 5000));
    timer.Stop();
    // Under load the worker may not have been scheduled yet: let it run once before stopping it.
    EXPECT_TRUE(UiApp::PumpUntil([&] { return rounds.load() > 0; }, 5000));
    worker.RequestStop();
    worker.Join();
    EXPECT_FALSE(worker.Running());
    EXPECT_GT(rounds.load(), 0);
}

} // namespace

namespace {

// The wait cursor: guards of the UI thread nest and show it until the last ends; a worker's
// hook calls leave it alone.
TEST_F(UiTest, WaitCursorNestsOnTheUiThreadOnly) {
    // A cursor left over from earlier would make the nesting checks below meaningless.
    ASSERT_FALSE(UiWaitCursor::Showing());
    {
        UiWaitCursor outer;
        UiWaitCursor::Hook(true);
        EXPECT_TRUE(UiWaitCursor::Showing());
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Undoes the inner Hook(true) only; outer still holds the cursor until its scope ends.
        UiWaitCursor::Hook(false);
        EXPECT_TRUE(UiWaitCursor::Showing());
    }
    EXPECT_FALSE(UiWaitCursor::Showing());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Starts as true, so the final check passes only if the thread really stored false.
    std::atomic<bool> seen{true};
    std::thread([&] {
        UiWaitCursor::Hook(true);
        UiWaitCursor guard;
        seen = UiWaitCursor::Showing();
        UiWaitCursor::Hook(false);
    }).join();
    EXPECT_FALSE(seen.load());
    EXPECT_FALSE(UiWaitCursor::Showing());
}

} // namespace
