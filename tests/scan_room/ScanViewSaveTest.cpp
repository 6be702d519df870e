#include "ScanViewSaveFixture.h"

#include "scan_room/RoomSaveRules.h"

#include "common/CUtils.h"
#include "data/CHttpUtils.h"
#include "platform/ui/UiWaitCursor.h"

#include <QTest>

#include <atomic>

namespace {

using Texts = std::vector<std::string>;

TEST(RoomSaveRules, RowsAsTheSavesSendThem) {
    const Texts absent = {"3", "Z003", "王五", "已完成", "00", "B",       "1",
                          "",  " ",    "缺考", "12",     "",   "20260003"};
    const KS withRule = RoomSaveRules::SaveRow(absent, true);
    EXPECT_EQ(withRule.ksh, "20260003");
    EXPECT_EQ(withRule.zwh, 3);
    EXPECT_EQ(withRule.bh, 12);
    EXPECT_EQ(withRule.kgstr1248, "") << "an absent row's single blank is sent empty by F4";
    EXPECT_EQ(RoomSaveRules::SaveRow(absent, false).kgstr1248, " ");
    EXPECT_EQ(RoomSaveRules::SaveRow(absent, true, true).ksh, "Z003");
    const KS stash = RoomSaveRules::StashRow(absent, true, "{1}r{1}");
    EXPECT_EQ((Texts{stash.ksh, stash.xm, stash.scanstatus, stash.scanschedule, stash.kgstr1248, stash.msg,
                     stash.ksh2, stash.omrstr}),
              (Texts{"Z003", "王五", "已完成", "00", " ", "缺考", "20260003", "{1}r{1}"}));

    // Kind 9 sends only what was scanned.
    struct Kind9 {
        std::string progress, codes;
        bool sent;
    };
    for (const Kind9& c : {Kind9{"10", "", true}, Kind9{"01", "", false}, Kind9{"00", " ", false},
                           Kind9{"00", "  ", false}, Kind9{"00", "A", true}}) {
        Texts row = absent;
        row[4] = c.progress;
        row[8] = c.codes;
        EXPECT_EQ(RoomSaveRules::SentUnderKind9(row), c.sent) << c.progress << "|" << c.codes << "|";
    }
}

TEST(RoomSaveRules, CompletenessAndTheRollCallRefusals) {
    auto row = [](const std::string& state, const std::string& absent, const std::string& codes) {
        return Texts{"1", "Z", "n", state, "11", "A", absent, "", codes, "", "12", "", "K"};
    };
    using RoomSaveRules::IsRoomComplete;
    EXPECT_FALSE(IsRoomComplete({}, false)) << "an empty room";
    EXPECT_FALSE(IsRoomComplete({row("未扫描", "1", "")}, false)) << "all absent";
    EXPECT_TRUE(IsRoomComplete({row("已完成", "0", ""), row("未扫描", "1", "")}, false));
    EXPECT_FALSE(IsRoomComplete({row("已完成", "0", " "), row("未扫描", "1", "")}, true)) << "unanswered";
    EXPECT_FALSE(IsRoomComplete({row("正在扫描", "0", "A")}, false));

    for (int lb : {1, 3, 5, 9})
        EXPECT_EQ(RoomSaveRules::RoomStateRefusal(1, lb),
                  "试室已扫描,你无权扫描该试室\n请用重扫的帐号登录扫描")
            << lb;
    for (int lb : {2, 4})
        EXPECT_EQ(RoomSaveRules::RoomStateRefusal(0, lb), "该试室还没扫描,你必须用扫描试室的帐号登录!") << lb;
    EXPECT_EQ(RoomSaveRules::RoomStateRefusal(1, 2), "");
    EXPECT_EQ(RoomSaveRules::RoomStateRefusal(0, 3), "");

    EXPECT_EQ(RoomSaveRules::CardSubjectRefusal("01.语文", ""), "科目各别失败");
    EXPECT_EQ(RoomSaveRules::CardSubjectRefusal("ab.语文", "AB"), "");
    EXPECT_EQ(RoomSaveRules::CardSubjectRefusal("01.语文", "02"),
              "科目识别错误,操作员负责的科目是:01.语文\n识别出来的科目是:02");
    EXPECT_EQ(RoomSaveRules::SubjectKeyOf("01"), "");
}

// A run of five: F4 with the third examinee unscanned, made absent on Yes; one "/scansave" with
// the rows in list order, the present count, the absent entry and the recognition strings; then
// the screen is empty and without a room.
TEST_F(ScanViewSaveTest, F4MakesTheUnscannedAbsentAndSavesTheRoom) {
    CScanView* view = OpenRoom();
    ASSERT_NE(view, nullptr);
    AddRows(*view, {Done(1), Done(2), Row(3, "未扫描", "00", "0", ""), Done(4), Done(5)});
    view->SetRecognitionString("20260001", "{1}r1{1}");
    view->SetRecognitionString("20260002", "{1}r2{1}");
    driver.ExpectMessageBox(ui::IDYES, "确实要保存数据吗?");
    driver.ExpectMessageBox(ui::IDYES, "第3行的考生Z003的试卷还没扫!\n要把该考生当成缺考吗?");
    driver.ExpectMessageBox(ui::IDOK, "保存扫描数据成功!");
    QTest::keyClick(view->Widget(), Qt::Key_F4);

    ASSERT_EQ(Servlets(), Texts{"/scansave"});
    const auto save = peers::ParseSaveRequest(server->Requests("/scansave")[0]);
    EXPECT_EQ(save.head,
              (Texts{CParam::ctrlstr.get(), "scan01", "scan01", "2026", "01", "12", "4", "5", "0"}));
    Texts numbers;
    for (const auto& row : save.rows)
        numbers.push_back(row[0]);
    EXPECT_EQ(numbers, (Texts{"20260001", "20260002", "20260003", "20260004", "20260005"}));
    EXPECT_EQ(save.rows[2],
              (Texts{"20260003", "3", "", "1", "A", "考生20260003没有试卷,作缺考处理,扫描员: scan01"}));
    ASSERT_EQ(save.logs.size(), 1u);
    EXPECT_EQ(save.logs[0][0], "20260003");
    EXPECT_EQ(save.logs[0][1], "0");
    EXPECT_EQ(save.logs[0][2], "缺考");
    EXPECT_EQ(save.results, (std::vector<std::pair<std::string, std::string>>{{"20260001", "{1}r1{1}"},
                                                                              {"20260002", "{1}r2{1}"}}));
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
    EXPECT_EQ(view->GetRoomNoText(), "");
    EXPECT_EQ(view->GetDlgItemText(1049), "");
    EXPECT_TRUE(view->ScanLogs().empty());
    EXPECT_TRUE(view->RecognitionStrings().empty());
    EXPECT_TRUE(view->GetDlgItem(1024).IsWindowEnabled());
}

// The road and the update flag of F4 by scan kind, with and without big rooms; a big room stays
// loaded after its save.
struct RoadCase {
    int lb;
    int bigRoom;
    std::string servlet;
    std::string updateFlag; // "/scansave" only
};

void PrintTo(const RoadCase& c, std::ostream* os) {
    *os << "kind " << c.lb << (c.bigRoom ? " big room" : "");
}

class ScanViewSaveRoad : public ScanViewSaveTest, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(ScanViewSaveRoad, F4TakesTheRoadOfTheScanKind) {
    const RoadCase& c = GetParam();
    user.lb = c.lb;
    CParam::UseBigRoom = c.bigRoom;
    CScanView* view = OpenRoom();
    ASSERT_NE(view, nullptr);
    AddRows(*view, {Done(1), Row(2, "已完成", "11", "1", " ")});
    driver.ExpectMessageBox(ui::IDYES, "确实要保存数据吗?");
    driver.ExpectMessageBox(ui::IDOK, "保存扫描数据成功!");
    view->PressButton(1024);
    ASSERT_EQ(Servlets(), Texts{c.servlet});
    const auto save = peers::ParseSaveRequest(server->Requests(c.servlet)[0]);
    if (c.servlet == "/scansave") {
        EXPECT_EQ(save.head[8], c.updateFlag);
        EXPECT_EQ(save.head[6], "1") << "present count";
        EXPECT_EQ(save.rows[1][2], "") << "absent row's blank codes";
    } else {
        EXPECT_EQ(save.rows[1], (Texts{"12", "20260002", "2", "", "A", "", "1"}));
    }
    EXPECT_EQ(view->GetRoomNoText(), c.bigRoom ? "12" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ScanViewSaveRoad,
    ::testing::Values(RoadCase{1, 0, "/scansave", "0"}, RoadCase{2, 0, "/scansave", "1"},
                      RoadCase{3, 0, "/scansave", "0"}, RoadCase{4, 0, "/scansave", "1"},
                      RoadCase{5, 0, "/rescansave", ""}, RoadCase{9, 0, "/rescansave", ""},
                      RoadCase{1, 1, "/rescansave", ""}, RoadCase{2, 1, "/rescansave", ""},
                      RoadCase{3, 1, "/rescansave", ""}, RoadCase{4, 1, "/rescansave", ""},
                      RoadCase{5, 1, "/rescansave", ""}, RoadCase{9, 1, "/rescansave", ""}));

// A refused save keeps the rows, the entries and the room, and the button is usable again.
TEST_F(ScanViewSaveTest, RefusedSaveKeepsEverything) {
    server->Script("/scansave", peers::MakeFailure(-5, "试室已被锁定"));
    CScanView* view = OpenRoom();
    ASSERT_NE(view, nullptr);
    AddRows(*view, {Done(1), Row(2, "未扫描", "00", "0", "")});
    driver.ExpectMessageBox(ui::IDYES, "确实要保存数据吗?");
    driver.ExpectMessageBox(ui::IDYES, "第2行的考生Z002的试卷还没扫!");
    driver.ExpectMessageBox(ui::IDOK, "返回代码: -5 \n信息: 试室已被锁定");
    view->PressButton(1024);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 2);
    EXPECT_EQ(view->ScanLogs().size(), 1u);
    EXPECT_EQ(view->GetRoomNoText(), "12");
    EXPECT_TRUE(view->GetDlgItem(1024).IsWindowEnabled());
}

// Scan kind 9 asks nothing and sends only the scanned rows; with none left the save ends there.
TEST_F(ScanViewSaveTest, Kind9SendsOnlyScannedRowsWithoutQuestions) {
    user.lb = 9;
    CScanView* view = OpenRoom();
    ASSERT_NE(view, nullptr);
    AddRows(*view, {Row(1, "未扫描", "00", "0", "  ")});
    driver.ExpectMessageBox(ui::IDYES, "确实要保存数据吗?");
    driver.ExpectMessageBox(ui::IDOK, "没有数据需要保存");
    view->PressButton(1024);
    EXPECT_TRUE(Servlets().empty());
    EXPECT_TRUE(view->GetDlgItem(1024).IsWindowEnabled());

    AddRows(*view, {Row(2, "正在扫描", "10", "0", "")});
    driver.ExpectMessageBox(ui::IDYES, "确实要保存数据吗?");
    driver.ExpectMessageBox(ui::IDOK, "保存扫描数据成功!");
    view->PressButton(1024);
    ASSERT_EQ(Servlets(), Texts{"/rescansave"});
    EXPECT_EQ(peers::ParseSaveRequest(server->Requests("/rescansave")[0]).rows.size(), 1u);
}

// A page answered No: the row's message is emptied, the absent entry made before is dropped
// and nothing is sent; earlier row changes stay.
TEST_F(ScanViewSaveTest, MissingPageAnsweredNoSendsNothing) {
    user.km.dtkface = 4;
    ASSERT_TRUE(cv::imwrite(home.file("A4_150.jpg"), cv::Mat(300, 200, CV_8UC1, cv::Scalar(255))));
    CScanView* view = OpenRoom();
    ASSERT_NE(view, nullptr);
    Texts partial = Row(2, "正在扫描", "0101");
    partial[9] = "旧信息";
    AddRows(*view, {Row(1, "未扫描", "0000", "0", ""), partial});
    driver.ExpectMessageBox(ui::IDYES, "确实要保存数据吗?");
    driver.ExpectMessageBox(ui::IDYES, "第1行的考生Z001的试卷还没扫!");
    driver.ExpectMessageBox(ui::IDNO, "第2行的考生Z002第1页的试卷还没扫完!\n该考生确实没有该页试卷吗?");
    view->PressButton(1024);
    EXPECT_TRUE(Servlets().empty());
    EXPECT_TRUE(view->ScanLogs().empty());
    const auto rows = ListRows(*view);
    EXPECT_EQ(rows[0][6], "1");
    EXPECT_EQ(rows[0][3], "已完成");
    EXPECT_EQ(rows[1][9], "");
    EXPECT_EQ(rows[1][4], "0101");
}

// Without the installed blank page a missing page cannot be stored: the check stops before it
// asks anything of the rows, and no row, entry or request follows.
TEST_F(ScanViewSaveTest, MissingBlankPageStopsTheCheckBeforeAnyRowChanges) {
    user.km.dtkface = 2;
    CScanView* view = OpenRoom();
    ASSERT_NE(view, nullptr);
    const std::vector<Texts> before = {Row(1, "未扫描", "00", "0", ""), Row(2, "正在扫描", "10")};
    AddRows(*view, before);
    driver.ExpectMessageBox(ui::IDYES, "确实要保存数据吗?");
    driver.ExpectMessageBox(ui::IDOK, "空白卷图片不存在:\n" + home.file("A4_150.jpg"));
    view->PressButton(1024);
    EXPECT_TRUE(Servlets().empty());
    EXPECT_TRUE(view->ScanLogs().empty());
    EXPECT_EQ(ListRows(*view), before);
}

// Save-and-continue from the end of a run. A complete room without error images: marked
// batch-scanned, saved, finished with 1, and the screen is empty.
TEST_F(ScanViewSaveTest, SaveAndContinueSavesACompleteRoom) {
    CScanView* view = OpenRoom();
    ASSERT_NE(view, nullptr);
    AddRows(*view, {Done(1), Row(2, "已完成", "11", "1", " ")});
    std::string error;
    EXPECT_EQ(view->SaveAndContinue(error), 1) << error;
    EXPECT_EQ(Servlets(), (Texts{"/batchScanSS", "/scansave", "/sbatchfinish"}));
    EXPECT_EQ(server->Requests("/batchScanSS")[0].fields()->Texts(),
              (Texts{"2026", "01", "12", "SC01", "0", "批扫并识别", "scan01"}));
    EXPECT_EQ(peers::ParseSaveRequest(server->Requests("/scansave")[0]).rows[1][2], " ")
        << "the save without dialogs keeps an absent row's blank";
    EXPECT_EQ(FinishFlag(), 1);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
    EXPECT_EQ(view->GetRoomNoText(), "");
}

// A refused "/sbatchfinish" after the save went in: the text says the results are saved and the
// finish is not; the room stays, and the next save-and-continue sends only the finish.
TEST_F(ScanViewSaveTest, RefusedFinishAfterASaveIsOwedNotCleared) {
    server->ScriptSequence("/sbatchfinish",
                           {peers::MakeFailure(-2, "试室未锁定"), peers::Reply().Int(1).Text("完成")});
    CScanView* view = OpenRoom();
    ASSERT_NE(view, nullptr);
    AddRows(*view, {Done(1)});
    std::string error;
    EXPECT_EQ(view->SaveAndContinue(error), -2);
    EXPECT_EQ(
        error,
        "扫描结果已保存,但试室的完成状态未能上报,请再次保存以重新上报\n返回代码: -2 \n信息: 试室未锁定");
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 1);
    EXPECT_EQ(view->GetRoomNoText(), "12");

    EXPECT_EQ(view->SaveAndContinue(error), 1) << error;
    EXPECT_EQ(Servlets(), (Texts{"/batchScanSS", "/scansave", "/sbatchfinish", "/sbatchfinish"}));
    EXPECT_EQ(FinishFlag(1), 1);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
}

// A refused stash says so before the code; a refused finish after a stash keeps the room.
TEST_F(ScanViewSaveTest, RefusedStashAndFinishSayWhatWentIn) {
    server->ScriptSequence("/TmpScanSave",
                           {peers::MakeFailure(-4, "试室已被锁定"), peers::Reply().Int(1).Text("ok")});
    server->Script("/sbatchfinish", peers::MakeFailure(-2, "试室未锁定"));
    CScanView* view = OpenRoom();
    ASSERT_NE(view, nullptr);
    AddRows(*view, {Row(1, "正在扫描", "10")});
    std::string error;
    driver.ExpectMessageBox(ui::IDYES, "有未识别学生，要先暂存继续扫描下一试室吗");
    EXPECT_EQ(view->SaveAndContinue(error), -4);
    EXPECT_EQ(error, "暂存失败,返回代码: -4 \n信息: 试室已被锁定");
    driver.ExpectMessageBox(ui::IDYES, "有未识别学生，要先暂存继续扫描下一试室吗");
    EXPECT_EQ(view->SaveAndContinue(error), -2);
    EXPECT_EQ(
        error,
        "暂存数据已保存,但试室的完成状态未能上报,请再次保存以重新上报\n返回代码: -2 \n信息: 试室未锁定");
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 1);
}

// One error image: the room is stashed (after the question for an operator with right 8) and
// finished with 0; "No" goes back with -3 after "/batchScanSS" alone.
TEST_F(ScanViewSaveTest, SaveAndContinueStashesARoomWithAnErrorImage) {
    CScanView* view = OpenRoom();
    ASSERT_NE(view, nullptr);
    AddRows(*view, {Done(1), Done(2)});
    view->SetRecognitionString("20260001", "{1}r1{1}");
    view->ErrorList().AddItem("1:1001", "识别失败", "1001_1001_5.tif");
    std::string error;
    driver.ExpectMessageBox(ui::IDNO, "有未识别学生，要先暂存继续扫描下一试室吗");
    EXPECT_EQ(view->SaveAndContinue(error), -3);
    EXPECT_EQ(error, "有未识别学生，返回处理");
    EXPECT_EQ(Servlets(), Texts{"/batchScanSS"});

    driver.ExpectMessageBox(ui::IDYES, "有未识别学生，要先暂存继续扫描下一试室吗");
    EXPECT_EQ(view->SaveAndContinue(error), 1) << error;
    EXPECT_EQ(Servlets(), (Texts{"/batchScanSS", "/batchScanSS", "/TmpScanSave", "/sbatchfinish"}));
    const auto stash = peers::ParseSaveRequest(server->Requests("/TmpScanSave")[0]);
    EXPECT_EQ(stash.head, (Texts{"scan01", "2026", "01", "12"}));
    EXPECT_EQ(stash.rows[0],
              (Texts{"1", "Z001", "考生1", "A", "{1}A,B{1}", "0", "已完成", "11", "A,B", "", "12"}));
    EXPECT_EQ(stash.results.size(), 1u);
    EXPECT_EQ(FinishFlag(), 0);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
}

// Scan kind 5 cannot stash: -1 after "/batchScanSS", whether the room is complete or not.
TEST_F(ScanViewSaveTest, SaveAndContinueRefusesScanKind5) {
    user.lb = 5;
    CScanView* view = OpenRoom();
    ASSERT_NE(view, nullptr);
    for (const Texts& row : {Done(1), Row(2, "正在扫描", "10")}) {
        server->ClearRequests();
        AddRows(*view, {row});
        std::string error;
        EXPECT_EQ(view->SaveAndContinue(error), -1);
        EXPECT_EQ(error, "登录用户为考生重扫,不能暂存数据!");
        EXPECT_EQ(Servlets(), Texts{"/batchScanSS"});
    }
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 2);
}

// Big rooms: no batch marks; a refused "/rescansave" keeps the list, a good one empties it and
// keeps the room.
TEST_F(ScanViewSaveTest, SaveAndContinueInABigRoom) {
    CParam::UseBigRoom = 1;
    server->ScriptSequence("/rescansave",
                           {peers::MakeFailure(-3, "保存失败"), peers::Reply().Int(1).Text("保存成功")});
    CScanView* view = OpenRoom();
    ASSERT_NE(view, nullptr);
    AddRows(*view, {Done(1)});
    std::string error;
    driver.ExpectMessageBox(ui::IDYES, "有未处理的考生，要保存后继续扫描吗？");
    EXPECT_EQ(view->SaveAndContinue(error), -3);
    EXPECT_EQ(error, "保存失败");
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 1);
    driver.ExpectMessageBox(ui::IDYES, "有未处理的考生，要保存后继续扫描吗？");
    EXPECT_EQ(view->SaveAndContinue(error), 1);
    EXPECT_EQ(Servlets(), (Texts{"/rescansave", "/rescansave"}));
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
    EXPECT_EQ(view->GetRoomNoText(), "12");
}

// F4 of a batch-scanning operator without right 8 runs save-and-continue and shows its text.
TEST_F(ScanViewSaveTest, F4OfABatchScannerSavesAndContinues) {
    user.rights = "0001000000";
    server->Script("/batchScanSS", peers::MakeFailure(-2, "试室未分配"));
    CScanView* view = OpenRoom();
    ASSERT_NE(view, nullptr);
    AddRows(*view, {Done(1)});
    driver.ExpectMessageBox(ui::IDOK, "试室未分配");
    view->PressButton(1024);
    EXPECT_EQ(Servlets(), Texts{"/batchScanSS"});
}

// The stash command shows the answer either way, a refusal after "暂存失败" and its code, and
// changes nothing on the screen.
TEST_F(ScanViewSaveTest, StashShowsTheReplyAndKeepsTheRoom) {
    server->ScriptSequence("/TmpScanSave",
                           {peers::MakeFailure(-4, "试室已被锁定"), peers::Reply().Int(1).Text("暂存成功")});
    CScanView* view = OpenRoom();
    ASSERT_NE(view, nullptr);
    AddRows(*view, {Done(1)});
    for (const char* reply : {"暂存失败,返回代码: -4 \n信息: 试室已被锁定", "暂存成功"}) {
        driver.ExpectMessageBox(ui::IDYES, "确实要暂存扫描结果吗?");
        driver.ExpectMessageBox(ui::IDOK, reply);
        view->SendCommand(32785); // "暂存扫描数据(&T)"
    }
    EXPECT_EQ(server->Requests("/TmpScanSave").size(), 2u);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 1);
    EXPECT_EQ(view->GetRoomNoText(), "12");
}

// F5: only rescan accounts, a selected row with answers, sent with the whole map.
TEST_F(ScanViewSaveTest, F5SavesTheSelectedExamineesAnswers) {
    user.lb = 2;
    CScanView* view = OpenRoom();
    ASSERT_NE(view, nullptr);
    AddRows(*view, {Done(1), Done(2, " ")});
    view->SetRecognitionString("20260001", "{1}r1{1}");
    view->ExamineeList().SelectRow(1);
    driver.ExpectMessageBox(ui::IDOK, "客观答案为空,不能保存!");
    QTest::keyClick(view->Widget(), Qt::Key_F5);
    view->ExamineeList().SelectRow(1, false);
    view->ExamineeList().SelectRow(0);
    driver.ExpectMessageBox(ui::IDYES, "确实要保存所选考生:Z001的客观答案吗?");
    driver.ExpectMessageBox(ui::IDOK, "保存考生20260001客观答案成功!");
    QTest::keyClick(view->Widget(), Qt::Key_F5);
    ASSERT_EQ(Servlets(), Texts{"/rescansave"});
    const auto save = peers::ParseSaveRequest(server->Requests("/rescansave")[0]);
    EXPECT_EQ(save.rows.size(), 1u);
    EXPECT_TRUE(save.logs.empty());
    EXPECT_EQ(save.results.size(), 1u);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 2);
}

// Big-room save of the scanned examinees: rows with a missing page stay home, the sent ones are
// removed on Yes; it always goes through the server.
TEST_F(ScanViewSaveTest, BigRoomSavesTheScannedExaminees) {
    CParam::UseBigRoom = 1;
    CScanView* view = OpenRoom();
    ASSERT_NE(view, nullptr);
    CParam::usehttp = 0;
    AddRows(*view, {Done(1), Row(2, "正在扫描", "10"), Done(3, "")});
    view->SetRecognitionString("20260001", "{1}r1{1}");
    view->SetRecognitionString("20260002", "{1}r2{1}");
    driver.ExpectMessageBox(ui::IDYES, "考生Z003没有客观答案，确实是没有吗？");
    driver.ExpectMessageBox(ui::IDYES, "确实要保存已扫描的学生数据吗？");
    driver.ExpectMessageBox(ui::IDYES, "保存已扫描考生成功!\n要清除已扫描的考生吗?");
    view->SendCommand(32842);
    const auto save = peers::ParseSaveRequest(server->Requests("/rescansave").at(0));
    ASSERT_EQ(save.rows.size(), 2u);
    EXPECT_EQ(save.rows[0][1], "Z001") << "the shown number";
    ASSERT_EQ(view->ExamineeList().GetItemCount(), 1);
    EXPECT_EQ(view->ExamineeList().GetItemText(0, 1), "Z002");
    // The examinee still listed keeps the string that a later save sends.
    EXPECT_EQ(view->RecognitionStrings(), (std::map<std::string, std::string>{{"20260002", "{1}r2{1}"}}));
}

} // namespace

namespace {

// A row "正在扫描" with pages 1 and 3 of four missing: both confirmed, two blank pages are stored
// under the examinee's number, the progress is whole, column 9 names both pages and two "缺页"
// entries travel with the save.
TEST_F(ScanViewSaveTest, MissingPagesConfirmedStoreBlankPages) {
    user.km.dtkface = 4;
    CParam::SAVEDTK = 1;
    CParam::CLIP = 0;
    CParam::TYPE = std::string(".jpg");
    ASSERT_TRUE(cv::imwrite(home.file("A4_150.jpg"), cv::Mat(300, 200, CV_8UC1, cv::Scalar(255))));
    CScanView* view = OpenRoom();
    ASSERT_NE(view, nullptr);
    AddRows(*view, {Row(2, "正在扫描", "0101")});
    driver.ExpectMessageBox(ui::IDYES, "确实要保存数据吗?");
    driver.ExpectMessageBox(ui::IDYES, "第1行的考生Z002第1页的试卷还没扫完!\n该考生确实没有该页试卷吗?");
    driver.ExpectMessageBox(ui::IDYES, "第1行的考生Z002第3页的试卷还没扫完!\n该考生确实没有该页试卷吗?");
    // Refused, so that the row can be looked at afterwards.
    server->Script("/scansave", peers::MakeFailure(-1, "稍后再试"));
    driver.ExpectMessageBox(ui::IDOK, "稍后再试");
    view->PressButton(1024);
    const Texts row = ListRows(*view)[0];
    EXPECT_EQ((Texts{row[3], row[4]}), (Texts{"已完成", "1111"}));
    for (const char* page : {"1", "3"})
        EXPECT_TRUE(fs::exists(CUtils::MakeImagePath(CParam::PICDIR, ".jpg", 2026, "01", "20260002", page)))
            << page;
    const auto save = peers::ParseSaveRequest(server->Requests("/scansave").at(0));
    EXPECT_EQ(save.rows[0][5], "第1页没有试卷!第3页没有试卷!");
    ASSERT_EQ(save.logs.size(), 2u);
    EXPECT_EQ((Texts{save.logs[0][1], save.logs[0][2], save.logs[1][1], save.logs[1][2], save.logs[1][3]}),
              (Texts{"1", "缺页", "3", "缺页", "第1页没有试卷!第3页没有试卷!"}));
}

// The save shows the wait cursor while the double holds it (through the hook the program sets
// at start-up), and not after it.
TEST_F(ScanViewSaveTest, SaveShowsTheWaitCursorWhileItRuns) {
    CHttpUtils::SetRequestHook(ui::UiWaitCursor::Hook);
    std::atomic<bool> waiting{false};
    server->Script("/scansave", [&](const peers::Request&) {
        waiting = ui::UiWaitCursor::Showing();
        return peers::Reply().Int(1).Text("ok");
    });
    CScanView* view = OpenRoom();
    ASSERT_NE(view, nullptr);
    AddRows(*view, {Done(1)});
    driver.ExpectMessageBox(ui::IDYES, "确实要保存数据吗?");
    driver.ExpectMessageBox(ui::IDOK, "保存扫描数据成功!");
    view->PressButton(1024);
    CHttpUtils::SetRequestHook(nullptr);
    EXPECT_TRUE(waiting.load());
    EXPECT_FALSE(ui::UiWaitCursor::Showing());
}

} // namespace
