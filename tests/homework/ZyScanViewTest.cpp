/*
 * Drives the homework scan screen from opening to a finished run and checks what it leaves behind:
 * the student rows, the filed cards, and the image folders zyk, cqk, backup, error and scan. Pages
 * go in through Feed and come out through Scan, which files each image under a student or records
 * an error message. Dialogs and message boxes are queued on the driver before the action that
 * raises them, so an expectation must come ahead of its button press or call. The ZyScanViewTest
 * cases use a small roster of S1 to S5, while the ZyScreenTest cases work on the demo data.
 */
#include "ZyScanViewFixture.h"

#include "homework/HomeworkRules.h"
#include "scan_room/RowColours.h"
#include "tests/app/ReadOnlyFolder.h"

#include <QComboBox>

#include <sys/stat.h>

// The preset is set T15 with five questions. Before a scan the problem column therefore lists all
// five numbers as outstanding, and the score column holds a 0,0,0 triple for each.
TEST_F(ZyScanViewTest, OpensWithThePresetSetAndItsRoster) {
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->HasTemplate());
    EXPECT_EQ(view->Subjects().size(), 2u);
    EXPECT_EQ(view->GetDlgItemText(1099), "02.数学");
    EXPECT_EQ(view->GetDlgItemText(1424), "2013年5班");
    EXPECT_EQ(view->GetDlgItemText(1425), "T15");
    const TT& set = view->QuestionSet();
    EXPECT_EQ((std::vector<int>{set.xxh, set.xdh, set.njh, set.bjh, set.sts}),
              (std::vector<int>{3301, 12, 2013, 5, 5}));
    CSortListCtrl& students = view->StudentList();
    ASSERT_EQ(students.GetItemCount(), 5);
    EXPECT_EQ(Row(students, 0), (std::vector<std::string>{"1", "S1", "学生1", "0", "未扫描", "1,2,3,4,5",
                                                          "1=0,0,0;2=0,0,0;3=0,0,0;4=0,0,0;5=0,0,0"}));
    EXPECT_EQ(view->ScoreList().GetItemCount(), 11);
    EXPECT_TRUE(view->GetDlgItem(1121).IsWindowVisible());
    ExpectTextsFit(view->Widget());
    Shoot(*view, "homework-screen-open");

    // Resetting: nothing selected, then every row.
    view->StudentList().SelectRow(1);
    driver.ExpectMessageBox(ui::IDYES, "确实要初始化考生:S2 的扫描数据吗?");
    view->OnResetStudent();
    // The row is unselected before its colour is read, so that the check concerns the reset colour
    // and not a selection highlight.
    students.SelectRow(1, false);
    EXPECT_EQ(students.CellBackColor(1, 0), RowColours::kResetBack);

    // Yes lets the close go through. The frame no longer holds the screen afterwards, so view is
    // not used past this point.
    driver.ExpectMessageBox(ui::IDYES, "确实要退出作业扫描吗");
    frame->ScreenFrame(Screen::HomeworkScan)->SendClose();
    EXPECT_EQ(frame->ScreenFrame(Screen::HomeworkScan), nullptr);
}

// The dialog body runs inside PressButton(1421), while the dialog is modal. Its checks come first,
// then the double click that ends it, and only then are the results on the screen compared.
TEST_F(ZyScanViewTest, QuestionSetDialogListsTheClassSetsAndHandsOneBack) {
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    driver.ExpectDialog(211, [&](ui::UiDialog& d) {
        auto& dlg = dynamic_cast<CSelTTDlg&>(d);
        EXPECT_EQ(ComboTexts(d.GetDlgItem(1426).Widget()),
                  (std::vector<std::string>{"2013学年第一学期", "2013学年第二学期"}));
        EXPECT_EQ(d.GetDlgItem(1426).GetCurSel(), 0);
        EXPECT_EQ(d.GetDlgItem(1012).GetCurSel(), 1); // the set's subject 02
        EXPECT_EQ(ComboTexts(d.GetDlgItem(1428).Widget()), (std::vector<std::string>{"2013.初一"}));
        EXPECT_EQ(ComboTexts(d.GetDlgItem(1429).Widget()), (std::vector<std::string>{"4班", "5班"}));
        EXPECT_EQ(d.GetDlgItem(1429).GetCurSel(), 1);
        EXPECT_EQ(dlg.GetClassNo(), 5);
        CSortListCtrl& sets = dlg.SetList();
        ASSERT_EQ(sets.GetItemCount(), 2);
        EXPECT_EQ(Row(sets, 0),
                  (std::vector<std::string>{"T16", "第二课", "3", "课外", "已扫描", "2013-09-02 10:00"}));
        // T15 is the set in use with five questions, and T16 above it has three; the difference
        // shows later whether the screen really changed sets.
        EXPECT_EQ(Row(sets, 1), (std::vector<std::string>{"T15", "第一课", "5", "课堂", "未扫描", ""}));
        ExpectTextsFit(d.Widget());
        Shoot(d, "homework-question-sets");

        // A term without grades empties the grade and class combos and keeps the sets.
        dlg.FillGrades(13);
        EXPECT_TRUE(ComboTexts(d.GetDlgItem(1428).Widget()).empty());
        EXPECT_TRUE(ComboTexts(d.GetDlgItem(1429).Widget()).empty());
        EXPECT_EQ(sets.GetItemCount(), 2);
        // Puts the term with grades back before a set is taken, because the set handed back is
        // expected to carry term 12, grade 2013 and class 5.
        dlg.FillGrades(12);

        dlg.OnSetDblClk(-1); // beside the rows: nothing
        // Answering No must leave the dialog running, so the same row can be double clicked again;
        // Yes then closes it with T16.
        driver.ExpectMessageBox(ui::IDNO, "该套题已扫描，\n确实要切换吗？");
        dlg.OnSetDblClk(0);
        EXPECT_TRUE(d.IsModalRunning());
        driver.ExpectMessageBox(ui::IDYES, "该套题已扫描");
        dlg.OnSetDblClk(0);
    });
    view->PressButton(1421);
    const TT& set = view->QuestionSet();
    EXPECT_EQ(set.tth, "T16");
    EXPECT_EQ(set.sts, 3);
    EXPECT_EQ((std::vector<int>{set.sxh, set.xxh, set.xdh, set.njh, set.bjh}),
              (std::vector<int>{1, 3301, 12, 2013, 5}));
    EXPECT_EQ(view->GetDlgItemText(1425), "T16");
    ASSERT_EQ(view->StudentList().GetItemCount(), 5);
    // Taking a set rebuilds the student rows to its question count: T16 has three questions, so
    // the five entries shrink to three.
    EXPECT_EQ(view->StudentList().GetItemText(0, CZyScanView::kColProblem), "1,2,3");
    EXPECT_EQ(view->StudentList().GetItemText(0, CZyScanView::kColScores), "1=0,0,0;2=0,0,0;3=0,0,0");
}

// Four pages with four outcomes: seat 01 gets three of its five questions, seat 09 is not in the
// class, seat 1 is the same student as 01 and so a repeat, and seat 02 gets all five.
TEST_F(ZyScanViewTest, OneSidedRunFilesCardsQuestionsAndFailures) {
    Feed({Card(0, "01", "1", {"2", "1", "0"}), Card(0, "09", "1", {"1"}), Card(0, "1", "1", {"2"}),
          Card(0, "02", "1", {"2", "2", "2", "1", "0"})});
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    Scan(*view);
    // The count covers pages fed, not pages filed: two of these four end up as errors.
    EXPECT_EQ(view->RunSummary().substr(0, view->RunSummary().find('\n')), "当次扫描页数:4");

    CSortListCtrl& students = view->StudentList();
    for (int r : students.GetSelectedRows())
        students.SelectRow(r, false);
    // Marks 2, 1 and 0 become the triples 2,1,1 then 1,1,2 then 0,1,2. Questions 4 and 5 are still
    // outstanding, so the state stays at scanning instead of complete.
    EXPECT_EQ(Row(students, 0), (std::vector<std::string>{"1", "S1", "学生1", "1", "正在扫描", "4,5",
                                                          "1=2,1,1;2=1,1,2;3=0,1,2"}));
    EXPECT_EQ(students.CellBackColor(0, 0), ui::UiRgb(255, 0, 0));
    EXPECT_EQ(Row(students, 1)[4], "扫描完成");
    EXPECT_EQ(Row(students, 1)[5], "");
    EXPECT_EQ(students.CellBackColor(1, 0), RowColours::kCompletedBack);
    EXPECT_EQ(Names(SetDir("zyk/S1")), (std::vector<std::string>{"S1_1.jpg"}));
    // One cut image per question, with the question number in the middle of the name; S1 has three
    // and S2 five.
    EXPECT_EQ(Names(SetDir("cqk/S1")), (std::vector<std::string>{"S1_1_1.jpg", "S1_2_1.jpg", "S1_3_1.jpg"}));
    EXPECT_EQ(Names(SetDir("cqk/S2")).size(), 5u);
    const std::vector<std::string> backup = Names(SetDir("backup"));
    // File names start with the running number of the page, from 1001. Pages 1 and 4 were
    // accepted, so 1001 and 1004 are here while 1002 and 1003 went to the error folder.
    ASSERT_EQ(backup.size(), 2u);
    EXPECT_EQ(backup[0].substr(0, 10), "1001_1001_");
    EXPECT_EQ(backup[1].substr(0, 10), "1004_1004_");

    // The seat not in the class and the page scanned twice are filed with their side files.
    EXPECT_EQ(ErrorMessages(),
              (std::vector<std::string>{"学生不存在当前班级，座位号是:09", "该作业卡已扫描"}));
    const std::vector<std::string> errors = Names(SetDir("error"));
    // Two refused pages give four files, an image and a side file each.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0].substr(0, 10), "1002_1002_");
    EXPECT_EQ(SideText(SetDir("error/") + errors[0], "ssxh"), "1002");
    EXPECT_EQ(view->ErrorList().GetItemCount(), 2);
    // The repeated page was not added to the card of S1, which still has its single page.
    ASSERT_EQ(view->Cards().at("S1").GetPageCount(), 1);

    // A click on the student shows the card and its scores.
    students.SelectRow(0);
    view->ShowStudent(0);
    EXPECT_EQ(ComboTexts(view->GetDlgItem(1483).Widget()), (std::vector<std::string>{"1"}));
    EXPECT_NE(view->ImageView().GetImage(), nullptr);
    EXPECT_EQ(view->ScoreList().GetItemText(0, 1), "2");
    EXPECT_EQ(view->ScoreList().GetItemText(1, 1), "1");
    EXPECT_EQ(view->ScoreList().GetItemText(2, 1), "0");
    // Question 4 was on no scanned page, so its score is blank and not 0, which is a real mark
    // here.
    EXPECT_EQ(view->ScoreList().GetItemText(3, 1), "");
    Shoot(*view, "homework-screen-after-run");
    // A student without a card clears the view.
    view->ShowStudent(4);
    EXPECT_EQ(view->ImageView().GetImage(), nullptr);
    EXPECT_TRUE(ComboTexts(view->GetDlgItem(1483).Widget()).empty());
}

// Page 2 arrives first with two questions, then page 1 with three. The card must end in page order
// whatever the feeding order, and page 2 has to move its scores and cut images up to make room.
TEST_F(ZyScanViewTest, EarlierCardPageRenumbersTheLaterOnesCuts) {
    Feed({Card(0, "01", "2", {"1", "0"}), Card(0, "01", "1", {"2", "2", "2"})});
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    Scan(*view);
    const XS_ZYK card = view->Cards().at("S1");
    ASSERT_EQ(card.GetPageCount(), 2);
    EXPECT_EQ(card.pages[0].zypno, "1");
    // Page 1 takes questions 1 to 3, so page 2 starts at 1 + 3 = 4 and its two cuts end up as
    // S1_4_1 and S1_5_1.
    EXPECT_EQ(card.pages[1].startNo, 4);
    EXPECT_EQ(view->StudentList().GetItemText(0, CZyScanView::kColScores),
              "1=2,1,1;2=2,1,1;3=2,1,1;4=1,1,2;5=0,1,2");
    EXPECT_EQ(view->StudentList().GetItemText(0, CZyScanView::kColState), "扫描完成");
    EXPECT_EQ(Names(SetDir("zyk/S1")), (std::vector<std::string>{"S1_1.jpg", "S1_2.jpg"}));
    EXPECT_EQ(Names(SetDir("cqk/S1")), (std::vector<std::string>{"S1_1_1.jpg", "S1_2_1.jpg", "S1_3_1.jpg",
                                                                 "S1_4_1.jpg", "S1_5_1.jpg"}));
}

// In this mode two images in a row make one sheet, so the eight images below are four sheets. A
// bad image must spoil only its own sheet and never shift the pairing of the next.
TEST_F(ZyScanViewTest, TwoSidedRunPairsTheSidesOfEachSheet) {
    CParam::SCANTYPE = 1;
    Feed({// upright sheet of seat 1, card pages 1 and 2
          Card(0, "01", "1", {"2", "1", "0"}), Card(1, "", "", {"1", "2"}),
          // seat 2 fed upside down
          Card(0, "02", "3", {"1"}, true), Card(1, "", "", {"2", "2", "2"}, true),
          // a first side that cannot be read
          BlankPage(), Card(1, "", "", {"1"}),
          // seat 4 fed back first
          Card(1, "", "", {"1"}), Card(0, "04", "1", {"2"})});
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    Scan(*view);

    const XS_ZYK first = view->Cards().at("S1");
    ASSERT_EQ(first.GetPageCount(), 2);
    EXPECT_EQ(first.pages[1].page, "2");
    EXPECT_EQ(first.pages[1].face, "0");
    // The back gets the card page number after its front: front 1 gives 2 here, and front 3 gives
    // 4 for seat 2 below.
    EXPECT_EQ(first.pages[1].zypno, "2");
    // The back's questions continue after the front's three, so its marks 1 and 2 land on
    // questions 4 and 5 and complete the set.
    EXPECT_EQ(view->StudentList().GetItemText(0, CZyScanView::kColScores),
              "1=2,1,1;2=1,1,2;3=0,1,2;4=1,1,2;5=2,1,1");
    EXPECT_EQ(view->StudentList().GetItemText(0, CZyScanView::kColState), "扫描完成");
    const XS_ZYK turned = view->Cards().at("S2");
    ASSERT_EQ(turned.GetPageCount(), 2);
    EXPECT_EQ(turned.pages[0].status, HomeworkRules::kTurned);
    EXPECT_EQ(turned.pages[1].page, "2");
    EXPECT_EQ(turned.pages[1].face, "0");
    EXPECT_EQ(turned.pages[1].zypno, "4");
    // One question on the front and three on the back make four, so the upside-down sheet lost
    // none of them.
    EXPECT_EQ(turned.CountQuestions(), 4);
    EXPECT_EQ(view->Cards().count("S4"), 0u);

    const std::vector<std::string> messages = ErrorMessages();
    // Two bad sheets give two messages each, in feeding order. For the blank front, the message of
    // its back repeats the front's own message after a prefix.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].rfind("生成页错误:", 0), 0u) << messages[0];
    EXPECT_EQ(messages[1], "双面扫前一页识别出错!" + messages[0]);
    EXPECT_EQ(messages[2], "座位号为空,请检查作业卡!");
    EXPECT_EQ(messages[3].rfind("背面识别出错!", 0), 0u) << messages[3];
    // The prefix alone is not enough; a reason has to follow it.
    EXPECT_GT(messages[3].size(), std::string("背面识别出错!").size());
}

// A page that can be neither assigned to a student nor moved to the error folder must not be lost.
// Seat 09 is unknown, which sends the page to that folder, and the folder is read-only for the
// first attempt.
TEST_F(ZyScanViewTest, StoredCardThatCannotBeFiledStaysInTheScanFolder) {
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    const std::string scan = SetDir("scan/1001_1001_5.jpg");
    ASSERT_TRUE(cv::imwrite(scan, Card(0, "09", "1", {"1"})));
    ASSERT_EQ(chmod(SetDir("error").c_str(), 0555), 0);
    {
        // A process with root's rights can write in spite of mode 0555, so the override is given
        // up for the call that has to fail.
        NoPermissionOverride lowered;
        driver.ExpectMessageBox(ui::IDOK, "保存图片失败");
        driver.ExpectMessageBox(ui::IDOK, "错误图片保存失败,图片仍在扫描文件夹中");
        EXPECT_EQ(view->ProcessImageFile(0, scan, 1001, 1001, CZyScanView::kModeWalk),
                  CZyScanView::kModeWalk);
    }
    // Write permission comes back before the second attempt, which repeats the same call on the
    // scan file that was kept.
    chmod(SetDir("error").c_str(), 0755);
    EXPECT_TRUE(fs::exists(scan));
    EXPECT_TRUE(Names(SetDir("error")).empty());

    // Filed once the folder takes it: the image and its side file, the scan copy gone.
    EXPECT_EQ(view->ProcessImageFile(0, scan, 1001, 1001, CZyScanView::kModeWalk), CZyScanView::kModeWalk);
    EXPECT_FALSE(fs::exists(scan));
    EXPECT_EQ(Names(SetDir("error")), (std::vector<std::string>{"1001_1001_5.ini", "1001_1001_5.jpg"}));
    EXPECT_EQ(SideText(SetDir("error/1001_1001_5.ini"), "msg"), "学生不存在当前班级，座位号是:09");

    // The side file goes with its image into the backup folder, whatever the folders are named.
    EXPECT_TRUE(view->MoveErrorToBackup(SetDir("error/1001_1001_5.jpg")));
    EXPECT_TRUE(Names(SetDir("error")).empty());
    // Backup ends up with the image alone.
    EXPECT_EQ(Names(SetDir("backup")), (std::vector<std::string>{"1001_1001_5.jpg"}));
}

// Student, set and subject numbers become parts of folder paths, so a value such as ../x, T/1 or
// .. could lead outside the intended folder. A bad student is left out and the other five still
// load; a bad set is refused as a whole.
TEST_F(ZyScanViewTest, NamesThatCannotBeFoldersAreRefused) {
    roster.push_back({"6", "../x", "坏"});
    driver.ExpectMessageBox(ui::IDOK, "这些学生的学号不能作为文件名");
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->StudentList().GetItemCount(), 5);

    TT bad = view->QuestionSet();
    bad.tth = "T/1";
    driver.ExpectMessageBox(ui::IDOK, "套题T/1不能使用");
    EXPECT_FALSE(view->SetQuestionSet(bad));
    EXPECT_EQ(view->QuestionSet().tth, "T15");
    // The set number is made valid again so that the subject number alone causes the second
    // refusal.
    bad.tth = "T15";
    bad.kmh = "..";
    driver.ExpectMessageBox(ui::IDOK, "科目号");
    EXPECT_FALSE(view->SetQuestionSet(bad));
    // The refusals come before any folder is made. T/1 used in a path would have left a folder T
    // under the grade.
    EXPECT_FALSE(fs::exists(home.file("x")));
    EXPECT_FALSE(fs::exists(CParam::PICDIR.get() + "/12/3301/2013/T"));
}

// An empty set number is accepted by SetQuestionSet and stopped only when the run starts.
TEST_F(ZyScanViewTest, ScanRunNeedsStudentsAndASet) {
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    TT set = view->QuestionSet();
    set.tth.clear();
    ASSERT_TRUE(view->SetQuestionSet(set));
    driver.ExpectMessageBox(ui::IDOK, "请选择套题");
    view->PressButton(1002);
    // SetQuestionSet fills the student list from the roster, so the roster is emptied first and
    // the set taken again to get an empty list.
    roster.clear();
    set.tth = "T15";
    ASSERT_TRUE(view->SetQuestionSet(set));
    EXPECT_EQ(view->StudentList().GetItemCount(), 0);
    driver.ExpectMessageBox(ui::IDOK, "没有学生需要扫描");
    view->PressButton(1002);
    // Still empty after both presses, so neither of them started a run.
    EXPECT_TRUE(view->RunSummary().empty());
}

TEST_F(ZyScanViewTest, ScannerSetUpFollowsTheSettings) {
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    struct Case {
        int chkRgb, colour, chkRes;
        float sizeX;
        int chkFilter, filter;
        bool setPixel;
        int pixel;
        bool setRes, setFilter;
    };
    // The pixel type is passed on only with CHK_RGB on, and a resolution only with CHK_RESOLUTION
    // on. Filters 0 to 3 count as set when CHK_FILTER is on; 5 does not.
    const Case cases[] = {
        {1, 0, 0, 200, 0, 0, true, 0, false, false}, {1, 1, 1, 150.7f, 1, 3, true, 1, true, true},
        {1, 2, 0, 200, 1, 0, true, 2, false, true},  {0, 2, 0, 200, 1, 5, false, 2, false, false},
        {0, 0, 0, 200, 1, 1, false, 0, false, true}, {0, 0, 0, 200, 1, 2, false, 0, false, true},
    };
    for (const Case& c : cases) {
        CParam::CHK_RGB = c.chkRgb;
        CParam::scolortype = c.colour;
        CParam::CHK_RESOLUTION = c.chkRes;
        CParam::SIZEX = c.sizeX;
        CParam::SIZEY = c.sizeX;
        CParam::CHK_FILTER = c.chkFilter;
        CParam::sfiltercolor = c.filter;
        const CTwain::ScanSetup setup = view->BuildScanSetup();
        EXPECT_EQ(setup.setPixelType, c.setPixel);
        if (c.setPixel)
            EXPECT_EQ(setup.pixelType, c.pixel);
        EXPECT_EQ(setup.setResolution, c.setRes);
        if (c.setRes)
            EXPECT_EQ(static_cast<int>(setup.x), 150);
        // A setup passes as unfiltered in two ways: setFilter is off, or the filter lies outside 0
        // to 3.
        EXPECT_EQ(setup.setFilter && setup.filter >= 0 && setup.filter <= 3, c.setFilter) << c.filter;
        EXPECT_FALSE(setup.duplex);
    }
}

TEST_F(ZyScreenTest, DemoTeacherScansTheDemoClass) {
    TempDir data;
    InstallDemo(data);
    CParam::SCANTYPE = 1;
    // The demo cards: both sides of seats 1 and 2, as the run command renders them.
    Feed({Card(0, "01", "1", {"2", "2", "1"}), Card(1, "", "", {"2", "2", "1"}),
          Card(0, "02", "1", {"1", "2", "0"}), Card(1, "", "", {"1", "2", "0"})});
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDlgItemText(1099), "02.数学");
    EXPECT_EQ(view->GetDlgItemText(1425), "T15");
    ASSERT_EQ(view->StudentList().GetItemCount(), 6);
    EXPECT_EQ(view->StudentList().GetItemText(0, CZyScanView::kColName), "李明");

    driver.ExpectDialog(211, [&](ui::UiDialog& d) {
        auto& dlg = dynamic_cast<CSelTTDlg&>(d);
        ASSERT_EQ(dlg.SetList().GetItemCount(), 2);
        Shoot(d, "homework-demo-question-sets");
        dlg.OnSetDblClk(0);
    });
    view->PressButton(1421);
    EXPECT_EQ(view->QuestionSet().sts, 6);
    EXPECT_EQ(view->QuestionSet().xdh, 12);
    Scan(*view);
    CSortListCtrl& students = view->StudentList();
    // Each side carries three questions: the front fills 1 to 3 and the back 4 to 6. With all six
    // read, the card has two pages, nothing outstanding and the complete state.
    EXPECT_EQ(Row(students, 0),
              (std::vector<std::string>{"1", "20130501", "李明", "2", "扫描完成", "",
                                        "1=2,1,1;2=2,1,1;3=1,1,2;4=2,1,1;5=2,1,1;6=1,1,2"}));
    EXPECT_EQ(students.GetItemText(1, CZyScanView::kColProblem), "");
    EXPECT_EQ(students.GetItemText(2, CZyScanView::kColState), "未扫描");
    students.SelectRow(0);
    view->ShowStudent(0);
    Shoot(*view, "homework-demo-run");
}

// The demo's set T15, edited in a copy of the demo data to counts no card holds: each is refused
// by name when the teacher takes it, and the screen keeps the set and roster it had (T14 here).
// The preset of a login is held to the same bound.
TEST_F(ZyScreenTest, DemoSetWithACountNoCardHoldsIsRefused) {
    TempDir data;
    InstallDemo(data);
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    // The set of a row of the dialog, with the message that follows the double click.
    const auto takeSet = [&](int row, const char* message) {
        driver.ExpectDialog(211, [row](ui::UiDialog& d) { dynamic_cast<CSelTTDlg&>(d).OnSetDblClk(row); });
        // Row 1 raises a question that is answered Yes, and the set is taken; row 0 raises a
        // refusal that only has OK.
        driver.ExpectMessageBox(row == 1 ? ui::IDYES : ui::IDOK, message);
        view->PressButton(1421);
    };
    takeSet(1, "该套题已扫描"); // T14, four questions, scanned before
    ASSERT_EQ(view->QuestionSet().tth, "T14");
    CSortListCtrl& students = view->StudentList();
    ASSERT_EQ(students.GetItemCount(), 6);
    // Kept as the reference row: each refused set below must leave it unchanged.
    const std::vector<std::string> firstRow = Row(students, 0);
    EXPECT_EQ(firstRow[CZyScanView::kColProblem], "1,2,3,4");

    // The largest 32-bit int, a large count, a negative one, and one that does not fit in 32 bits
    // at all.
    for (const char* count : {"2147483647", "3000000", "-1", "99999999999"}) {
        TempDir edited;
        const fs::path sets = fs::path(edited.str()) / "queries" / "91-homework-sets.txt";
        fs::copy(fs::path(TESSAL_DEMO_DIR) / "server", edited.str(), fs::copy_options::recursive);
        std::string text = ReadBytes(sets.string());
        // The tab after the 6 belongs to the search text, so the whole count field is replaced and
        // the columns after it stay in place.
        const std::string demoRow = "T15\t分数的加减\t6\t";
        ASSERT_NE(text.find(demoRow), std::string::npos);
        text.replace(text.find(demoRow), demoRow.size(), fmt::format("T15\t分数的加减\t{}\t", count));
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before InstallCopy reads the folder.
        std::ofstream(sets, std::ios::binary | std::ios::trunc) << text;
        TempDir served;
        std::string error;
        ASSERT_TRUE(peers::DemoFolder::InstallCopy(edited.str(), served.str(), *server, error)) << error;

        takeSet(0, "套题T15不能使用");
        EXPECT_EQ(driver.Pending(), 0u) << count;
        const std::vector<std::string> shown = driver.TakeShownTexts();
        ASSERT_FALSE(shown.empty()) << count;
        // The queued expectation covers only the start of the message; the reason, a count beyond
        // what a card holds, is checked here.
        EXPECT_NE(shown.back().find("超出了作业卡能容纳的范围"), std::string::npos) << shown.back();
        EXPECT_EQ(view->QuestionSet().tth, "T14") << count;
        EXPECT_EQ(view->QuestionSet().sts, 4) << count;
        EXPECT_EQ(view->GetDlgItemText(1425), "T14") << count;
        ASSERT_EQ(students.GetItemCount(), 6) << count;
        EXPECT_EQ(Row(students, 0), firstRow) << count;
    }

    TT preset = view->QuestionSet();
    // The bound is inclusive: kMaxQuestions is accepted and one more is refused, without going
    // through the dialog.
    preset.sts = HomeworkRules::kMaxQuestions + 1;
    driver.ExpectMessageBox(ui::IDOK, "套题T14不能使用");
    EXPECT_FALSE(view->SetQuestionSet(preset));
    preset.sts = HomeworkRules::kMaxQuestions;
    EXPECT_TRUE(view->SetQuestionSet(preset));
}
