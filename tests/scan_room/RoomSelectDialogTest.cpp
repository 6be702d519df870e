/*
 * Tests how a scan room is chosen: first the plain functions that turn state codes into texts and
 * decide whether an account may take a room, then the two dialogs that list rooms and stashed
 * rooms. The dialog tests share one path: SetUp gives the server double its answers to the two
 * list statements, Run opens the dialog for the user and lets act drive it inside DoModal, and the
 * members of the closed dialog are checked afterwards. A message box is expected before the step
 * that raises it, and the double's recorded requests show which steps reached the server.
 */
#include "scan_room/CSelectSSDLG.h"
#include "scan_room/CSelectTmpSSDLG.h"
#include "scan_room/RoomChoiceRules.h"

#include "ScanRoomDialogFixture.h"
#include "common/CParam.h"
#include "platform/ui/UiIds.h"
#include "platform/ui/UiTestInput.h"
#include "tests/peers/server/KnownStatements.h"
#include "tests/peers/server/ServletScripts.h"
#include "tests/support/ListTexts.h"

#include <QTest>

#include <algorithm>

namespace {

using Texts = std::vector<std::string>;
using ui::UiTestInput;

// Codes outside the known ones must still give a text: scan state 2 reads as not scanned, batch
// states -1 and 5 read like 0, and stash state 2 reads as unknown.
TEST(RoomChoiceRules, StateTexts) {
    EXPECT_EQ(RoomScanStateText(1), "扫描完成");
    EXPECT_EQ(RoomScanStateText(0), "未扫描");
    EXPECT_EQ(RoomScanStateText(2), "未扫描");
    // The index is the status code, so the order of these texts matters; 0 and 5 share the same
    // one.
    const Texts batch{"未批扫", "批扫完成", "正在批识别", "批识别完成,暂存", "批识别完成,保存", "未批扫"};
    for (int status = 0; status <= 5; ++status)
        EXPECT_EQ(RoomBatchStateText(status), batch[status]);
    EXPECT_EQ(RoomBatchStateText(-1), "未批扫");
    EXPECT_EQ(RoomLockText(1), "已被锁定");
    EXPECT_EQ(RoomLockText(0), "未锁定");
    EXPECT_EQ(RoomStashStateText(0), "未处理");
    EXPECT_EQ(RoomStashStateText(1), "已处理");
    EXPECT_EQ(RoomStashStateText(9), "处理中");
    EXPECT_EQ(RoomStashStateText(2), "未知");
}

// Account kind × scanned × locked × big rooms, with the texts shown in order.
TEST(RoomChoiceRules, RoomDialogAcceptance) {
    const std::string scannedNo = "试室已扫描,你无权扫描该试室\n请用重扫的帐号登录扫描";
    const std::string rescan = "试室已扫描,现在是重扫试室";
    const std::string notScanned = "该试室还没扫描,你必须用扫描试室的帐号登录!";
    const std::string locked = "该试室已被锁定,不能识别!";
    struct Case {
        int lb;
        bool scanned, isLocked, bigRoom, accepted;
        Texts messages;
    };
    // The lock refuses whatever the account kind. Kinds 1 and 3 are refused a scanned room, unless
    // big rooms are on, as the third row shows for kind 1. Kinds 2 and 4 need a scanned room, and
    // big rooms do not lift that; kind 9 takes either. Big rooms also silence the rescan notice:
    // kind 2 on a scanned and locked room gets two texts without them, but only the lock text with
    // them.
    const Case cases[] = {
        {1, false, false, false, true, {}},
        {1, true, false, false, false, {scannedNo}},
        {1, true, false, true, true, {}},
        {1, false, true, false, false, {locked}},
        {1, true, true, true, false, {locked}},
        {3, true, false, false, false, {scannedNo}},
        {5, false, false, false, true, {}},
        {2, true, false, false, true, {rescan}},
        {4, true, false, false, true, {rescan}},
        {9, true, false, false, true, {rescan}},
        {9, false, false, false, true, {}},
        {2, false, false, false, false, {notScanned}},
        {4, false, false, true, false, {notScanned}},
        {2, true, true, false, false, {rescan, locked}},
        {2, true, true, true, false, {locked}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "lb " << c.lb << " scanned " << c.scanned << " locked "
                                          << c.isLocked << " big " << c.bigRoom);
        const RoomChoice got = CheckRoomChoice(c.lb, c.scanned, c.isLocked, c.bigRoom);
        EXPECT_EQ(got.accepted, c.accepted);
        EXPECT_EQ(got.messages, c.messages);
    }
}

// Unlike the rule for listed rooms, this one takes neither lock nor big rooms, and kind 2 may take
// a stashed room that is not scanned yet.
TEST(RoomChoiceRules, StashedRoomAcceptance) {
    struct Case {
        int lb;
        bool scanned, accepted;
        Texts messages;
    };
    const Case cases[] = {
        {1, false, true, {}},
        {2, false, true, {}},
        {1, true, false, {"暂存的试室已扫描,你无权扫描该试室\n请用重扫的帐号登录扫描"}},
        {3, true, false, {"暂存的试室已扫描,你无权扫描该试室\n请用重扫的帐号登录扫描"}},
        {2, true, true, {"暂存的试室已扫描,现在是重扫试室"}},
        {4, true, true, {"暂存的试室已扫描,现在是重扫试室"}},
        {9, true, true, {"暂存的试室已扫描,现在是重扫试室"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "lb " << c.lb << " scanned " << c.scanned);
        const RoomChoice got = CheckStashedRoomChoice(c.lb, c.scanned);
        EXPECT_EQ(got.accepted, c.accepted);
        EXPECT_EQ(got.messages, c.messages);
    }
}

class RoomDialogs : public ScanRoomDialogTest {
protected:
    // The four rooms cover the states the tests need: 12 is unscanned and free, 13 scanned and
    // free, 14 unscanned and locked, 15 scanned and locked. Of the stashed rooms, 21 is unscanned
    // and 22 scanned. Tests address them by row, so a change of order here changes what their
    // clicks hit.
    void SetUp() override {
        ScanRoomDialogTest::SetUp();
        // kch, ssh, xxh, xxmc, sjnum0, isscaned, ssmc, sswz, scantime, status, lockflag
        server->AnswerQuery(
            peers::known::UserRooms(false),
            {{"1", "12", "5", "第一中学", "30", "0", "第12试室", "教学楼101", "", "", ""},
             {"1", "13", "5", "第一中学", "29", "1", "第13试室", "教学楼102", "2026-06-07", "1", "0"},
             {"1", "14", "6", "第二中学", "31", "0", "第14试室", "教学楼201", "", "2", "1"},
             {"1", "15", "6", "第二中学", "28", "1", "第15试室", "教学楼202", "", "3", "1"}});
        // kch, ssh, xxh, xxmc, sjnum0, isscaned, savetime, ssmc, sswz, status
        server->AnswerQuery(
            TempRoomsStatement(),
            {{"1", "21", "5", "第一中学", "30", "0", "2026-06-07 10:01:02", "第21试室", "", "1"},
             {"1", "22", "6", "第二中学", "27", "1", "2026-06-07 11:00:00", "第22试室", "", "9"}});
    }
    // Finds the stash list's statement by its FROM clause, so that the answer is tied to the very
    // text the double knows. The result is dereferenced at once: a statement with this clause has
    // to be among the fixed ones.
    static std::string TempRoomsStatement() {
        const auto& all = peers::FixedStatements();
        return *std::find_if(all.begin(), all.end(), [](const std::string& s) {
            return s.find("from ttmpscanss t,tsssm s") != s.npos;
        });
    }
    // Runs dialog 164 for the user; act drives it; returns the closed dialog's members.
    template <class Dialog> void Run(Dialog& dialog, const std::function<void(Dialog&)>& act) {
        // The user has to be set before DoModal, as the list query made on opening carries the
        // user id.
        dialog.m_user = user;
        driver.ExpectDialog(Dialog::IDD, [&](ui::UiDialog& d) { act(static_cast<Dialog&>(d)); });
        dialog.DoModal();
    }
    // Types a room number and confirms it with Enter in the edit box, which takes the same
    // decision as OK.
    static void Choose(ui::UiDialog& d, const std::string& room) {
        d.SetDlgItemText(1049, room);
        QTest::keyClick(d.GetDlgItem(1049).Widget(), Qt::Key_Return);
    }
};

TEST_F(RoomDialogs, ListsTheRoomsAndTakesATypedRoom) {
    CSelectSSDLG dialog;
    Run<CSelectSSDLG>(dialog, [&](CSelectSSDLG& d) {
        EXPECT_EQ(d.Caption(), "选择试室");
        ASSERT_EQ(d.m_list.GetItemCount(), 4);
        EXPECT_EQ(Row(d.m_list, 0),
                  (Texts{"第一中学", "12", "30", "未扫描", "未批扫", "未锁定", "第12试室", "教学楼101"}));
        EXPECT_EQ(Row(d.m_list, 1),
                  (Texts{"第一中学", "13", "29", "扫描完成", "批扫完成", "未锁定", "第13试室", "教学楼102"}));
        // Room 15 has status 3 and lock flag 1.
        EXPECT_EQ(Row(d.m_list, 3)[4], "批识别完成,暂存");
        EXPECT_EQ(Row(d.m_list, 3)[5], "已被锁定");
        Shoot(d, "164");
        Choose(d, "12");
    });
    EXPECT_EQ(dialog.m_nResult, 1);
    EXPECT_EQ(dialog.m_nRoom, 12);
    EXPECT_EQ(dialog.m_nExaminees, 30);
    EXPECT_EQ(dialog.m_strSchool, "第一中学");
    // Room 12 came with empty status and lock fields; both count as 0.
    EXPECT_EQ(dialog.m_nBatchScanned, 0);
    EXPECT_EQ(dialog.m_nLocked, 0);
    const auto statements = server->Statements();
    // The list is read once; taking a room sends no second query. Its values are user id, exam and
    // subject.
    ASSERT_EQ(statements.size(), 1u);
    EXPECT_EQ(statements[0].values, (Texts{"scan01", "2026", "03"}));
}

// Refusals keep the dialog open with the number as typed; a click takes a row's number.
TEST_F(RoomDialogs, RefusesAndThenTakesAClickedRoom) {
    CSelectSSDLG dialog;
    Run<CSelectSSDLG>(dialog, [&](CSelectSSDLG& d) {
        driver.ExpectMessageBox(ui::IDOK, "试室不存在,请输入正确的试室号");
        Choose(d, "99");
        // Button 1051 only looks for the typed number in the list, and has its own text when it is
        // not found.
        driver.ExpectMessageBox(ui::IDOK, "试室号不存在");
        d.PressButton(1051);
        driver.ExpectMessageBox(ui::IDOK, "试室已扫描,你无权扫描该试室\n请用重扫的帐号登录扫描");
        Choose(d, "13");
        EXPECT_EQ(d.GetDlgItemText(1049), "13");
        EXPECT_TRUE(d.IsModalRunning());
        // Any column will do: the click is on column 3, yet the edit box gets the room number of
        // row 2.
        UiTestInput::ClickRow(d.GetDlgItem(1239), 2, 3);
        EXPECT_EQ(d.GetDlgItemText(1049), "14");
        driver.ExpectMessageBox(ui::IDOK, "该试室已被锁定,不能识别!");
        d.PressButton(ui::IDOK);
        d.SetDlgItemText(1049, "13");
        // Finding room 13 selects its row without judging the room, so the refusal seen above does
        // not come up again.
        d.PressButton(1051);
        EXPECT_EQ(d.m_list.GetFirstSelectedRow(), 1);
        d.PressButton(ui::IDCANCEL);
    });
    // Cancel leaves -1, even after several refused attempts.
    EXPECT_EQ(dialog.m_nResult, -1);
    EXPECT_TRUE(server->Requests("/sbatchunlockss").empty());
}

// A rescan account is told it rescans; with big rooms a normal account takes a scanned room
// without a word; a double click runs OK.
TEST_F(RoomDialogs, ScannedRoomForRescanAndBigRooms) {
    user.lb = 2;
    CSelectSSDLG rescan;
    Run<CSelectSSDLG>(rescan, [&](CSelectSSDLG& d) {
        driver.ExpectMessageBox(ui::IDOK, "试室已扫描,现在是重扫试室");
        // Row 1 is room 13, scanned and not locked, so the notice is followed by acceptance.
        UiTestInput::ClickRow(d.GetDlgItem(1239), 1, 0, UiTestInput::DoubleClick);
    });
    EXPECT_EQ(rescan.m_nResult, 1);
    EXPECT_EQ(rescan.m_nRoom, 13);
    EXPECT_EQ(rescan.m_nBatchScanned, 1);

    user.lb = 1;
    CParam::UseBigRoom = 1;
    CSelectSSDLG big;
    // The same room 13 was refused to a normal account in the test before; here no message box is
    // expected.
    Run<CSelectSSDLG>(big, [&](CSelectSSDLG& d) { Choose(d, "13"); });
    EXPECT_EQ(big.m_nResult, 1);
    EXPECT_EQ(big.m_nExaminees, 29);
}

TEST_F(RoomDialogs, UnlocksOnlyALockedRowWithTheRight) {
    // The replies are used in order: the first unlock is refused, the second succeeds.
    server->ScriptSequence("/sbatchunlockss",
                           {peers::MakeFailure(-3, "试室正在识别"), peers::MakeRoomReply(0)});
    // Within the first seven characters this string differs from the one used below only in the
    // seventh, 0 against 1, and that decides between refusal and unlocking.
    user.rights = "111111011";
    CSelectSSDLG without;
    Run<CSelectSSDLG>(without, [&](CSelectSSDLG& d) {
        UiTestInput::ClickRow(d.GetDlgItem(1239), 2);
        driver.ExpectMessageBox(ui::IDOK, "你没有权限解锁试室");
        d.PressButton(1280);
        d.PressButton(ui::IDCANCEL);
    });
    EXPECT_TRUE(server->Requests("/sbatchunlockss").empty());

    user.rights = "1111111";
    CSelectSSDLG with;
    Run<CSelectSSDLG>(with, [&](CSelectSSDLG& d) {
        d.PressButton(1280); // no row selected: nothing
        UiTestInput::ClickRow(d.GetDlgItem(1239), 0);
        driver.ExpectMessageBox(ui::IDOK, "该试室未被锁定,不用解锁");
        d.PressButton(1280);
        UiTestInput::ClickRow(d.GetDlgItem(1239), 2);
        driver.ExpectMessageBox(ui::IDOK, "试室正在识别");
        d.PressButton(1280);
        // The cell follows the server's reply, not the key press: it stays locked after the
        // failure and changes only after the success.
        EXPECT_EQ(d.m_list.GetItemText(2, 5), "已被锁定");
        driver.ExpectMessageBox(ui::IDOK, "解锁成功");
        d.PressButton(1280);
        EXPECT_EQ(d.m_list.GetItemText(2, 5), "未锁定");
        // Room 14 was listed as locked; that it can be taken now shows that the choice goes by the
        // state after the unlock.
        Choose(d, "14");
    });
    EXPECT_EQ(with.m_nResult, 1);
    EXPECT_EQ(with.m_nLocked, 0);
    const auto sent = server->Requests("/sbatchunlockss");
    // Only the two tries on the locked row were sent; pressing the button with no row or on a free
    // row stays local.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].fields()->Texts(), (Texts{"2026", "03", "14"}));
}

TEST_F(RoomDialogs, FailedListLeavesOnlyCancel) {
    server->FailQueries(-12, "数据库连接失败");
    // Expected ahead of the dialog itself, because the list is read while the dialog opens.
    driver.ExpectMessageBox(ui::IDOK, "数据库连接失败");
    CSelectSSDLG dialog;
    Run<CSelectSSDLG>(dialog, [&](CSelectSSDLG& d) {
        EXPECT_EQ(d.m_list.GetItemCount(), 0);
        // With no rows any number is unknown, so OK cannot accept and Escape is the way out.
        driver.ExpectMessageBox(ui::IDOK, "试室不存在,请输入正确的试室号");
        d.PressButton(ui::IDOK);
        QTest::keyClick(d.Widget(), Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.m_nResult, -1);
}

TEST_F(RoomDialogs, StashedRooms) {
    CSelectTmpSSDLG dialog;
    Run<CSelectTmpSSDLG>(dialog, [&](CSelectTmpSSDLG& d) {
        EXPECT_EQ(d.Caption(), "选择暂存试室");
        ASSERT_EQ(d.m_list.GetItemCount(), 2);
        EXPECT_EQ(Row(d.m_list, 0),
                  (Texts{"第一中学", "21", "30", "未扫描", "已处理", "2026-06-07 10:01:02"}));
        EXPECT_EQ(Row(d.m_list, 1)[4], "处理中");
        Shoot(d, "165");
        // Room 22 is scanned, and the account here is one that may not rescan.
        driver.ExpectMessageBox(ui::IDOK, "暂存的试室已扫描,你无权扫描该试室\n请用重扫的帐号登录扫描");
        Choose(d, "22");
        // Row 0 is room 21, not scanned yet, so the double click accepts it without a message.
        UiTestInput::ClickRow(d.GetDlgItem(1239), 0, 0, UiTestInput::DoubleClick);
    });
    EXPECT_EQ(dialog.m_nResult, 1);
    EXPECT_EQ(dialog.m_nRoom, 21);
}

TEST_F(RoomDialogs, ResetsAStashState) {
    // The first reset fails and the second succeeds, so one dialog shows both outcomes.
    server->ScriptSequence("/sresettmpscanss", {peers::MakeFailure(-1, "重置失败"), peers::MakeRoomReply(0)});
    CSelectTmpSSDLG dialog;
    Run<CSelectTmpSSDLG>(dialog, [&](CSelectTmpSSDLG& d) {
        driver.ExpectMessageBox(ui::IDOK, "请选择要重置暂存状态的试室");
        // Nothing is selected yet, so this press only asks for a room and sends no request.
        d.PressButton(1334);
        UiTestInput::ClickRow(d.GetDlgItem(1239), 1);
        EXPECT_EQ(d.GetDlgItemText(1049), "22");
        driver.ExpectMessageBox(ui::IDOK, "重置失败");
        d.PressButton(1334);
        // Status 9 stays on show after the failed reset; only the successful one below turns it
        // into the text of state 0.
        EXPECT_EQ(d.m_list.GetItemText(1, 4), "处理中");
        driver.ExpectMessageBox(ui::IDOK, "重置暂存状态成功");
        d.PressButton(1334);
        EXPECT_EQ(d.m_list.GetItemText(1, 4), "未处理");
        d.PressButton(ui::IDCANCEL);
    });
    // A reset is no choice of a room: cancelling afterwards still gives -1.
    EXPECT_EQ(dialog.m_nResult, -1);
    const auto sent = server->Requests("/sresettmpscanss");
    // Two requests for three presses; each names exam, subject and room.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].fields()->Texts(), (Texts{"2026", "03", "22"}));
}

} // namespace
