#include "ScanViewRoomFixture.h"

#include "image/CGxImage.h"
#include "platform/ui/UiIds.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiTestInput.h"
#include "review/CViewOMRDlg.h"
#include "scan_room/ListCommandRules.h"

#include <QTest>

namespace {

using namespace ListCommandRules;

TEST(ListCommandRules, MissingPagesAndViewerTexts) {
    EXPECT_EQ(MissingPagesText("1010"), "缺第2页,缺第4页,");
    EXPECT_EQ(MissingPagesText("0000"), "缺第1页,缺第2页,缺第3页,缺第4页,");
    EXPECT_EQ(MissingPagesText("11"), "");
    for (auto [answers, shown] :
         {std::pair{"A", "A"}, std::pair{"", ""}, std::pair{"AB", "{1}AB{1}"},
          std::pair{"S#1-2:A,B", "{1}S#1-2:A,B{1}"}, std::pair{"{1}S#1-2:A,B{1}", "{1}S#1-2:A,B{1}"}})
        EXPECT_EQ(ViewerAnswerText(answers), shown) << answers;
}

class ScanViewListCmds : public ScanViewRoomTest {
protected:
    // Colours of a row's first and last cells (text, background).
    std::vector<ui::UiColor> Colours(int row) {
        CSortListCtrl& list = view->ExamineeList();
        return {list.CellTextColor(row, 0), list.CellBackColor(row, 0), list.CellTextColor(row, 12),
                list.CellBackColor(row, 12)};
    }
    static std::vector<ui::UiColor> Pair(ui::UiColor back) {
        const ui::UiColor text = ui::UiRgb(0x25, 0x28, 0x17);
        return {text, back, text, back};
    }
    std::vector<std::string> Row(int row) {
        std::vector<std::string> texts;
        for (int c = 0; c < 13; ++c)
            texts.push_back(view->ExamineeList().GetItemText(row, c));
        return texts;
    }
    // Selection colours hide a row's own: the commands run on a row that is selected, then left.
    void Run(int row, int command) {
        Select(view->ExamineeList(), row);
        view->SendCommand(command);
        view->ExamineeList().SelectRow(row, false);
    }
    int Grey() {
        CGxImage* image = view->ImageView().GetImage();
        return image == nullptr ? -1 : image->getMat().at<unsigned char>(0, 0);
    }
};

const ui::UiColor kAbsent = ui::UiRgb(0xEB, 0xE3, 0x83);
const ui::UiColor kCompleted = ui::UiRgb(0xC5, 0xFE, 0xBA);
const ui::UiColor kScanning = ui::UiRgb(0xCA, 0xEC, 0xEE);
const ui::UiColor kWhite = ui::UiRgb(0xFF, 0xFF, 0xFF);

// Absent and not absent as a table: the absent colours whatever the state; back to present, the
// colours of the state, white for an unscanned row; a present row is not asked about.
TEST_F(ScanViewListCmds, AbsentMarksAndTheirColours) {
    ASSERT_NE(OpenRoom(), nullptr);
    struct Case {
        std::string state, progress;
        ui::UiColor back;
    };
    const std::vector<Case> cases = {
        {"未扫描", "00", kWhite}, {"正在扫描", "10", kScanning}, {"已完成", "11", kCompleted}};
    for (std::size_t i = 0; i < cases.size(); ++i)
        AddRow(static_cast<int>(i) + 1, "2026000" + std::to_string(i + 1), "考生", cases[i].state,
               cases[i].progress);
    const auto plain = Colours(0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const int row = static_cast<int>(i);
        SCOPED_TRACE(cases[i].state);
        driver.ExpectMessageBox(ui::IDNO, "考生:2026000" + std::to_string(i + 1) + " 确实为缺考吗?");
        Run(row, 32792);
        EXPECT_EQ(view->ExamineeList().GetItemText(row, 6), "0");
        driver.ExpectMessageBox(ui::IDYES, "确实为缺考吗?");
        Run(row, 32792);
        EXPECT_EQ(view->ExamineeList().GetItemText(row, 6), "1");
        EXPECT_EQ(Colours(row), Pair(kAbsent));
        driver.ExpectMessageBox(ui::IDYES, "考生:2026000" + std::to_string(i + 1) + " 确实为不缺考吗?");
        Run(row, 32811);
        EXPECT_EQ(view->ExamineeList().GetItemText(row, 6), "0");
        EXPECT_EQ(Colours(row), Pair(cases[i].back));
        // Present already: nothing asked, nothing changed.
        Run(row, 32811);
        EXPECT_EQ(view->ExamineeList().GetItemText(row, 3), cases[i].state);
    }
    EXPECT_NE(plain, Pair(kWhite)) << "a row never scanned keeps the list's own colours";
    view->ExamineeList().SelectRow(0, false);
    for (int command : {32792, 32811, 32791, 32793, 32829}) {
        driver.ExpectMessageBox(ui::IDOK, "请选择考生!");
        view->SendCommand(command);
    }
}

// Initialising clears what scanning wrote and keeps seat, numbers, name, card, room, the stored
// images and the recognition strings.
TEST_F(ScanViewListCmds, InitialiseKeepsTheExamineeAndTheStoredImages) {
    ASSERT_NE(OpenRoom(), nullptr);
    AddRow(3, "20260003", "王五", "已完成", "11", "1", "{1}S#1-2:A,B{1}");
    AddRow(4, "20260004", "赵六", "正在扫描", "10", "0", "{1}S#1-2:C,D{1}");
    for (int row : {0, 1}) {
        view->ExamineeList().SetItemText(row, 5, "B");
        view->ExamineeList().SetItemText(row, 8, "1,2");
        view->ExamineeList().SetItemText(row, 9, "|页1已存在,被覆盖!");
        view->ExamineeList().SetItemText(row, 11, "有");
    }
    WriteImage(StoredPage("20260003", 1));
    const std::vector<std::string> initialised = {"3", "20260003", "王五", "未扫描", "00", "B",       "0",
                                                  "",  "",         "",     "9999",   "",   "20260003"};

    driver.ExpectMessageBox(ui::IDYES, "确实要初始化考生:20260003 的扫描数据吗?");
    Run(0, 32791);
    EXPECT_EQ(Row(0), initialised);
    EXPECT_EQ(Colours(0), Pair(kWhite));
    EXPECT_EQ(Row(1)[3], "正在扫描") << "only the selected row";
    EXPECT_TRUE(fs::exists(StoredPage("20260003", 1)));

    driver.ExpectMessageBox(ui::IDYES, "确实要初始化所有考生的扫描数据吗?");
    view->SendCommand(32801);
    EXPECT_EQ(Row(1)[0], "4");
    EXPECT_EQ(Row(1)[3], "未扫描");
    EXPECT_EQ(Row(1)[4], "00");
    EXPECT_EQ(Row(1)[7], "");

    view->ExamineeList().DeleteAllItems();
    driver.ExpectMessageBox(ui::IDOK, "没有数据需要初始化!");
    view->SendCommand(32801);
}

class ScanViewBlankPaper : public ScanViewListCmds {
protected:
    void SetUp() override {
        ScanViewListCmds::SetUp();
        user.km.dtkface = 4;
        CParam::SAVEDTK = 1;
        CParam::CLIP = 0;
        CParam::WIDTH = 8;
        // The program folder holds the blank pages as the build installs them.
        fs::copy_file(std::string(TESSAL_BLANK_PAGE_DIR) + "/A4_150.jpg", home.file("A4_150.jpg"));
    }
};

// A 4-page examinee with nothing scanned gets four blank pages in the examinee tree, the missing
// pages in the message column, every page present and the completed state.
TEST_F(ScanViewBlankPaper, StoresABlankPageForEveryMissingPage) {
    ASSERT_NE(OpenRoom(), nullptr);
    AddRow(1, "20260001", "张三", "未扫描", "0000");
    driver.ExpectMessageBox(ui::IDNO, "考生: 20260001 缺第1页,缺第2页,缺第3页,缺第4页,\n确实要补空白卷吗?");
    Run(0, 32793);
    EXPECT_FALSE(fs::exists(StoredPage("20260001", 1)));

    driver.ExpectMessageBox(ui::IDYES, "确实要补空白卷吗?");
    Run(0, 32793);
    const std::vector<std::string> row = Row(0);
    EXPECT_EQ(row[3], "已完成");
    EXPECT_EQ(row[4], "1111");
    EXPECT_EQ(row[6], "0");
    EXPECT_EQ(row[9], "缺第1页,缺第2页,缺第3页,缺第4页,");
    EXPECT_EQ(row[7], "") << "a blank page answers nothing";
    EXPECT_EQ(Colours(0), Pair(kCompleted));
    for (int page = 1; page <= 4; ++page) {
        const cv::Mat stored = cv::imread(StoredPage("20260001", page), cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(stored.empty()) << page;
        EXPECT_EQ(stored.cols, 1240);
        EXPECT_EQ(stored.rows, 1754);
        EXPECT_GE(cv::mean(stored)[0], 250.0);
    }
    driver.ExpectMessageBox(ui::IDOK, "该试卷已扫描完成,无需补空白卷");
    Run(0, 32793);
}

// Only the missing pages are filled; an absent examinee confirmed as absent keeps the row; a row
// without a missing page is completed with an empty list of pages.
TEST_F(ScanViewBlankPaper, FillsOnlyWhatIsMissingAndRespectsTheAbsentMark) {
    ASSERT_NE(OpenRoom(), nullptr);
    AddRow(1, "20260001", "张三", "正在扫描", "1010", "1");
    WriteImage(StoredPage("20260001", 1), 40);
    driver.ExpectMessageBox(ui::IDYES, "考生: 20260001当前标志为缺考,确实为缺考吗?");
    Run(0, 32793);
    EXPECT_EQ(Row(0)[4], "1010");
    EXPECT_EQ(Row(0)[6], "1");

    driver.ExpectMessageBox(ui::IDNO, "当前标志为缺考");
    driver.ExpectMessageBox(ui::IDYES, "考生: 20260001 缺第2页,缺第4页,\n确实要补空白卷吗?");
    Run(0, 32793);
    EXPECT_EQ(Row(0)[4], "1111");
    EXPECT_EQ(Row(0)[6], "0");
    EXPECT_EQ(Row(0)[9], "缺第2页,缺第4页,");
    EXPECT_EQ(GreyOf(StoredPage("20260001", 1)), 40) << "a scanned page is not replaced";
    EXPECT_TRUE(fs::exists(StoredPage("20260001", 4)));

    AddRow(2, "20260002", "李四", "正在扫描", "1111");
    driver.ExpectMessageBox(ui::IDYES, "考生: 20260002 \n确实要补空白卷吗?");
    Run(1, 32793);
    EXPECT_EQ(Row(1)[3], "已完成");
    EXPECT_EQ(Row(1)[9], "");
    EXPECT_FALSE(fs::exists(StoredPage("20260002", 1)));
}

// Without the installed blank page nothing is stored and the row keeps its missing pages.
TEST_F(ScanViewBlankPaper, AMissingBlankPageStoresNothing) {
    fs::remove(home.file("A4_150.jpg"));
    ASSERT_NE(OpenRoom(), nullptr);
    AddRow(1, "20260001", "张三", "未扫描", "0000");
    driver.ExpectMessageBox(ui::IDYES);
    driver.ExpectMessageBox(ui::IDOK, "空白卷图片不存在:\n" + home.file("A4_150.jpg"));
    Run(0, 32793);
    EXPECT_EQ(Row(0)[4], "0000");
    EXPECT_EQ(Row(0)[3], "未扫描");
}

// Looking through the examinees: the arrow keys show the next or the previous examinee's page and
// say where the list ends; a double click on an image list shows that image.
TEST_F(ScanViewListCmds, KeysAndDoubleClicksShowImages) {
    ASSERT_NE(OpenRoom(), nullptr);
    AddRow(1, "20260001", "张三", "已完成", "11");
    AddRow(2, "20260002", "李四", "已完成", "11");
    WriteImage(StoredPage("20260001", 1), 10);
    WriteImage(StoredPage("20260002", 1), 20);
    CSortListCtrl& list = view->ExamineeList();

    Select(list, 0);
    view->OnExamineeListKeyDown(ui::VK_DOWN);
    EXPECT_EQ(Grey(), 20);
    view->OnExamineeListKeyDown(ui::VK_SPACE);
    EXPECT_EQ(Grey(), 10);
    driver.ExpectMessageBox(ui::IDOK, "已是第一个学生");
    view->OnExamineeListKeyDown(ui::VK_UP);
    Select(list, 1);
    driver.ExpectMessageBox(ui::IDOK, "已是最后一个考生");
    view->OnExamineeListKeyDown(ui::VK_DOWN);
    view->OnExamineeListKeyDown(ui::VK_UP);
    EXPECT_EQ(Grey(), 10);

    // A click shows the row's page; a key pressed in the list reaches the command before the list
    // moves on.
    ui::UiTestInput::ClickRow(view->GetDlgItem(1034), 1);
    EXPECT_EQ(Grey(), 20);
    ui::UiTestInput::MoveFocus(view->GetDlgItem(1034));
    QTest::keyClick(list.Widget(), Qt::Key_Up);
    EXPECT_EQ(Grey(), 10);
    EXPECT_EQ(list.GetFirstSelectedRow(), 0);

    WriteImage(Scan() + "/1001_1001_5.jpg", 30);
    WriteImage(Error() + "/1003_1003_5.jpg", 50);
    view->PressButton(1232);
    view->PressButton(1180);
    ui::UiTestInput::ClickRow(view->GetDlgItem(1233), 0, 0, ui::UiTestInput::DoubleClick);
    EXPECT_EQ(Grey(), 30);
    ui::UiTestInput::ClickRow(view->GetDlgItem(1178), 0, 0, ui::UiTestInput::DoubleClick);
    EXPECT_EQ(Grey(), 50);
}

// The result viewer gets the row with page 1's untagged answers wrapped; an answer text saved with
// F5 goes back into the row, and the F5 that closed the viewer does not reach the screen.
TEST_F(ScanViewListCmds, ResultViewerTakesAndGivesBackTheAnswers) {
    ASSERT_NE(OpenRoom(), nullptr);
    AddRow(7, "20260007", "周七", "已完成", "11", "0", "S#1-2:A,B");
    driver.ExpectDialog(CViewOMRDlg::IDD, [](ui::UiDialog& d) {
        auto& dlg = static_cast<CViewOMRDlg&>(d);
        EXPECT_EQ(dlg.m_answers, "{1}S#1-2:A,B{1}");
        EXPECT_EQ(dlg.m_key, "20260007");
        EXPECT_EQ(dlg.m_pagesPerPaper, 2);
        EXPECT_EQ(dlg.m_firstPage, 1);
        d.PressButton(CViewOMRDlg::IDC_NO_SAVE_EXIT);
    });
    ui::UiTestInput::ClickRow(view->GetDlgItem(1034), 0, 0, ui::UiTestInput::DoubleClick);
    EXPECT_EQ(Row(0)[7], "S#1-2:A,B");

    driver.ExpectDialog(CViewOMRDlg::IDD, [](ui::UiDialog& d) {
        auto& dlg = static_cast<CViewOMRDlg&>(d);
        dlg.m_answers = "{1}S#1-2:A,C{1}{2}S#3-3:D{2}";
        QTest::keyClick(d.Widget(), Qt::Key_F5);
    });
    view->OnExamineeListDblClk(0);
    EXPECT_EQ(Row(0)[7], "{1}S#1-2:A,C{1}{2}S#3-3:D{2}");
    EXPECT_EQ(Row(0)[8], CUtils::JoinPageAnswers("{1}S#1-2:A,C{1}{2}S#3-3:D{2}", 2));
    EXPECT_FALSE(Row(0)[8].empty());
    // The first key after the viewer is swallowed; the next one works.
    QTest::keyClick(view->Widget(), Qt::Key_F8);
    driver.ExpectMessageBox(ui::IDOK, "没有未识别试卷需要识别!");
    QTest::keyClick(view->Widget(), Qt::Key_F8);

    // Nothing selected: no viewer.
    view->ExamineeList().SelectRow(0, false);
    view->OnExamineeListDblClk(0);
}

} // namespace
