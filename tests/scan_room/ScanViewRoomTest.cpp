// Loading a room onto the room screen: the room choice and the roll-call card of F3, the batch
// recognition hooks, the stash import and the random stashed room of F9.
#include "ScanViewSaveFixture.h"

#include "platform/ui/UiApp.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TemplateXml.h"
#include "scan_room/COmrProgressDlg.h"
#include "scan_room/CQkDialog.h"
#include "scan_room/CSelectSSDLG.h"
#include "scan_room/CSelectTmpSSDLG.h"
#include "tests/peers/server/KnownStatements.h"
#include "tests/support/ListTexts.h"
#include "tests/support/SheetRenderer.h"

#include <QTest>

#include <algorithm>

namespace {

using Texts = std::vector<std::string>;

class ScanViewRoomTest : public ScanViewSaveTest {
protected:
    void SetUp() override {
        ScanViewSaveTest::SetUp();
        // zwh, ksh, xm, abcard, zkzh, scanflag, qkflag, kganswer, ssh: four examinees per room.
        server->AnswerQuery(peers::known::ExamineeList(false, true, peers::known::ExamineeFilter::None),
                            [this](const peers::Statement& s) {
                                peers::QueryRows rows;
                                const std::string room = s.values.at(2);
                                if (std::find(emptyRooms.begin(), emptyRooms.end(), room) != emptyRooms.end())
                                    return rows;
                                for (int k = 1; k <= 4; ++k)
                                    rows.push_back({std::to_string(k), Storage(room, k),
                                                    "学生" + std::to_string(k), "A", Shown(room, k), "0", "0",
                                                    "", room});
                                return rows;
                            });
        server->AnswerQuery(Statement("from VScanRange where userid=?"), {{"0", "4"}});
    }
    // The roll-call card of a subject and room, the one sheet the folder source holds.
    void RenderRollCallCard(const std::string& subject, const std::string& room) {
        CParam::UseDmk = 1;
        CParam::TYPE = std::string(".jpg");
        CParam::SHOWUI = 0;
        const std::string path = CParam::MakeTemplatePath(2026, "01", "SC01");
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file(supportTemplatePath("rollcall.mb"), path, fs::copy_options::overwrite_existing);
        auto tpl = loadTemplateFile(path);
        ASSERT_TRUE(tpl);
        RenderOptions o;
        o.fills = SheetRenderer::fillsForText(*tpl->page(0)->findGroup("KM"), subject);
        for (auto& f : SheetRenderer::fillsForText(*tpl->page(0)->findGroup("SSH"), room))
            o.fills.push_back(f);
        fs::remove_all(sheets());
        fs::create_directories(sheets());
        ASSERT_TRUE(cv::imwrite(sheets() + "/card.png", SheetRenderer::render(*tpl, 0, o)));
    }
    static std::string Storage(const std::string& room, int k) {
        return "2026" + room + "0" + std::to_string(k);
    }
    static std::string Shown(const std::string& room, int k) { return "Z" + room + "0" + std::to_string(k); }
    static std::string Statement(const std::string& part) {
        const auto& all = peers::FixedStatements();
        const auto it = std::find_if(all.begin(), all.end(),
                                     [&](const std::string& s) { return s.find(part) != s.npos; });
        return it == all.end() ? part : *it;
    }
    static Texts Column(CScanView& view, int column) { return ::Column(view.ExamineeList(), column); }
    // The stash of a room as the double keeps it: rows, log entries and recognition strings.
    void AnswerStash(const peers::QueryRows& rows, const peers::QueryRows& logs = {},
                     const peers::QueryRows& strings = {}) {
        server->AnswerQuery(Statement("from TTmpScanData t, tkscj j"), rows);
        server->AnswerQuery(Statement("from TTMPSCANABNORMITYLOG"), logs);
        server->AnswerQuery(Statement("from TTmpScanOmrData"), strings);
    }
    // zwh, ksh, xm, ab, kgstr, qkflag, scanstatus, scanschedule, kgstr1248, msg, bh, ksh2
    static std::vector<std::string> StashRow(int k, const std::string& state, const std::string& absent,
                                             const std::string& bh = "4") {
        return {std::to_string(k),
                Shown("4", k),
                "学生" + std::to_string(k),
                "A",
                "{1}A{1}",
                absent,
                state,
                state == "已完成" ? "11" : "10",
                "A",
                "",
                bh,
                Storage("4", k)};
    }
    // F3 with the room taken in the room dialog; then comes what follows.
    void ChooseRoom(CScanView& view, const std::string& room, const std::function<void()>& then = {}) {
        driver.ExpectDialog(CSelectSSDLG::IDD, [room](ui::UiDialog& d) {
            d.SetDlgItemText(1049, room);
            QTest::keyClick(d.GetDlgItem(1049).Widget(), Qt::Key_Return);
        });
        if (then)
            then();
        QTest::keyClick(view.Widget(), Qt::Key_F3);
    }
    // A roll-call card of room 5 with the absentee string given.
    static OMR Card(const std::string& absentees, const std::string& subject = "01") {
        OMR card;
        card.kmh = subject;
        card.ssh = "005";
        card.extra = absentees;
        return card;
    }
    static std::string Refusal(CScanView& view, OMR card) {
        try {
            view.ProcessRollCallCard(card, 1);
        } catch (const std::string& text) {
            return text;
        }
        return {};
    }

    std::vector<std::string> emptyRooms;
};

// F3 without roll-call cards: the room taken in dialog 164 is loaded as unscanned rows with empty
// recognition strings and both counters at 1000; an empty room is named; F3 over rows asks first.
TEST_F(ScanViewRoomTest, RoomChoiceLoadsTheRoomsExaminees) {
    // kch, ssh, xxh, xxmc, sjnum0, isscaned, ssmc, sswz, scantime, status, lockflag
    server->AnswerQuery(peers::known::UserRooms(false),
                        {{"1", "5", "3", "第一中学", "4", "0", "第5试室", "教学楼105", "", "", ""},
                         {"1", "6", "3", "第一中学", "0", "0", "第6试室", "教学楼106", "", "", ""}});
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    ChooseRoom(*view, "5");
    EXPECT_EQ(view->GetDlgItemText(1049), "5");
    ASSERT_EQ(view->ExamineeList().GetItemCount(), 4);
    EXPECT_EQ(ListRows(*view)[1],
              (Texts{"2", "Z502", "学生2", "未扫描", "00", "A", "0", "", "", "", "5", "", "2026502"}));
    EXPECT_EQ(view->RecognitionStrings().size(), 4u);
    EXPECT_EQ(view->RecognitionStrings().at("2026502"), "");
    EXPECT_EQ(view->RoomPageCounter(), 1000);
    Shoot(*view, "room-screen-room-5");

    driver.ExpectMessageBox(ui::IDNO, "试室资料还没保存,确实要重新扫点名卡吗?");
    QTest::keyClick(view->Widget(), Qt::Key_F3);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 4);

    emptyRooms = {"6"};
    driver.ExpectMessageBox(ui::IDYES, "试室资料还没保存,确实要重新扫点名卡吗?");
    ChooseRoom(*view, "6",
               [&] { driver.ExpectMessageBox(ui::IDOK, "识室号输入错误,没有对应的考生资料!\n试室号为:6"); });
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
    EXPECT_EQ(view->GetRoomNoText(), "6");
}

// A card whose absentee string marks seats 2 and 4: the rows are marked and listed in dialog 142;
// "正确" keeps them, "错误" leaves the screen without a room.
TEST_F(ScanViewRoomTest, RollCallCardMarksTheAbsentees) {
    CParam::UseDmk = 1;
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    for (int button : {ui::IDOK, ui::IDCANCEL}) {
        view->ExamineeList().DeleteAllItems();
        Texts lines;
        driver.ExpectDialog(CQkDialog::IDD, [&](ui::UiDialog& d) {
            lines = static_cast<CQkDialog&>(d).Lines();
            if (button == ui::IDOK)
                Shoot(d, "absentees-142");
            d.PressButton(button);
        });
        OMR card = Card("3-4:01|1-2:01");
        EXPECT_EQ(view->ProcessRollCallCard(card, 1), 1);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].find("Z502"), std::string::npos) << lines[0];
        EXPECT_NE(lines[1].find("学生4"), std::string::npos) << lines[1];
        if (button == ui::IDOK) {
            EXPECT_EQ(Column(*view, 6), (Texts{"0", "1", "0", "1"}));
            EXPECT_EQ(view->GetRoomNoText(), "5");
            EXPECT_EQ(view->ExamineeList().CellBackColor(1, 0), ui::UiRgb(0xEB, 0xE3, 0x83));
        } else {
            EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
            EXPECT_EQ(view->GetRoomNoText(), "");
            EXPECT_EQ(view->GetDlgItemText(1049), "");
        }
    }
}

// F3 with roll-call cards: the rendered card of room 5 (subject and room fields filled) is scanned
// as one page and loads the room's examinees; nobody is marked absent by a scanned card.
TEST_F(ScanViewRoomTest, RollCallCardScannedWithF3LoadsTheRoom) {
    RenderRollCallCard("01", "005");
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDlgItemText(1039), "扫描点名卡-F3");
    QTest::keyClick(view->Widget(), Qt::Key_F3);
    EXPECT_EQ(view->GetRoomNoText(), "5");
    EXPECT_EQ(Column(*view, 12), (Texts{"2026501", "2026502", "2026503", "2026504"}));
    EXPECT_EQ(Column(*view, 6), (Texts{"0", "0", "0", "0"}));
    EXPECT_EQ(view->SingleSheetMode(), 1);
    EXPECT_EQ(view->RoomPageCounter(), 1000);
    EXPECT_TRUE(view->GetDlgItem(1039).IsWindowEnabled());
    Shoot(*view, "room-screen-roll-call-5");
}

// Each refused card scanned with F3 is said and kept under a name of its own in room 0's error
// folder, with its side file.
TEST_F(ScanViewRoomTest, RefusedRollCallCardsAreEachKept) {
    RenderRollCallCard("02", "005");
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    const std::string refusal = "科目识别错误,操作员负责的科目是:01.语文\n识别出来的科目是:02";
    for (int card = 0; card < 2; ++card) {
        driver.ExpectMessageBox(ui::IDOK, refusal);
        QTest::keyClick(view->Widget(), Qt::Key_F3);
    }
    const std::string errors = CParam::GetRoomErrorDir(2026, "01", 0);
    std::vector<std::string> images, sides;
    for (const auto& e : fs::directory_iterator(errors))
        (e.path().extension() == ".jpg" ? images : sides).push_back(e.path().stem().string());
    std::sort(images.begin(), images.end());
    std::sort(sides.begin(), sides.end());
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images, sides);
}

// The card's refusals, each thrown for page processing to show or file.
TEST_F(ScanViewRoomTest, RollCallCardRefusals) {
    CParam::UseDmk = 1;
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    auto fresh = [&] { view->ExamineeList().DeleteAllItems(); };

    EXPECT_EQ(Refusal(*view, Card("1-3:010")), "缺考信息识别错误!\n缺考串是:010");
    EXPECT_EQ(Column(*view, 6), (Texts{"0", "0", "0", "0"})) << "refused before any mark";
    fresh();
    EXPECT_EQ(Refusal(*view, Card("1-4:2000")), "缺考信息识别错误!\n第0的考生缺考信息为2\n应该是0或1!");
    fresh();
    EXPECT_EQ(Refusal(*view, Card("", "02")), "科目识别错误,操作员负责的科目是:01.语文\n识别出来的科目是:02");
    OMR noRoom = Card("");
    noRoom.ssh.clear();
    EXPECT_EQ(Refusal(*view, noRoom), "试室识别失败, 为空");
    emptyRooms = {"5"};
    EXPECT_EQ(Refusal(*view, Card("")), "识室号识别错误,没有对应的考生资料!\n试室号为:5");

    // Without roll-call cards the subject and the absentees of a card are not looked at.
    emptyRooms.clear();
    fresh();
    CParam::UseDmk = 0;
    EXPECT_EQ(Refusal(*view, Card("1-4:0101", "02")), "");
    EXPECT_EQ(Column(*view, 6), (Texts{"0", "0", "0", "0"}));
}

// Scan kind 3 may not take a scanned room by its card (acceptance would let it rescan).
TEST_F(ScanViewRoomTest, RollCallCardOfAScannedRoomRefusesScanKind3) {
    user.lb = 3;
    server->AnswerQuery(Statement("from VScanRange where userid=?"), {{"1", "4"}});
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Refusal(*view, Card("")), "试室已扫描,你无权扫描该试室\n请用重扫的帐号登录扫描");
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
}

// The walk's hooks: load, store and clear. A room with an error image is stashed with its
// storage numbers and finished with 0; a complete one is saved and finished with 1.
TEST_F(ScanViewRoomTest, WalkHooksStashOrSaveTheRoom) {
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    std::string error;
    ASSERT_EQ(view->LoadRoomForWalk(4, error), 1) << error;
    EXPECT_EQ(Column(*view, 10), (Texts{"4", "4", "4", "4"}));
    EXPECT_EQ(view->RunPageCounter(), 1000);
    view->ErrorList().AddItem("1:1001", "识别失败", "1001_1001_5.tif");
    EXPECT_EQ(view->StashRoomForWalk(error), 1) << error;
    const auto stash = peers::ParseSaveRequest(server->Requests("/TmpScanSave").at(0));
    EXPECT_EQ(stash.rows.size(), 4u);
    EXPECT_EQ(stash.rows[0][1], "Z401");
    EXPECT_EQ(FinishFlag(0), 0);
    view->ClearRoom();
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
    EXPECT_EQ(view->GetDlgItemText(1049), "");

    view->ErrorList().DeleteAllItems();
    ASSERT_EQ(view->LoadRoomForWalk(3, error), 1);
    for (int r = 0; r < 4; ++r) {
        view->ExamineeList().SetItemText(r, 3, "已完成");
        view->ExamineeList().SetItemText(r, 4, "11");
    }
    EXPECT_EQ(view->StashRoomForWalk(error), 1) << error;
    EXPECT_EQ(Servlets(), (Texts{"/TmpScanSave", "/sbatchfinish", "/scansave", "/sbatchfinish"}));
    EXPECT_EQ(FinishFlag(1), 1);
    EXPECT_EQ(peers::ParseSaveRequest(server->Requests("/scansave").at(0)).head[5], "3");
}

// Batch recognition through its dialog: rooms 3 and 4 handed out, then none. Both are walked,
// stored (stashed: none of their sheets was recognised) and cleared; a room whose examinees
// cannot be fetched then stops the run with its message and leaves its images in "scan".
TEST_F(ScanViewRoomTest, BatchRecognitionWalksTheRoomsTheServerHandsOut) {
    user.rights = "0000010100";
    server->ScriptSequence("/sbatchgetss",
                           {peers::MakeRoomReply(3), peers::MakeRoomReply(4), peers::MakeRoomReply(0)});
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    std::string status;
    // Runs the dialog until the condition holds; then stops the walk (unless it stops by itself)
    // and closes the dialog once the walk has ended.
    auto runDialog = [&](const std::function<bool()>& until, bool stop) {
        driver.ExpectDialog(COmrProgressDlg::IDD, [&](ui::UiDialog& d) {
            ASSERT_TRUE(WaitForWalkEnd(d, stop ? until : std::function<bool()>()));
            status = d.GetDlgItemText(COmrProgressDlg::IDC_STATUS);
            Shoot(d, "batch-recognition-160");
            d.PressButton(ui::IDOK);
        });
        view->PressButton(1247);
    };
    runDialog([&] { return server->Requests("/sbatchgetss").size() >= 3; }, true);
    EXPECT_EQ(server->Requests("/TmpScanSave").size(), 2u);
    ASSERT_EQ(server->Requests("/sbatchfinish").size(), 2u);
    EXPECT_EQ(peers::ParseSaveRequest(server->Requests("/TmpScanSave")[1]).head[3], "4");
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
    EXPECT_EQ(view->GetRoomNoText(), "");

    // Room 7's examinees cannot be had: it is not walked, not loaded again when handed out again,
    // and left locked for want of the unlock right, as the end of the run says.
    server->ClearRequests();
    server->Script("/sbatchgetss", peers::MakeRoomReply(7));
    server->FailQueries(-5, "数据库忙");
    const std::string scan = CParam::GetRoomScanDir(2026, "01", 7);
    ASSERT_TRUE(cv::imwrite(scan + "/1001_1001_5.jpg", cv::Mat(20, 20, CV_8UC1, cv::Scalar(255))));
    runDialog([&] { return server->Requests("/sbatchgetss").size() >= 2; }, true);
    EXPECT_EQ(status, "试室7的考生资料获取失败,未识别,图片仍在scan;没有解锁权限,请在试室选择中解锁");
    EXPECT_TRUE(fs::exists(scan + "/1001_1001_5.jpg"));
    EXPECT_TRUE(server->Requests("/TmpScanSave").empty());
    EXPECT_TRUE(server->Requests("/sbatchfinish").empty());
    EXPECT_TRUE(server->Requests("/sbatchunlockss").empty());
    EXPECT_EQ(view->GetRoomNoText(), "");
}

// Import of stashed room 4: its rows in their colours, column 10 from the records, and the log
// entries and strings back from the server; a second import asks first.
TEST_F(ScanViewRoomTest, ImportBringsBackAStashedRoom) {
    // kch, ssh, xxh, xxmc, sjnum0, isscaned, savetime, ssmc, sswz, status
    server->AnswerQuery(
        Statement("from ttmpscanss t,tsssm s"),
        {{"1", "4", "3", "第一中学", "2", "0", "2026-06-07 10:00", "第4试室", "教学楼104", "1"}});
    AnswerStash({StashRow(1, "已完成", "0", "44"), StashRow(2, "正在扫描", "1", "44")},
                {{"2026402", "2", "缺页", "第2页没有试卷!", "", ""}}, {{"2026401", "{1}r1{1}"}});
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    auto import = [&] {
        driver.ExpectDialog(CSelectTmpSSDLG::IDD, [](ui::UiDialog& d) {
            d.SetDlgItemText(1049, "4");
            QTest::keyClick(d.GetDlgItem(1049).Widget(), Qt::Key_Return);
        });
        view->SendCommand(32786);
    };
    import();
    EXPECT_EQ(view->GetRoomNoText(), "4");
    ASSERT_EQ(view->ExamineeList().GetItemCount(), 2);
    EXPECT_EQ(ListRows(*view)[1], (Texts{"2", "Z402", "学生2", "正在扫描", "10", "A", "1", "{1}A{1}", "A", "",
                                         "44", "", "2026402"}));
    EXPECT_EQ(view->ExamineeList().CellBackColor(0, 3), ui::UiRgb(197, 254, 186));
    EXPECT_EQ(view->ExamineeList().CellBackColor(1, 3), ui::UiRgb(235, 227, 131)) << "absent wins";
    ASSERT_EQ(view->ScanLogs().size(), 1u);
    EXPECT_EQ(view->ScanLogs()[0].ty, "缺页");
    EXPECT_EQ(view->GetRecognitionString("2026401"), "{1}r1{1}");
    Shoot(*view, "room-screen-imported-4");

    driver.ExpectMessageBox(ui::IDYES, "确实要导入吗?\n注意,原来的数据将被清空!");
    driver.ExpectDialog(CSelectTmpSSDLG::IDD, [](ui::UiDialog& d) { d.PressButton(ui::IDCANCEL); });
    view->SendCommand(32786);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
    EXPECT_EQ(view->GetRoomNoText(), "0");
}

// F9: no stashed room left (-101, or a room of 0), a refused request, rows still on the screen;
// then a stashed room whose column 10 is the room number whatever the records carry.
TEST_F(ScanViewRoomTest, F9TakesARandomStashedRoom) {
    AnswerStash({StashRow(1, "已完成", "0", "44")});
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    server->ScriptSequence("/sgettmpscanss", {peers::MakeFailure(-101, "无"), peers::MakeRoomReply(0),
                                              peers::MakeFailure(-5, "服务器忙"), peers::MakeRoomReply(4)});
    driver.ExpectMessageBox(ui::IDOK, "已没有暂存的试室!");
    driver.ExpectMessageBox(ui::IDOK, "已没有暂存的试室!");
    driver.ExpectMessageBox(ui::IDOK, "获取随机暂存试室失败!\n服务器忙");
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(view->Widget(), Qt::Key_F9);
    EXPECT_EQ(view->GetRoomNoText(), "4");
    EXPECT_EQ(Column(*view, 10), Texts{"4"});
    EXPECT_EQ(server->Requests("/sgettmpscanss")[0].fields()->Texts(), (Texts{"scan01", "2026", "01"}));

    driver.ExpectMessageBox(ui::IDOK, "有未保存的数据,请先处理!");
    QTest::keyClick(view->Widget(), Qt::Key_F9);
    EXPECT_EQ(server->Requests("/sgettmpscanss").size(), 4u);
}

} // namespace
