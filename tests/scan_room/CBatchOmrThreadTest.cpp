#include "scan_room/CBatchOmrThread.h"

#include "ProgressDlgFixture.h"
#include "common/DayClock.h"
#include "platform/ui/UiSurfaceView.h"
#include "tests/peers/server/ServletScripts.h"

namespace {

class BatchRooms : public OmrProgress {
protected:
    void SetUp() override {
        OmrProgress::SetUp();
        owner.roomNo.clear();
        dlg.SetRoomViewBatchOwner(&owner);
    }
    // Room 7 of the server with two one-sided images waiting in "scan".
    void PrepareRoom7() {
        owner.roomNo = "7";
        for (int n : {1001, 1002})
            WalkTestOwner::WriteImage(owner.Scan() / Img(n, n));
        owner.roomNo.clear();
    }
    // Presses the dialog's stop button (on the UI thread, as a person would).
    void PressStop() { dlg.PressButton(ui::IDOK); }
};

// No room, no room, room 7, then nothing more: the room line's texts in order, room 7 loaded,
// walked, stored once and cleared; the "/sbatchgetss" requests carry the user, exam and subject.
TEST_F(BatchRooms, AsksUntilARoomComesThenWalksStoresAndClearsIt) {
    PrepareRoom7();
    server->ScriptSequence("/sbatchgetss", {peers::MakeRoomReply(0), peers::MakeRoomReply(0),
                                            peers::MakeRoomReply(7), peers::MakeRoomReply(0)});
    owner.onClear = [&] { PressStop(); };
    Run();
    EXPECT_EQ(dlg.roomTexts, (Texts{"正在批量识别", "检查是否有要识别的试室", "没有要识别的试室,暂停2秒",
                                    "没有要识别的试室,暂停1秒", "检查是否有要识别的试室",
                                    "没有要识别的试室,暂停2秒", "没有要识别的试室,暂停1秒",
                                    "检查是否有要识别的试室", "正在识别试室:7", "批量识别停止!"}));
    EXPECT_EQ(owner.calls, (Texts{"LoadRoomForWalk 7", "ProcessPage " + Img(1001, 1001),
                                  "ProcessPage " + Img(1002, 1002), "StashRoomForWalk", "ClearRoom"}));
    EXPECT_EQ(dlg.statusTexts.back(), "处理完成!");
    owner.roomNo = "7";
    EXPECT_EQ(Names(owner.Backup()), (Texts{Img(1001, 1001), Img(1002, 1002)}));
    const auto requests = server->Requests("/sbatchgetss");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].fields()->Texts(), (Texts{"scan01", "2026", "03"}));
}

// A stop during a pause skips what is left of it: the loop ends within a second.
TEST_F(BatchRooms, StopDuringAPauseEndsWithinASecond) {
    server->Script("/sbatchgetss", peers::MakeRoomReply(0));
    std::int64_t stoppedAt = 0, endedAt = 0;
    dlg.onText = [&](int id, const std::string& text) {
        if (id == COmrProgressDlg::IDC_ROOM && text == "没有要识别的试室,暂停2秒" && stoppedAt == 0) {
            stoppedAt = GetSteadyMillis();
            PressStop();
        }
        if (text == "批量识别停止!")
            endedAt = GetSteadyMillis();
    };
    Run();
    ASSERT_GT(endedAt, 0);
    EXPECT_LT(endedAt - stoppedAt, 1000);
    EXPECT_EQ(dlg.roomTexts.back(), "批量识别停止!");
    EXPECT_TRUE(owner.calls.empty());
}

// A failed request counts as no room, but the room line says why.
TEST_F(BatchRooms, FailedRequestShowsItsErrorAndAsksAgain) {
    server->Script("/sbatchgetss", peers::MakeFailure(-5, "数据库连接失败"));
    dlg.onText = [&](int, const std::string& text) {
        if (text == "获取试室失败:数据库连接失败,暂停1秒")
            PressStop();
    };
    Run();
    EXPECT_EQ(dlg.roomTexts,
              (Texts{"正在批量识别", "检查是否有要识别的试室", "获取试室失败:数据库连接失败,暂停2秒",
                     "获取试室失败:数据库连接失败,暂停1秒", "批量识别停止!"}));
}

// A store result of -3 ends the loop with the room still on the owner and the reason in the
// status line. With BATCH_OMR_HF 1 the room's backup is restored before its walk.
TEST_F(BatchRooms, StoreFailureStopsWithTheRoomLoadedAndRestoreComesFirst) {
    CParam::BATCH_OMR_HF = 1;
    owner.roomNo = "7";
    WalkTestOwner::WriteImage(owner.Scan() / Img(1001, 1001));
    WalkTestOwner::WriteImage(owner.Backup() / Img(1003, 1003)); // recognised in an earlier run
    owner.roomNo.clear();
    server->Script("/sbatchgetss", peers::MakeRoomReply(7));
    owner.stashResult = -3;
    owner.stashError = "试室已被锁定";
    Run();
    EXPECT_EQ(owner.calls,
              (Texts{"LoadRoomForWalk 7", "RestoreFromBackup 0", "ProcessPage " + Img(1001, 1001),
                     "ProcessPage " + Img(1003, 1003), "StashRoomForWalk"}))
        << "no ClearRoom, no further room";
    EXPECT_EQ(owner.roomNo, "7");
    EXPECT_EQ(dlg.statusTexts.back(), "暂存试室7失败，返回值:-3 试室已被锁定");
    EXPECT_EQ(dlg.roomTexts.back(), "批量识别停止!");
    EXPECT_EQ(server->Requests("/sbatchgetss").size(), 1u);
}

// A room whose examinees cannot be had is neither walked nor stored: its images stay in "scan",
// the status line says why and the run goes on with the next room. Handed out again, it is not
// loaded again; at the end it is unlocked, or said to stay locked without the unlock right.
TEST_F(BatchRooms, RoomThatCannotBeLoadedIsLeftForTheNextAndReleasedAtTheEnd) {
    PrepareRoom7();
    owner.roomNo = "8";
    WalkTestOwner::WriteImage(owner.Scan() / Img(1001, 1001));
    owner.roomNo.clear();
    server->ScriptSequence("/sbatchgetss",
                           {peers::MakeRoomReply(7), peers::MakeRoomReply(7), peers::MakeRoomReply(8)});
    server->Script("/sbatchunlockss", peers::MakeRoomReply(0));
    owner.loadResult = -12;
    owner.failingRoom = 7;
    owner.loadError = "试室7的考生资料获取失败";
    dlg.m_user.rights = "0000001";
    owner.onClear = [&] { PressStop(); };
    Run();
    EXPECT_EQ(owner.calls, (Texts{"LoadRoomForWalk 7", "LoadRoomForWalk 8", "ProcessPage " + Img(1001, 1001),
                                  "StashRoomForWalk", "ClearRoom"}));
    EXPECT_NE(std::ranges::find(dlg.statusTexts, "试室7的考生资料获取失败"), dlg.statusTexts.end());
    EXPECT_EQ(dlg.statusTexts.back(), "试室7的考生资料获取失败,未识别,图片仍在scan;已解锁");
    EXPECT_EQ(dlg.roomTexts.back(), "批量识别停止!");
    owner.roomNo = "7";
    EXPECT_EQ(Names(owner.Scan()), (Texts{Img(1001, 1001), Img(1002, 1002)}));
    const auto unlocks = server->Requests("/sbatchunlockss");
    ASSERT_EQ(unlocks.size(), 1u);
    EXPECT_EQ(unlocks[0].fields()->Texts(), (Texts{"2026", "03", "7"}));
}

// Without the unlock right the room stays locked, and the status line says where to unlock it.
TEST_F(BatchRooms, RoomThatCannotBeLoadedStaysLockedWithoutTheRight) {
    server->Script("/sbatchgetss", peers::MakeRoomReply(7));
    owner.loadResult = -12;
    owner.loadError = "试室7的考生资料获取失败";
    dlg.m_user.rights = "1111110111";
    dlg.onText = [&](int, const std::string& text) {
        if (text == "没有要识别的试室,暂停1秒")
            PressStop();
    };
    Run();
    EXPECT_EQ(owner.calls, Texts{"LoadRoomForWalk 7"});
    EXPECT_TRUE(server->Requests("/sbatchunlockss").empty());
    EXPECT_EQ(dlg.statusTexts.back(),
              "试室7的考生资料获取失败,未识别,图片仍在scan;没有解锁权限,请在试室选择中解锁");
}

// A stop in the middle of a room: the rest of its rows stay in "scan", the room is still
// stored and cleared, then the loop ends.
TEST_F(BatchRooms, StopInsideARoomStoresAndClearsIt) {
    PrepareRoom7();
    server->Script("/sbatchgetss", peers::MakeRoomReply(7));
    owner.onProcess = [&](const std::string&) { PressStop(); };
    Run();
    EXPECT_EQ(owner.calls, (Texts{"LoadRoomForWalk 7", "ProcessPage " + Img(1001, 1001), "StashRoomForWalk",
                                  "ClearRoom"}));
    EXPECT_EQ(dlg.statusTexts.back(), "处理在第2行被终止!");
    EXPECT_EQ(dlg.roomTexts.back(), "批量识别停止!");
    owner.roomNo = "7";
    EXPECT_EQ(Names(owner.Scan()), Texts{Img(1002, 1002)});
}

} // namespace
