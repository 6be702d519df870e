/*
 * Drives the batch recognition screen through its buttons, keys and list, with page images
 * rendered from the test template and a server double supplying the site and its examinees. A test
 * files images and scripts the examinee rows first, then opens the panel and presses refresh,
 * because the list stays empty until then. Recognising all rows runs as a walk that goes on while
 * messages are pumped; recognising the selected row is finished when the button press returns.
 * Results are read from the list cells and from the panel's map of result strings, which is also
 * what saving sends.
 */
#include "review/CKsOmrPanel.h"

#include "ReviewInput.h"
#include "ReviewScreenFixture.h"

#include "review/CPageOmr.h"
#include "tests/peers/server/KnownStatements.h"

#include <QTest>

#include <algorithm>

namespace {

class KsOmrPanelTest : public ReviewScreenTest {
protected:
    void SetUp() override {
        ReviewScreenTest::SetUp();
        // Has to follow the base set-up, which works out the template path and creates its folder.
        InstallTemplate();
        // xxh, mc, jc, sxh
        server->AnswerQuery(peers::known::Sites(peers::known::SiteCode::None, 0),
                            {{"1001", "第一中学", "一中", "44"}});
        server->Script("/scansaveksomr", peers::Reply().Int(1).Text("已保存"));
    }
    // Finds the examinee query by a word it contains, so the scripted rows are tied to the
    // statement in the shared list without repeating its text here. The first match is taken.
    static std::string SiteExaminees() {
        for (const std::string& s : peers::FixedStatements())
            if (s.find("tomrks") != s.npos)
                return s;
        return {};
    }
    // Examinees of site 1001: zkzh, xm, omrflag, qkflag, abcard, da0, da, ksh, omrstr, errmsg.
    void AnswerSite(const std::vector<std::vector<std::string>>& rows) {
        server->AnswerQuery(SiteExaminees(), rows);
    }
    // The flags follow from the result string: with "stored-1" the row has omrflag 1 and qkflag 0,
    // without a string 0 and 1. The name ends in the last digit of the number, so 26010102 becomes
    // 考生2.
    static std::vector<std::string> Examinee(const std::string& ksh, const std::string& omrstr = {}) {
        return {"Z" + ksh,
                "考生" + ksh.substr(ksh.size() - 1),
                omrstr.empty() ? "0" : "1",
                omrstr.empty() ? "1" : "0",
                "A",
                "",
                "",
                ksh,
                omrstr,
                ""};
    }
    CKsOmrPanel* OpenPanel() {
        auto* panel = Open<CKsOmrPanel>(Screen::BatchRecognize, kCmdBatchRecognize);
        // This only records the failure and goes on, so callers still need their own ASSERT before
        // using the pointer.
        EXPECT_NE(panel, nullptr);
        return panel;
    }
    static void WaitForWalk(CKsOmrPanel& panel) {
        // The walk needs the message loop to move on, so waiting means pumping. Running out of the
        // 60 seconds is recorded as a failure, but the test continues.
        EXPECT_TRUE(ui::UiApp::PumpUntil([&] { return !panel.Walking(); }, 60000));
    }
    std::string Cell(CKsOmrPanel& p, int row, int column) {
        return p.ExamineeList().GetItemText(row, column);
    }
};

TEST_F(KsOmrPanelTest, WalkRecognisesEveryRowAndSaveSendsThem) {
    FilePage("26010101", 0, {{"S#1-5", {"A", "B", "C", "D", "A"}}, {"M#6-8", {"AB", "C", "BD"}}});
    // Two marks in one column of the examinee number: that group cannot be read.
    FilePage("26010102", 0, {{"S#1-5", {"B", "B", "C", "A", "D"}}, {"KSH", {"12"}}}, false);
    // The third question is left blank and M#6-8 gets no marks at all, yet the page still counts
    // as readable.
    FilePage("26010103", 0, {{"S#1-5", {"C", "A", " ", "D", "B"}}});
    // One row for each outcome: read with an old string replaced, unreadable, read for the first
    // time, and no image on disk. Only the first and last bring a stored string, hence the two
    // entries after the refresh.
    AnswerSite({Examinee("26010101", "stored-1"), Examinee("26010102"), Examinee("26010103"),
                Examinee("26010104", "stored-4")});
    CKsOmrPanel* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    ui::UiWnd combo = panel->GetDlgItem(CKsOmrPanel::IDC_SITE);
    ASSERT_EQ(combo.GetCount(), 2);
    EXPECT_EQ(combo.GetLBText(1), "1001.第一中学");
    EXPECT_EQ(combo.GetCurSel(), 1); // the only site is chosen, but nothing is listed yet
    EXPECT_EQ(panel->ExamineeList().GetItemCount(), 0);
    EXPECT_EQ(panel->GetDlgItemText(CKsOmrPanel::IDC_SUBJECT), "01.语文");
    panel->PressButton(CKsOmrPanel::IDC_REFRESH);
    ASSERT_EQ(panel->ExamineeList().GetItemCount(), 4);
    EXPECT_EQ(Cell(*panel, 1, CKsOmrPanel::COL_STATUS), "0");
    EXPECT_EQ(Cell(*panel, 1, CKsOmrPanel::COL_ABSENT), "1");
    EXPECT_EQ(panel->StoredResults().size(), 2u);

    panel->PressButton(CKsOmrPanel::IDC_RECOGNIZE_ALL);
    // The walk is still running when the button press returns, so the disabled controls must be
    // checked before waiting for its end.
    for (int id :
         {CKsOmrPanel::IDC_REFRESH, CKsOmrPanel::IDC_RECOGNIZE_ALL, CKsOmrPanel::IDC_RECOGNIZE_SELECTED,
          CKsOmrPanel::IDC_SAVE, CKsOmrPanel::IDC_LIST, CKsOmrPanel::IDC_SITE, CKsOmrPanel::IDC_MODIFY})
        EXPECT_FALSE(panel->GetDlgItem(id).IsWindowEnabled()) << id;
    WaitForWalk(*panel);
    EXPECT_TRUE(panel->GetDlgItem(CKsOmrPanel::IDC_SAVE).IsWindowEnabled());
    EXPECT_EQ(Cell(*panel, 0, CKsOmrPanel::COL_STATUS), "1");
    EXPECT_EQ(Cell(*panel, 0, CKsOmrPanel::COL_ABSENT), "0");
    EXPECT_EQ(Cell(*panel, 0, CKsOmrPanel::COL_ERROR), "");
    EXPECT_EQ(Cell(*panel, 0, CKsOmrPanel::COL_ANSWERS), "S#1-5:A,B,C,D,A|M#6-8:AB,C,BD");
    EXPECT_EQ(Cell(*panel, 0, CKsOmrPanel::COL_CODES), "A,B,C,D,A,AB,C,BD");
    EXPECT_EQ(Cell(*panel, 1, CKsOmrPanel::COL_STATUS), "2");
    EXPECT_EQ(Cell(*panel, 1, CKsOmrPanel::COL_ERROR).rfind("识别KSH失败:", 0), 0u) << Cell(*panel, 1, 5);
    // A failed row still shows the answers that were read, but its codes stay empty.
    EXPECT_EQ(Cell(*panel, 1, CKsOmrPanel::COL_ANSWERS), "S#1-5:B,B,C,A,D|M#6-8: , , ");
    EXPECT_EQ(Cell(*panel, 1, CKsOmrPanel::COL_CODES), "");
    EXPECT_EQ(Cell(*panel, 2, CKsOmrPanel::COL_STATUS), "1");
    // Eight answers for questions 1 to 8: the blank third one keeps its place, and the three of
    // M#6-8 follow as blanks.
    EXPECT_EQ(Cell(*panel, 2, CKsOmrPanel::COL_CODES), "C,A, ,D,B, , , ");
    const std::string missing = CUtils::MakeImagePath(CParam::PICDIR, ".jpg", 2026, "01", "26010104", "1");
    EXPECT_EQ(Cell(*panel, 3, CKsOmrPanel::COL_STATUS), "3");
    EXPECT_EQ(Cell(*panel, 3, CKsOmrPanel::COL_ERROR), "图片不存在:" + missing);
    // The walk started from an empty map: the failed and missing rows keep no string.
    EXPECT_EQ(panel->StoredResults().size(), 2u);
    EXPECT_EQ(panel->StoredResults().count("26010102"), 0u);
    EXPECT_EQ(panel->StoredResults().count("26010104"), 0u);
    Shoot(*panel, "screen-219");

    // The expected box has to be registered before the press that brings it up.
    ui::UiTestDriver::Instance().ExpectMessageBox(ui::IDOK, "保存成功");
    panel->PressButton(CKsOmrPanel::IDC_SAVE);
    const auto saves = server->Requests("/scansaveksomr");
    ASSERT_EQ(saves.size(), 1u);
    // Four leading fields, the last being the row count, then eight for each row: the number,
    // columns 2 to 7 and the result string. Row 0 therefore fills 4 to 11 and row 1 fills 12 to
    // 19, which the fixed indexes below rely on.
    std::vector<std::string> golden = {"CHECK", "2026", "01", "4"};
    for (int row = 0; row < 4; ++row) {
        golden.push_back(Cell(*panel, row, CKsOmrPanel::COL_KSH));
        for (int column : {2, 3, 4, 5, 6, 7})
            golden.push_back(Cell(*panel, row, column));
        const auto stored = panel->StoredResults().find(Cell(*panel, row, CKsOmrPanel::COL_KSH));
        golden.push_back(stored == panel->StoredResults().end() ? "" : stored->second);
    }
    EXPECT_EQ(saves[0].fields()->Texts(), golden);
    EXPECT_EQ(golden[4], "26010101");
    EXPECT_EQ(golden[12], "26010102");
    EXPECT_EQ(golden[13], "2");
    EXPECT_EQ(golden[19], "");         // a failed row sends no result string
    EXPECT_NE(golden[11], "stored-1"); // the first row's string is its new one
}

TEST_F(KsOmrPanelTest, ClosingDuringTheWalkStopsIt) {
    std::vector<std::vector<std::string>> rows;
    FilePage("26010101", 0, {{"S#1-5", {"A", "B", "C", "D", "A"}}});
    const std::string image = CUtils::MakeImagePath(CParam::PICDIR, ".jpg", 2026, "01", "26010101", "1");
    for (int i = 10; i < 40; ++i) {
        const std::string ksh = "260102" + std::to_string(i);
        // One rendered page is copied under 30 numbers, which gives the walk enough rows to be
        // caught in the middle.
        std::filesystem::copy_file(image,
                                   CUtils::MakeImagePath(CParam::PICDIR, ".jpg", 2026, "01", ksh, "1"));
        rows.push_back(Examinee(ksh));
    }
    AnswerSite(rows);
    CKsOmrPanel* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    panel->PressButton(CKsOmrPanel::IDC_REFRESH);
    panel->PressButton(CKsOmrPanel::IDC_RECOGNIZE_ALL);
    // Waits for the first row only, so that the close comes while later rows are still to be done.
    ui::UiApp::PumpUntil([&] { return Cell(*panel, 0, CKsOmrPanel::COL_STATUS) == "1"; }, 60000);
    EXPECT_TRUE(panel->Walking());
    // The view goes away with its frame, so the panel pointer must not be used from here on.
    Close(Screen::BatchRecognize);
    EXPECT_EQ(frame->ScreenFrame(Screen::BatchRecognize), nullptr);
    // Lets anything the walk left in the message queue arrive after the view is gone.
    ui::UiApp::PumpFor(50);
}

TEST_F(KsOmrPanelTest, KeysSelectedRowAndCorrection) {
    // Only the first examinee gets an image; the second one shows what happens without a file.
    FilePage("26010101", 0, {{"S#1-5", {"A", "B", "C", "D", "A"}}});
    AnswerSite({Examinee("26010101"), Examinee("26010102")});
    CKsOmrPanel* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    panel->PressButton(CKsOmrPanel::IDC_MODIFY); // no row: nothing
    panel->PressButton(CKsOmrPanel::IDC_REFRESH);
    QWidget* list = panel->ExamineeList().Widget();
    QTest::keyClick(list, Qt::Key_Up); // nothing shown yet: nothing
    EXPECT_EQ(panel->CurrentRow(), -1);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(panel->CurrentRow(), 0);
    EXPECT_NE(panel->ImageView().GetImage(), nullptr);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down); // the last row: stays
    EXPECT_EQ(panel->CurrentRow(), 1);
    // The picture of row 0 must not stay on view beside a row that has none.
    EXPECT_EQ(panel->ImageView().GetImage(), nullptr);
    ui::UiTestInput::ClickRow(panel->GetDlgItem(CKsOmrPanel::IDC_LIST), 0);
    EXPECT_EQ(panel->CurrentRow(), 0);
    // Works on the row clicked just before; row 1 keeps its status 0.
    panel->PressButton(CKsOmrPanel::IDC_RECOGNIZE_SELECTED);
    EXPECT_EQ(Cell(*panel, 0, CKsOmrPanel::COL_STATUS), "1");
    EXPECT_EQ(Cell(*panel, 1, CKsOmrPanel::COL_STATUS), "0");
    // Registered before the double click below, which opens the editor; the handler then does the
    // person's part in it. The cast relies on IDD belonging to CPageOmr.
    ui::UiTestDriver::Instance().ExpectDialog(CPageOmr::IDD, [](ui::UiDialog& d) {
        auto& editor = static_cast<CPageOmr&>(d);
        // One row for each answer group, S#1-5 and M#6-8; the examinee number group is not among
        // them.
        EXPECT_EQ(editor.m_list.GetItemCount(), 2);
        EXPECT_NE(editor.m_view.GetImage(), nullptr);
        EditAnswers(editor.m_list, 0, "D,D,D,D,D");
        editor.PressButton(CPageOmr::IDC_SAVE);
    });
    ui::UiTestInput::ClickRow(panel->GetDlgItem(CKsOmrPanel::IDC_LIST), 0, 0, ui::UiTestInput::DoubleClick);
    // The saved correction replaces the whole string, including the untouched blanks of M#6-8, and
    // now ends with "|", which the recognised string does not. The codes are renewed with it.
    EXPECT_EQ(Cell(*panel, 0, CKsOmrPanel::COL_ANSWERS), "S#1-5:D,D,D,D,D|M#6-8: , , |");
    EXPECT_EQ(Cell(*panel, 0, CKsOmrPanel::COL_CODES), "D,D,D,D,D, , , ");
    EXPECT_EQ(Cell(*panel, 0, CKsOmrPanel::COL_STATUS), "1");
}

} // namespace
