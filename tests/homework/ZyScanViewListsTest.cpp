// The homework screen's image lists as an operator works them: stored cards recognised again, failed
// cards entered by hand in the score dialog, corrections with "修改", and the folder commands of
// the unrecognised list's menu.
#include "ZyScanViewFixture.h"

#include "homework/CZyOmrDlg.h"
#include "scan_room/RowColours.h"
#include "tests/app/ReadOnlyFolder.h"
#include "tests/common/TestFiles.h"
#include "tests/review/ReviewInput.h"

#include <sys/stat.h>

namespace {

using Texts = std::vector<std::string>;

class ZyListsTest : public ZyScanViewTest {
protected:
    void Put(const std::string& path, const cv::Mat& card) { ASSERT_TRUE(cv::imwrite(path, card)); }
    // The error image's row, chosen alone.
    static void ChooseRow(CSortListCtrl& list, int column, const std::string& name) {
        for (int r : list.GetSelectedRows())
            list.SelectRow(r, false);
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (list.GetItemText(r, column) == name)
                list.SelectRow(r);
        ASSERT_EQ(list.GetSelectedRows().size(), 1u) << name;
    }
    static bool CommandsOn(CZyScanView& view) {
        for (int id : {1002, 1024, 1359, 1181, 1208, 1182, 1209, 1230, 1231, 1421})
            if (!view.GetDlgItem(id).IsWindowEnabled())
                return false;
        return true;
    }
    // Two cuts of one question: the same size and nearly the same pixels (both went through JPEG).
    static bool SameCut(const cv::Mat& a, const cv::Mat& b) {
        if (a.empty() || a.size() != b.size())
            return false;
        cv::Mat diff;
        cv::absdiff(a, b, diff);
        return cv::mean(diff)[0] < 4.0;
    }
    // The student's card page scores, box by box.
    static Texts Scores(const OMR_ZY& page, int count) {
        Texts texts;
        for (int i = 0; i < count; ++i)
            texts.push_back(page.items[static_cast<std::size_t>(i)].value);
        return texts;
    }
};

// Two-sided "识别全部" over the two sides of one card: the first, read as page 1, brings the second
// as its back, and both go to "backup"; a front whose back is missing is taken alone, silently.
TEST_F(ZyListsTest, RecognisingAllTakesTheBackOfEachCard) {
    CParam::SCANTYPE = 1;
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    Put(SetDir("scan/1001_1001_34567890.jpg"), Card(0, "01", "1", {"2", "1", "0"}));
    Put(SetDir("scan/1002_1002_34567890.jpg"), Card(1, "", "", {"1", "2"}));
    Put(SetDir("scan/1003_1003_34567890.jpg"), Card(0, "02", "1", {"1"}));
    Put(SetDir("scan/notes.png"), BlankPage());
    view->PressButton(1232);
    EXPECT_EQ(Column(view->ScanList(), 0),
              (Texts{"1001_1001_34567890.jpg", "1002_1002_34567890.jpg", "1003_1003_34567890.jpg"}));

    view->PressButton(1231);
    const XS_ZYK card = view->Cards().at("S1");
    ASSERT_EQ(card.GetPageCount(), 2);
    EXPECT_EQ(card.pages[1].zypno, "2");
    EXPECT_EQ(Scores(card.pages[1], 2), (Texts{"1", "2"}));
    EXPECT_EQ(view->Cards().at("S2").GetPageCount(), 1);
    EXPECT_EQ(view->StudentList().GetItemText(0, CZyScanView::kColScores),
              "1=2,1,1;2=1,1,2;3=0,1,2;4=1,1,2;5=2,1,1");
    EXPECT_EQ(Names(SetDir("scan")), (Texts{"notes.png"}));
    EXPECT_EQ(Names(SetDir("backup")),
              (Texts{"1001_1001_34567890.jpg", "1002_1002_34567890.jpg", "1003_1003_34567890.jpg"}));
    EXPECT_TRUE(Names(SetDir("error")).empty());
    EXPECT_EQ(view->ScanList().GetItemCount(), 0);
    EXPECT_TRUE(CommandsOn(*view));

    // A back chosen alone is a first side without a seat: filed as failed, no partner looked for.
    fs::rename(SetDir("backup/1002_1002_34567890.jpg"), SetDir("scan/1002_1002_34567890.jpg"));
    fs::rename(SetDir("backup/1001_1001_34567890.jpg"), SetDir("scan/1001_1001_34567890.jpg"));
    view->PressButton(1232);
    ChooseRow(view->ScanList(), 0, "1002_1002_34567890.jpg");
    view->PressButton(1230);
    EXPECT_EQ(Names(SetDir("scan")), (Texts{"1001_1001_34567890.jpg", "notes.png"}));
    EXPECT_EQ(ErrorMessages(), (Texts{"座位号为空,请检查作业卡!"}));
    EXPECT_EQ(Column(view->ErrorList(), 2), (Texts{"1002_1002_34567890.jpg"}));

    // Nothing chosen, nothing listed.
    for (int r : view->ScanList().GetSelectedRows())
        view->ScanList().SelectRow(r, false);
    driver.ExpectMessageBox(ui::IDOK, "请选择要处理的图片!");
    view->PressButton(1230);
    fs::remove(SetDir("scan/1001_1001_34567890.jpg"));
    view->PressButton(1232);
    driver.ExpectMessageBox(ui::IDOK, "没有图片需要处理");
    view->PressButton(1231);
}

// "处理选定" on failed cards: the score dialog over a seat that is not in the class, its 0 to 2
// check, and the card taken with the operator's seat; a page scanned twice, accepted by hand,
// replaces the stored page.
TEST_F(ZyListsTest, FailedCardsAreEnteredByHand) {
    Feed({Card(0, "01", "1", {"2", "1", "0"}), Card(0, "09", "1", {"1", "1"}),
          Card(0, "01", "1", {"0", "0", "0"})});
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    Scan(*view);
    CSortListCtrl& errors = view->ErrorList();
    ASSERT_EQ(errors.GetItemCount(), 2);
    EXPECT_EQ(Row(errors, 0)[0], "1002:1002");
    EXPECT_EQ(Row(errors, 0)[1], "学生不存在当前班级，座位号是:09");
    EXPECT_EQ(Row(errors, 1)[0], "1003:1003");
    EXPECT_EQ(Row(errors, 1)[1], "该作业卡已扫描");
    // An odd first number is a front whose back may be missing: red.
    errors.SelectRow(0, false);
    errors.SelectRow(1, false);
    EXPECT_EQ(errors.CellBackColor(1, 0), RowColours::kAlarmBack);
    EXPECT_NE(errors.CellBackColor(0, 0), RowColours::kAlarmBack);
    Shoot(*view, "homework-failed-list");

    const std::string seat09 = Row(errors, 0)[2];
    ChooseRow(errors, 2, seat09);
    driver.ExpectMessageBox(ui::IDYES, "学生不存在当前班级，座位号是:09\n要手动输入识别结果吗?");
    driver.ExpectDialog(CZyOmrDlg::IDD, [&](ui::UiDialog& d) {
        auto& dlg = dynamic_cast<CZyOmrDlg&>(d);
        ASSERT_NE(dlg.m_view.GetImage(), nullptr);
        EXPECT_EQ(d.GetDlgItemText(CZyOmrDlg::IDC_SEAT), "9");
        EXPECT_EQ(d.GetDlgItemText(CZyOmrDlg::IDC_MESSAGE), "学生不存在当前班级，座位号是:09");
        EXPECT_EQ(dlg.m_scoreList.GetItemText(1, 1), "1");
        Shoot(d, "homework-score-dialog-by-hand");
        TypeIntoCell(dlg.m_scoreList, 0, " 2");
        QTest::keyClick(dlg.m_scoreList.Editor(), Qt::Key_Return);
        TypeIntoCell(dlg.m_scoreList, 3, "3");
        QTest::keyClick(dlg.m_scoreList.Editor(), Qt::Key_Return);
        driver.ExpectMessageBox(ui::IDOK, "第4成绩非法，\n合法成绩在0跟2之间");
        d.PressButton(CZyOmrDlg::IDC_SAVE);
        EXPECT_TRUE(d.IsModalRunning());
        dlg.m_scoreList.SetItemText(3, 1, "");
        d.SetDlgItemText(CZyOmrDlg::IDC_SEAT, "3");
        d.PressButton(CZyOmrDlg::IDC_SAVE);
    });
    view->PressButton(1181);
    ASSERT_EQ(view->Cards().count("S3"), 1u);
    const OMR_ZY byHand = view->Cards().at("S3").GetPage(0);
    EXPECT_EQ(Scores(byHand, 4), (Texts{"2", "1", "", ""}));
    EXPECT_EQ(byHand.msg, "");
    EXPECT_EQ(view->StudentList().GetItemText(2, CZyScanView::kColScores), "1=2,1,1;2=1,1,2");
    EXPECT_EQ(view->StudentList().GetItemText(2, CZyScanView::kColPages), "1");
    EXPECT_EQ(Names(SetDir("zyk/S3")), (Texts{"S3_1.jpg"}));
    const Texts backup = Names(SetDir("backup"));
    EXPECT_NE(std::find(backup.begin(), backup.end(), seat09), backup.end());
    EXPECT_EQ(Column(errors, 1), (Texts{"该作业卡已扫描"}));
    EXPECT_EQ(Names(SetDir("error")).size(), 2u); // the other image and its side file
    EXPECT_TRUE(CommandsOn(*view));

    // The second copy of seat 1's page 1, accepted as it reads, replaces the first.
    ChooseRow(errors, 1, "该作业卡已扫描");
    driver.ExpectMessageBox(ui::IDYES, "该作业卡已扫描\n要手动输入识别结果吗?");
    driver.ExpectDialog(CZyOmrDlg::IDD, [](ui::UiDialog& d) { d.PressButton(CZyOmrDlg::IDC_SAVE); });
    view->PressButton(1181);
    ASSERT_EQ(view->Cards().at("S1").GetPageCount(), 1);
    EXPECT_EQ(Scores(view->Cards().at("S1").GetPage(0), 3), (Texts{"0", "0", "0"}));
    EXPECT_EQ(errors.GetItemCount(), 0);
    EXPECT_TRUE(Names(SetDir("error")).empty());

    // Declining the manual entry keeps the image where it was.
    Feed({Card(0, "08", "1", {"1"})});
    Scan(*view);
    ASSERT_EQ(errors.GetItemCount(), 1);
    errors.SelectRow(0);
    driver.ExpectMessageBox(ui::IDNO, "要手动输入识别结果吗?");
    view->PressButton(1181);
    EXPECT_EQ(errors.GetItemCount(), 1);
    driver.ExpectMessageBox(ui::IDOK, "请选择要处理的图片!");
    errors.SelectRow(0, false);
    view->PressButton(1181);
}

// A failed image whose side file cannot be removed ends "处理全部" there with the reason; the
// commands are on again and both lists show the folders as they are.
TEST_F(ZyListsTest, SideFileThatCannotBeRemovedEndsTheCommand) {
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    Put(SetDir("error/1001_1001_5.jpg"), Card(0, "01", "1", {"1"}));
    // A side file that cannot go: a folder of that name with something in it.
    fs::create_directories(SetDir("error/1001_1001_5.ini"));
    WriteBytes(SetDir("error/1001_1001_5.ini/keep"), "x");
    Put(SetDir("error/1003_1003_5.jpg"), Card(0, "02", "1", {"1"}));
    WriteBytes(SetDir("error/1003_1003_5.ini"), "[MSG]\nssxh=1003\nscanxh=1003\nmsg=x\n");
    Put(SetDir("scan/1005_1005_5.jpg"), Card(0, "04", "1", {"1"}));
    view->PressButton(1180);
    view->PressButton(1232);
    ASSERT_EQ(view->ErrorList().GetItemCount(), 2);
    // No readable side file: red, no number.
    EXPECT_EQ(Row(view->ErrorList(), 0), (Texts{"", "", "1001_1001_5.jpg"}));
    EXPECT_EQ(view->ErrorList().CellBackColor(0, 0), RowColours::kAlarmBack);

    driver.ExpectMessageBox(ui::IDOK, "删除文件失败:\n" + SetDir("error/1001_1001_5.ini"));
    view->PressButton(1208);
    EXPECT_TRUE(CommandsOn(*view));
    EXPECT_EQ(view->Cards().count("S1"), 1u);
    EXPECT_EQ(view->Cards().count("S2"), 0u); // the command ended before it
    EXPECT_EQ(Column(view->ErrorList(), 2), (Texts{"1003_1003_5.jpg"}));
    EXPECT_EQ(Column(view->ScanList(), 0), (Texts{"1005_1005_5.jpg"}));
    EXPECT_EQ(Names(SetDir("backup")), (Texts{"1001_1001_5.jpg"}));
}

// "修改" on the card shown: the checks in the order the operator meets them, "x" kept as typed, a
// blank cell left out, and the later page's questions renumbered with their images cut again.
TEST_F(ZyListsTest, CorrectingScoresRebuildsTheCard) {
    Feed({Card(0, "01", "1", {"2", "1", "0"}), Card(0, "01", "2", {"1", "0"}), Card(0, "02", "1", {"2"})});
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    Scan(*view);
    CSortListCtrl& students = view->StudentList();
    CEditListCtrl& scores = view->ScoreList();
    const auto unselect = [&] {
        for (int r : students.GetSelectedRows())
            students.SelectRow(r, false);
    };
    const auto type = [&](const Texts& cells) {
        for (int r = 0; r < scores.GetItemCount(); ++r)
            scores.SetItemText(r, 1,
                               r < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(r)] : "");
    };
    const cv::Mat oldFourth = cv::imread(SetDir("cqk/S1/S1_4_1.jpg"), cv::IMREAD_GRAYSCALE);
    const cv::Mat oldFifth = cv::imread(SetDir("cqk/S1/S1_5_1.jpg"), cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(oldFourth.empty());

    struct Case {
        Texts cells;
        int student; // -1: none chosen
        int page;    // combo index to choose, -1: none
        const char* refusal;
    };
    const Case refused[] = {
        {{"1", "3"}, 0, 0, "第2题分数必须在0到2之间"},
        {{"-1"}, 0, 0, "第1题分数必须在0到2之间"},
        {{"", " "}, 0, 0, "请输入成绩串"},
        {{"1"}, -1, 0, "请选择要修改的学生"},
        {{"1"}, 0, -1, "请选择要修改的作业卡"},
        {{"1"}, 3, 0, "该学生没有识别成功的作业卡"},
        {{"1"}, 1, 1, "非法作业卡"}, // seat 2 has one page; the combo still shows seat 1's second
    };
    for (const Case& c : refused) {
        unselect();
        students.SelectRow(0);
        view->ShowStudent(0);
        view->GetDlgItem(1483).SetCurSel(c.page < 0 ? 0 : c.page);
        if (c.page < 0)
            view->GetDlgItem(1483).ResetContent();
        unselect();
        if (c.student >= 0)
            students.SelectRow(c.student);
        type(c.cells);
        driver.ExpectMessageBox(ui::IDOK, c.refusal);
        view->PressButton(1408);
    }
    EXPECT_EQ(view->Cards().at("S1").CountQuestions(), 5);

    // Page 1 of seat 1 gets a fourth question: page 2's move from 4, 5 to 5, 6. The click on the
    // student shows the first page.
    unselect();
    students.SelectRow(0);
    view->GetDlgItem(1483).SetCurSel(0);
    view->ShowStudent(0);
    type({"x", "1", " ", "2"});
    view->PressButton(1408);
    const XS_ZYK card = view->Cards().at("S1");
    ASSERT_EQ(card.GetPageCount(), 2);
    EXPECT_EQ(Scores(card.pages[0], 4), (Texts{"x", "1", "", "2"}));
    EXPECT_EQ(card.pages[1].startNo, 4);
    EXPECT_EQ(students.GetItemText(0, CZyScanView::kColScores).substr(0, 4), "1=x,");
    EXPECT_EQ(students.GetItemText(0, CZyScanView::kColPages), "2");
    EXPECT_EQ(Names(SetDir("cqk/S1")),
              (Texts{"S1_1_1.jpg", "S1_2_1.jpg", "S1_3_1.jpg", "S1_4_1.jpg", "S1_5_1.jpg"}));
    // x, 1 and 2 make three questions as before: page 2 keeps its numbers.
    EXPECT_EQ(card.pages[0].GetQuestions().size(), 3u);

    type({"1", "1", "1", "2"});
    view->PressButton(1408);
    EXPECT_EQ(view->Cards().at("S1").pages[1].startNo, 5);
    EXPECT_EQ(Names(SetDir("cqk/S1")).size(), 6u);
    // Page 2's questions, cut again from its card image, under their new numbers.
    EXPECT_TRUE(SameCut(cv::imread(SetDir("cqk/S1/S1_5_1.jpg"), cv::IMREAD_GRAYSCALE), oldFourth));
    EXPECT_TRUE(SameCut(cv::imread(SetDir("cqk/S1/S1_6_1.jpg"), cv::IMREAD_GRAYSCALE), oldFifth));
    EXPECT_FALSE(SameCut(oldFourth, oldFifth));
    // The card shows the edited page again.
    EXPECT_EQ(view->GetDlgItem(1483).GetCurSel(), 0);
    EXPECT_EQ(scores.GetItemText(3, 1), "2");
    Shoot(*view, "homework-scores-corrected");

    // Page 1 down to two questions: page 2's become 3 and 4, and the cuts of 5 and 6 go.
    type({"1", "1"});
    view->PressButton(1408);
    EXPECT_EQ(view->Cards().at("S1").CountQuestions(), 4);
    EXPECT_EQ(Names(SetDir("cqk/S1")), (Texts{"S1_1_1.jpg", "S1_2_1.jpg", "S1_3_1.jpg", "S1_4_1.jpg"}));
    EXPECT_TRUE(SameCut(cv::imread(SetDir("cqk/S1/S1_3_1.jpg"), cv::IMREAD_GRAYSCALE), oldFourth));
}

// A scan shows the new page's scores with the page combo on that page, so that "修改" edits the page
// shown and not the one looked at before the scan; scores shown for another student than the one a
// refused scan selected are not written onto that student's card.
TEST_F(ZyListsTest, CorrectionAfterAScanEditsThePageShown) {
    Feed({Card(0, "01", "1", {"2", "1", "0"}), Card(0, "01", "2", {"1", "1"})});
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    Scan(*view);
    ui::UiWnd pages = view->GetDlgItem(1483);
    EXPECT_EQ(pages.GetCurSel(), 1);
    // The teacher looks at page 1, then scans page 3.
    pages.SetCurSel(0);
    view->ShowStudent(0);
    Feed({Card(0, "01", "3", {"0", "0"})});
    Scan(*view);
    EXPECT_EQ(ComboTexts(pages.Widget()), (Texts{"1", "2", "3"}));
    EXPECT_EQ(pages.GetCurSel(), 2);
    CEditListCtrl& scores = view->ScoreList();
    EXPECT_EQ(scores.GetItemText(0, 1), "0");
    EXPECT_EQ(scores.GetItemText(2, 1), "");
    Shoot(*view, "homework-page-three-scanned");
    scores.SetItemText(0, 1, "1");
    view->PressButton(1408);
    XS_ZYK card = view->Cards().at("S1");
    ASSERT_EQ(card.GetPageCount(), 3);
    EXPECT_EQ(Scores(card.pages[0], 3), (Texts{"2", "1", "0"}));
    EXPECT_EQ(Scores(card.pages[2], 3), (Texts{"1", "0", ""}));

    // Seat 2's page is shown, then a second copy of seat 1's page 1 is refused and selects seat 1.
    Feed({Card(0, "02", "1", {"2"}), Card(0, "01", "1", {"0", "0", "0"})});
    Scan(*view);
    EXPECT_EQ(view->StudentList().GetFirstSelectedRow(), 0);
    EXPECT_EQ(scores.GetItemText(0, 1), "2");
    driver.ExpectMessageBox(ui::IDOK, "请选择要修改的作业卡");
    view->PressButton(1408);
    card = view->Cards().at("S1");
    EXPECT_EQ(Scores(card.pages[0], 3), (Texts{"2", "1", "0"}));
}

// Menu 209 over the unrecognised list: without a set only the messages; only images of the image
// type move or go; a restore replaces a file of the same name; a file that cannot be moved is named.
TEST_F(ZyListsTest, FolderCommandsOfTheUnrecognisedList) {
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    // The menu command, then the boxes it shows answered in order.
    const auto menu = [&](int command, std::vector<std::pair<int, std::string>> boxes, int row = -1) {
        driver.ExpectMenu(command);
        for (const auto& [answer, text] : boxes)
            driver.ExpectMessageBox(answer, text);
        ui::UiTestInput::ClickRow(ui::UiWnd(view->ScanList().Widget()), row, 0, ui::UiTestInput::RightClick);
    };
    TT set = view->QuestionSet();
    const TT chosen = set;
    set.tth.clear();
    ASSERT_TRUE(view->SetQuestionSet(set));
    menu(32859, {{ui::IDOK, "请选择套题号"}});
    menu(32860, {{ui::IDOK, "请选择套题号"}});
    menu(32861, {{ui::IDOK, "套题不存在,请先选择套题"}});
    ASSERT_TRUE(view->SetQuestionSet(chosen));

    WriteBytes(SetDir("scan/1_1_5.jpg"), "scan");
    WriteBytes(SetDir("scan/2_2_5.tif"), "other type");
    WriteBytes(SetDir("backup/1_1_5.jpg"), "stale");
    view->PressButton(1232);
    menu(32859, {{ui::IDYES, "确实要将备份当前班级的套题图片吗?"}, {ui::IDOK, "备份图片成功"}});
    EXPECT_EQ(view->ScanList().GetItemCount(), 0);
    EXPECT_EQ(ReadBytes(SetDir("backup/1_1_5.jpg")), "scan");

    WriteBytes(SetDir("scan/1_1_5.jpg"), "older");
    menu(32861, {{ui::IDYES, "确实要恢复图片吗?"}, {ui::IDOK, "恢复成功!"}});
    EXPECT_EQ(ReadBytes(SetDir("scan/1_1_5.jpg")), "scan");
    EXPECT_EQ(Column(view->ScanList(), 0), (Texts{"1_1_5.jpg"}));

    // "backup" that takes nothing: the image stays and is named.
    chmod(SetDir("backup").c_str(), 0555);
    {
        NoPermissionOverride lowered;
        menu(32859, {{ui::IDYES, "确实要将备份当前班级的套题图片吗?"},
                     {ui::IDOK, "以下图片未能移到备份:\n1_1_5.jpg"}});
    }
    chmod(SetDir("backup").c_str(), 0755);
    EXPECT_EQ(Column(view->ScanList(), 0), (Texts{"1_1_5.jpg"}));

    WriteBytes(SetDir("backup/3_3_5.jpg"), "b");
    WriteBytes(SetDir("backup/4_4_5.tif"), "b");
    menu(32860, {{ui::IDYES, "确实要清除当前班级的套题图片吗?"}, {ui::IDOK, "清除备份图片成功!"}});
    EXPECT_EQ(Names(SetDir("backup")), (Texts{"4_4_5.tif"}));
    EXPECT_EQ(view->ScanList().GetItemCount(), 1);

    // Deleting: the chosen row, then all.
    WriteBytes(SetDir("scan/5_5_5.jpg"), "s");
    view->PressButton(1232);
    ASSERT_EQ(view->ScanList().GetItemText(1, 0), "5_5_5.jpg");
    menu(32862, {{ui::IDYES, "确实要删除所选图片吗?"}, {ui::IDOK, "删除成功"}}, 1);
    EXPECT_EQ(Column(view->ScanList(), 0), (Texts{"1_1_5.jpg"}));
    menu(32863, {{ui::IDYES, "确实要删除所有图片吗?"}, {ui::IDOK, "删除成功"}});
    EXPECT_EQ(Names(SetDir("scan")), (Texts{"2_2_5.tif"}));

    // The failed list's deletes take the side files along.
    WriteBytes(SetDir("error/7_7_5.jpg"), "e");
    WriteBytes(SetDir("error/7_7_5.ini"), "[MSG]\nssxh=7\n");
    view->PressButton(1180);
    driver.ExpectMessageBox(ui::IDYES, "确定要删除所有图片吗?");
    view->PressButton(1209);
    EXPECT_TRUE(Names(SetDir("error")).empty());
    EXPECT_EQ(view->ErrorList().GetItemCount(), 0);
}

// The demo run as the run command scans it: both sides of the class's cards, then a card of seat 09
// and seat 1's card again. The failed list shows both sides of each (fronts in red); the teacher
// enters the seat 09 card by hand for student 6, whose back comes along; the run restored from
// "backup" is recognised again.
TEST_F(ZyScreenTest, DemoFailedCardsAreEnteredByHand) {
    TempDir data;
    InstallDemo(data);
    CParam::SCANTYPE = 1;
    // scripts/demo/homework.txt: seat, then the three scores filled on both sides.
    const std::pair<const char*, Texts> cards[] = {
        {"01", {"2", "2", "1"}}, {"02", {"1", "2", "0"}}, {"03", {"2", "0", "2"}}, {"04", {"0", "1", "1"}},
        {"05", {"2", "2", "2"}}, {"09", {"1", "0", "2"}}, {"1", {"2", "2", "1"}}};
    std::vector<cv::Mat> pages;
    for (const auto& [seat, scores] : cards) {
        pages.push_back(Card(0, seat, "1", scores));
        pages.push_back(Card(1, "", "", scores));
    }
    Feed(pages);
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    driver.ExpectDialog(211, [](ui::UiDialog& d) { dynamic_cast<CSelTTDlg&>(d).OnSetDblClk(0); });
    view->PressButton(1421);
    Scan(*view);
    CSortListCtrl& students = view->StudentList();
    CSortListCtrl& errors = view->ErrorList();
    const Texts firstRow = Row(students, 0);
    EXPECT_EQ(firstRow[CZyScanView::kColState], "扫描完成");
    ASSERT_EQ(errors.GetItemCount(), 4);
    EXPECT_EQ(Column(errors, 0), (Texts{"1011:1011", "1012:1012", "1013:1013", "1014:1014"}));
    EXPECT_EQ(Column(errors, 1), (Texts{"学生不存在当前班级，座位号是:09", "学生不存在当前班级，座位号是:09",
                                        "该作业卡已扫描", "该作业卡已扫描"}));
    for (int r : errors.GetSelectedRows())
        errors.SelectRow(r, false);
    EXPECT_EQ(errors.CellBackColor(0, 0), RowColours::kAlarmBack);
    EXPECT_NE(errors.CellBackColor(1, 0), RowColours::kAlarmBack);

    errors.SelectRow(0);
    driver.ExpectMessageBox(ui::IDYES, "要手动输入识别结果吗?");
    driver.ExpectDialog(CZyOmrDlg::IDD, [](ui::UiDialog& d) {
        d.SetDlgItemText(CZyOmrDlg::IDC_SEAT, "6");
        d.PressButton(CZyOmrDlg::IDC_SAVE);
    });
    view->PressButton(1181);
    EXPECT_EQ(Row(students, 5), (Texts{"6", "20130506", "赵磊", "2", "扫描完成", "",
                                       "1=1,1,2;2=0,1,2;3=2,1,1;4=1,1,2;5=0,1,2;6=2,1,1"}));
    EXPECT_EQ(Column(errors, 0), (Texts{"1013:1013", "1014:1014"}));
    Shoot(*view, "homework-demo-by-hand");

    // The run again from "backup", after the class is put back to unscanned.
    driver.ExpectMessageBox(ui::IDYES, "确实要初始化所有考生的扫描数据吗?");
    view->SendCommand(32865);
    driver.ExpectMessageBox(ui::IDYES, "确实要恢复图片吗?");
    driver.ExpectMessageBox(ui::IDOK, "恢复成功!");
    view->SendCommand(32861);
    EXPECT_EQ(view->ScanList().GetItemCount(), 12); // five cards and the one entered by hand
    view->PressButton(1231);
    EXPECT_EQ(view->ScanList().GetItemCount(), 0);
    EXPECT_EQ(Row(students, 0), firstRow);
    EXPECT_EQ(students.GetItemText(4, CZyScanView::kColState), "扫描完成");
    // Seat 09 is not in the class: its card fails again, and its back, walked as a first side, has no
    // seat.
    EXPECT_EQ(Column(errors, 1), (Texts{"学生不存在当前班级，座位号是:09", "座位号为空,请检查作业卡!",
                                        "该作业卡已扫描", "该作业卡已扫描"}));
}

} // namespace
