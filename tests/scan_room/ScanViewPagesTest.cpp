#include "ScanViewSheetsFixture.h"

#include "review/Pack.h"

#include "tests/app/ReadOnlyFolder.h"
#include <QTest>

#include <regex>

#include <sys/stat.h>

namespace {

// Where a failed page goes, by its source: an error image named after its numbers with a side file
// of one line, the page of the walk moved out of "scan" only once its error copy is written.
TEST_F(ScanViewSheetsTest, FailedPagesAreFiledByTheirSource) {
    AnswerRoom12(FiveExaminees());
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    const std::string shown = home.file("shown.png");
    view->SetRunStartTime(36000000);

    // A live page of an examinee the room does not have (its first sheet loads room 12).
    ShowPage(*view, Page(0, "20269999"), shown);
    EXPECT_EQ(view->ProcessPage(0, 1005, 1003, CScanView::kModeLive, ""), CScanView::kModeLive);
    EXPECT_EQ(view->GetRoomNoText(), "12");
    EXPECT_EQ(Names(RoomDir("error")),
              (std::vector<std::string>{"1005_1003_36000000.ini", "1005_1003_36000000.jpg"}));
    const std::string side = RoomDir("error") + "/1005_1003_36000000.ini";
    EXPECT_EQ(SideText(side, "ssxh"), "1005");
    EXPECT_EQ(SideText(side, "scanxh"), "1003");
    EXPECT_EQ(SideText(side, "msg"), "考生不存在当前试室,请确认考生号填涂是否正确!考生号是:20269999");
    EXPECT_TRUE(Names(RoomDir("backup")).empty());

    // Pages of the walk: numbered and unnumbered names keep their own names in "error".
    fs::create_directories(RoomDir("scan"));
    for (const char* name : {"1002_1002_40000000.jpg", "page.jpg"}) {
        ASSERT_TRUE(cv::imwrite(RoomDir("scan") + "/" + name, Page(0, "20269999")));
        ShowPage(*view, Page(0, "20269999"), shown);
        EXPECT_EQ(view->ProcessPage(0, 1, 1, CScanView::kModeWalk, name), CScanView::kModeWalk) << name;
        EXPECT_FALSE(fs::exists(RoomDir("scan") + "/" + name)) << name;
        EXPECT_TRUE(fs::exists(RoomDir("error") + "/" + name)) << name;
    }
    EXPECT_EQ(SideText(RoomDir("error") + "/1002_1002_40000000.ini", "scanxh"), "1002");
    EXPECT_TRUE(fs::exists(RoomDir("error") + "/page.ini"));

    // With "error" read-only the page stays in "scan" and the operator is told.
    const std::string stuck = "1004_1004_40000000.jpg";
    ASSERT_TRUE(cv::imwrite(RoomDir("scan") + "/" + stuck, Page(0, "20269999")));
    ASSERT_EQ(chmod(RoomDir("error").c_str(), 0555), 0);
    driver.ExpectMessageBox(ui::IDOK, "保存图片失败");
    driver.ExpectMessageBox(ui::IDOK,
                            "错误图片保存失败,图片仍在扫描文件夹中:\n" + RoomDir("scan") + "/" + stuck);
    {
        NoPermissionOverride asUser;
        EXPECT_EQ(view->ProcessPage(0, 1, 1, CScanView::kModeWalk, stuck), CScanView::kModeWalk);
    }
    chmod(RoomDir("error").c_str(), 0755);
    EXPECT_TRUE(fs::exists(RoomDir("scan") + "/" + stuck));
    EXPECT_FALSE(fs::exists(RoomDir("error") + "/1004_1004_40000000.ini"));
}

// Pages that fail before any room can be loaded are filed under room 0 and stay in sight: the
// run's end counts them and says where they are, the error list shows them, and once the room can
// be loaded "处理全部-F7" files them into it.
TEST_F(ScanViewSheetsTest, PagesWithoutARoomStayInSight) {
    CParam::SCANTYPE = 0;
    Feed({Page(0, "20260001"), Page(1, "20260001")});
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    driver.ExpectDialog(186, [this](ui::UiDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1362), "2");
        d.PressButton(1033);
        RunPosted();
    });
    view->PressButton(1002);
    EXPECT_EQ(view->GetRoomNoText(), "");
    const std::string noRoom = CParam::GetRoomErrorDir(2026, "01", 0);
    EXPECT_EQ(Names(noRoom).size(), 4u);
    const std::string end = view->GetDlgItemText(1092);
    EXPECT_NE(end.find(",2页确定不了试室,存放在:" + noRoom), std::string::npos) << end;
    ASSERT_EQ(view->ErrorList().GetItemCount(), 2);

    AnswerRoom12(FiveExaminees());
    driver.ExpectMessageBox(ui::IDYES, "确定要处理所有图片吗?");
    QTest::keyClick(view->Widget(), Qt::Key_F7);
    EXPECT_EQ(view->GetRoomNoText(), "12");
    EXPECT_EQ(view->ExamineeList().GetItemText(0, CScanView::kColProgress), "11");
    EXPECT_TRUE(Names(noRoom).empty());
    EXPECT_EQ(Names(RoomDir("backup")).size(), 2u);
}

// The server is down at the start, so the pages go to room 0; once it is back and a room is
// loaded, room 0's pages are still listed with the room's, the pre-save check names them before it
// asks about absent examinees, and "处理全部-F7" files them into the loaded room.
TEST_F(ScanViewSheetsTest, RoomZeroPagesStayInSightOnceARoomIsLoaded) {
    CParam::SCANTYPE = 0;
    Feed({Page(0, "20260001"), Page(1, "20260001")});
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    ExpectRunEnd(1033);
    view->PressButton(1002);
    const std::string noRoom = CParam::GetRoomErrorDir(2026, "01", 0);
    ASSERT_EQ(Names(noRoom).size(), 4u);

    AnswerRoom12(FiveExaminees());
    Feed({Page(0, "20260002"), Page(1, "20260002")});
    ExpectRunEnd(1033);
    view->PressButton(1002);
    ASSERT_EQ(view->GetRoomNoText(), "12");
    ASSERT_EQ(view->ErrorList().GetItemCount(), 2);
    Shoot(*view, "room-scan-137-room-zero-pages");

    driver.ExpectMessageBox(ui::IDYES, "确实要保存数据吗?");
    driver.ExpectMessageBox(ui::IDNO, "试室0还有2张识别错误的试卷没有处理");
    QTest::keyClick(view->Widget(), Qt::Key_F4);
    EXPECT_EQ(view->ExamineeList().GetItemText(0, CScanView::kColAbsent), "0");
    EXPECT_TRUE(server->Requests("/scansave").empty());

    driver.ExpectMessageBox(ui::IDYES, "确定要处理所有图片吗?");
    QTest::keyClick(view->Widget(), Qt::Key_F7);
    EXPECT_EQ(view->ExamineeList().GetItemText(0, CScanView::kColProgress), "11");
    EXPECT_TRUE(Names(noRoom).empty());
    EXPECT_EQ(Names(RoomDir("backup")).size(), 4u);
    EXPECT_EQ(view->ErrorList().GetItemCount(), 0);
}

// A page whose whole image cannot be written is not done: its row stays as it was, it is filed as
// failed with both files of its pair, and the run stops there with one message naming it.
TEST_F(ScanViewSheetsTest, UnwrittenPageImageStopsTheRun) {
    AnswerRoom12(FiveExaminees());
    CParam::SCANTYPE = 0;
    Feed({Page(0, "20260001"), Page(1, "20260001"), Page(0, "20260002"), Page(1, "20260002")});
    // A folder where the second examinee's first page would be written.
    const std::string blocked =
        CUtils::MakeImagePath(CParam::PICDIR.get(), ".jpg", 2026, "01", "900002", "1");
    fs::create_directories(blocked);
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    driver.ExpectMessageBox(ui::IDOK, "没有保存,已停止:\n保存学生整图失败,\n路径:" + blocked);
    ExpectRunEnd(1033);
    view->PressButton(1002);
    const CSortListCtrl& list = view->ExamineeList();
    EXPECT_EQ(list.GetItemText(0, CScanView::kColState), "已完成");
    EXPECT_EQ(list.GetItemText(1, CScanView::kColProgress), "00");
    EXPECT_EQ(list.GetItemText(1, CScanView::kColState), "未扫描");
    EXPECT_EQ(view->RunPageCounter(), 1003) << "the fourth page is not taken";
    const std::vector<std::string> errors = Names(RoomDir("error"));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(std::regex_match(errors[0], std::regex("1003_1003_[0-9]+\\.ini"))) << errors[0];
    EXPECT_EQ(fs::path(errors[1]).stem(), fs::path(errors[0]).stem());
    EXPECT_EQ(Names(RoomDir("backup")).size(), 2u) << "the failed page is kept once, in error";
}

// A live page whose error image cannot be written leaves no side file alone and stops the run.
TEST_F(ScanViewSheetsTest, UnwrittenErrorImageLeavesNoLoneSideFile) {
    AnswerRoom12(FiveExaminees());
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    view->SetRunStartTime(36000000);
    ASSERT_EQ(view->AcceptSheet(*std::make_unique<OMR>(Sheet("20260001", "", "2")), 1), 1);
    fs::create_directories(RoomDir("error") + "/1005_1003_36000000.jpg/blocked");
    ShowPage(*view, Page(0, "20269999"), home.file("shown.png"));
    driver.ExpectMessageBox(ui::IDOK, "保存图片失败");
    driver.ExpectMessageBox(ui::IDOK, "错误图片1005_1003_36000000.jpg没有保存,已停止:\n考生不存在当前试室");
    EXPECT_EQ(view->ProcessPage(0, 1005, 1003, CScanView::kModeLive, ""), CScanView::kModeLive);
    EXPECT_EQ(Names(RoomDir("error")), std::vector<std::string>{"1005_1003_36000000.jpg"}) << "no side file";
    EXPECT_EQ(view->ShouldTransfer(TW_IMAGEINFO{}), 2) << "the run stops";
}

// By hand, a refused page is completed in the fix-up dialog and accepted.
TEST_F(ScanViewSheetsTest, FixUpDialogCompletesARefusedPage) {
    AnswerRoom12(FiveExaminees());
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->AcceptSheet(*std::make_unique<OMR>(Sheet("20260001", "", "2")), 1), 1);
    ShowPage(*view, Page(0, ""), home.file("shown.png"));
    driver.ExpectMessageBox(ui::IDYES, "座位号和考生号都为空,请检查答题卡!\n要手动输入识别结果吗?");
    driver.ExpectDialog(Pack::IDD, [](ui::UiDialog& d) {
        d.SetDlgItemText(Pack::IDC_EXAMINEE_NO, "20260002");
        d.PressButton(ui::IDOK);
    });
    EXPECT_EQ(view->ProcessPage(0, 1, 1, CScanView::kModeByHand, ""), 0);
    EXPECT_EQ(view->ExamineeList().GetItemText(1, CScanView::kColProgress), "10");
    EXPECT_EQ(view->ExamineeList().GetItemText(1, CScanView::kColState), "正在扫描");
}

// Two-sided runs: the blank back of a one-page paper is dropped and counted; a back page that
// would be odd is filed as a sheet fed the wrong way round.
TEST_F(ScanViewSheetsTest, BackPagesOfTwoSidedRuns) {
    AnswerRoom12(FiveExaminees());
    CParam::SCANTYPE = 1;
    user.km.dtkface = 1;
    Feed({Page(0, "20260001"), Page(0, "20260002")});
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    ExpectRunEnd(1033);
    view->PressButton(1002);
    EXPECT_EQ(view->ExamineeList().GetItemText(0, CScanView::kColProgress), "1");
    EXPECT_EQ(view->ExamineeList().GetItemText(1, CScanView::kColProgress), "0");
    EXPECT_TRUE(Names(RoomDir("error")).empty());
    EXPECT_EQ(Names(RoomDir("backup")).size(), 1u);
    EXPECT_EQ(view->GetDlgItemText(1092), "扫描结束!试室已扫页数:2,当次扫描页数:2");
    CloseScreen();

    // Page 2 as the front of a three-page paper: its back would be page 3.
    user.km.dtkface = 3;
    Feed({Page(1, "20260001"), Page(0, "20260001")});
    view = OpenScreen();
    ASSERT_NE(view, nullptr);
    fs::remove_all(RoomDir("backup"));
    ExpectRunEnd(1033);
    view->PressButton(1002);
    EXPECT_EQ(view->ExamineeList().GetItemText(0, CScanView::kColProgress), "010");
    const auto errors = Names(RoomDir("error"));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].substr(0, 10), "1002_1002_");
    EXPECT_EQ(SideText(RoomDir("error") + "/" + errors[0], "msg"), "双面扫描试卷放反了!页码是:3,必须为单数!");
}

} // namespace

namespace {

// "处理全部-F7" re-processes every error image by hand; an accepted front page of a two-sided
// paper takes its back page from the error folder with it.
TEST_F(ScanViewSheetsTest, ProcessingAllErrorImagesTakesTheBackPageAlong) {
    AnswerRoom12(FiveExaminees());
    CParam::SCANTYPE = 1;
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->AcceptSheet(*std::make_unique<OMR>(Sheet("20260005", "")), 1), 1);
    fs::create_directories(RoomDir("error"));
    ASSERT_TRUE(cv::imwrite(RoomDir("error") + "/1003_1001_1.jpg", Page(0, "20260001")));
    ASSERT_TRUE(cv::imwrite(RoomDir("error") + "/1004_1002_1.jpg", Page(1, "20260001")));
    // The list as its refresh fills it: the front page only is listed here.
    view->ErrorList().AddItem("1003:1001", "", "1003_1001_1.jpg");
    driver.ExpectMessageBox(ui::IDYES, "确定要处理所有图片吗?");
    QTest::keyClick(view->Widget(), Qt::Key_F7);
    EXPECT_EQ(view->ExamineeList().GetItemText(0, CScanView::kColProgress), "11");
    EXPECT_EQ(view->ExamineeList().GetItemText(0, CScanView::kColState), "已完成");
    // Pages processed by hand make no backup copy of their own: "backup" holds the two handled
    // error images, moved there.
    EXPECT_EQ(Names(RoomDir("backup")), (std::vector<std::string>{"1003_1001_1.jpg", "1004_1002_1.jpg"}));
    EXPECT_TRUE(Names(RoomDir("error")).empty());
}

} // namespace

namespace {

// A barcode read in place of the examinee number names no folder it may not.
TEST_F(ScanViewSheetsTest, BarcodeThatCannotNameAFolderIsFiled) {
    AnswerRoom12(FiveExaminees());
    user.km.barcodeFlag = 1;
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->AcceptSheet(*std::make_unique<OMR>(Sheet("20260001", "")), 1), 1);
    view->SetRunStartTime(5);
    ShowPage(*view, Page(0, "", "../x"), home.file("shown.png"));
    EXPECT_EQ(view->ProcessPage(0, 1001, 1001, CScanView::kModeLive, ""), CScanView::kModeLive);
    EXPECT_EQ(SideText(RoomDir("error") + "/1001_1001_5.ini", "msg"),
              "考生号\"../x\"不能用作文件或文件夹名:含有\".\"或\"..\"");
    for (const auto& e : fs::recursive_directory_iterator(home.str()))
        EXPECT_NE(e.path().filename(), "x") << e.path();
}

} // namespace

namespace {

// Papers in sheet order: after a first page that failed, the walk files the next page of another
// examinee under its own name, as any failed page of the walk.
TEST_F(ScanViewSheetsTest, WalkPagesAfterAFailedFirstPageKeepTheirNames) {
    AnswerRoom12(FiveExaminees());
    CParam::UseDtkOrder = 1;
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->AcceptSheet(*std::make_unique<OMR>(Sheet("20260005", "")), 1), 1);
    fs::create_directories(RoomDir("scan"));
    const std::pair<const char*, cv::Mat> walk[] = {{"1001_1001_7.jpg", Page(0, "20269999")},
                                                    {"1002_1002_7.jpg", Page(1, "20260001")},
                                                    {"1004_1004_7.jpg", Page(1, "20260002")}};
    for (const auto& [name, page] : walk) {
        ASSERT_TRUE(cv::imwrite(RoomDir("scan") + "/" + name, page));
        ShowPage(*view, page, home.file("shown.png"));
        EXPECT_EQ(view->ProcessPage(0, 1, 1, CScanView::kModeWalk, name), CScanView::kModeWalk) << name;
    }
    EXPECT_TRUE(Names(RoomDir("scan")).empty());
    EXPECT_EQ(Names(RoomDir("error")),
              (std::vector<std::string>{"1001_1001_7.ini", "1001_1001_7.jpg", "1002_1002_7.ini",
                                        "1002_1002_7.jpg", "1004_1004_7.ini", "1004_1004_7.jpg"}));
    EXPECT_EQ(SideText(RoomDir("error") + "/1004_1004_7.ini", "msg"), "第一页识别错误");
}

} // namespace
