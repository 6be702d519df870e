/*
 * Shows a recognised sheet in the result dialog and checks its list, the score request, the saving
 * of a standard answer and the export to a workbook. The shared Run helper opens the dialog, reads
 * the rows, hands both to the test and then cancels. Server replies are scripted before Run, and
 * the requests they answered are examined after it. Inside the test's part, a message box or file
 * choice is expected before the button press that brings it up.
 */
#include "review/COmrDialog.h"

#include "ReviewDialogFixture.h"
#include "SheetTestFolder.h"
#include "platform/ui/UiIds.h"
#include "tests/support/XlrdReadBack.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;
using Texts = std::vector<std::string>;

// Wraps the modal run so that a test states just its sheet and its steps.
class OmrDialog : public ReviewDialogTest {
protected:
    // Runs the dialog on sheet; inside, act gets the dialog and its list rows as shown.
    void Run(const OMR& sheet, const std::function<void(COmrDialog&, const Rows&)>& act) {
        COmrDialog dialog;
        dialog.m_user = user;
        dialog.SetOmr(sheet);
        ui::UiTestDriver::Instance().ExpectDialog(COmrDialog::IDD, [&](ui::UiDialog& d) {
            auto& omr = static_cast<COmrDialog&>(d);
            EXPECT_EQ(omr.Caption(), "OMR识别结果");
            // The rows are read before act runs, so they show the list as first filled, whatever
            // the test presses later.
            Rows rows;
            for (int r = 0; r < omr.m_list.GetItemCount(); ++r)
                rows.push_back({omr.m_list.GetItemText(r, 0), omr.m_list.GetItemText(r, 1)});
            act(omr, rows);
            d.PressButton(ui::IDCANCEL);
        });
        // Run closes the dialog itself, so IDCANCEL here also shows that no button pressed in act
        // ended it first.
        EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    }
    // Leaves the room and seat numbers unset; fields without text get no row, so the tests can add
    // them to see more rows.
    static OMR KeySheet(const std::string& answers) {
        OMR sheet;
        sheet.page = "1";
        sheet.kmh = "03";
        sheet.ksh = "440100001";
        sheet.ab = "B";
        sheet.kgstr = answers;
        return sheet;
    }
    ui::UiTestDriver& driver = ui::UiTestDriver::Instance();
};

TEST_F(OmrDialog, ListsTheSheetAndSendsScoreAndStandardAnswer) {
    // A reply begins with the result number and the server's text; for a score, the score itself
    // follows as a third item.
    server->Script("/scalckgval", peers::Reply().Int(1).Text("").Text("87.5"));
    server->Script("/ssavekgda", peers::Reply().Int(1).Text("ok"));
    Run(KeySheet("S#1-3:A,B,C|M#4-5:AB,CD"), [&](COmrDialog& d, const Rows& rows) {
        // The 1248 row joins the answers of both groups without their names, and that joined text
        // is also what goes to the server.
        EXPECT_EQ(rows, (Rows{{"页码", "1"},
                              {"科目号", "03"},
                              {"考生号", "440100001"},
                              {"缺考", "0"},
                              {"AB卡", "B"},
                              {"1248串", "A,B,C,AB,CD"},
                              {"单选1-3", "A,B,C"},
                              {"多选4-5", "AB,CD"}}));
        driver.ExpectMessageBox(ui::IDOK, "得分:87.5");
        d.PressButton(1293);
        driver.ExpectMessageBox(ui::IDOK, "答案保存成功");
        d.PressButton(ui::IDOK);
        EXPECT_TRUE(d.IsModalRunning()) << "saving keeps the dialog open";
    });
    // Both requests carry the same four texts. Subject, AB letter and joined answers come from the
    // sheet; the examinee number is not sent.
    const Texts sent{"2026", "03", "B", "A,B,C,AB,CD"};
    ASSERT_EQ(server->Requests("/scalckgval").size(), 1u);
    EXPECT_EQ(server->Requests("/scalckgval")[0].fields()->Texts(), sent);
    ASSERT_EQ(server->Requests("/ssavekgda").size(), 1u);
    EXPECT_EQ(server->Requests("/ssavekgda")[0].fields()->Texts(), sent);
}

// A failed sheet shows its error first; without answers there are no answer rows and the
// requests carry an empty answers text; a negative result shows the server's text.
TEST_F(OmrDialog, FailedSheetWithoutAnswersAndServerRefusals) {
    server->Script("/scalckgval", peers::MakeFailure(-1, "没有标准答案"));
    server->Script("/ssavekgda", peers::MakeFailure(-3, "考试已结束"));
    OMR sheet = KeySheet("");
    sheet.msg = "定位点识别失败";
    // With the number cleared, its row must vanish instead of showing an empty value. The
    // joined-answers row goes too, as there are no answers.
    sheet.ksh.clear();
    Run(sheet, [&](COmrDialog& d, const Rows& rows) {
        EXPECT_EQ(
            rows,
            (Rows{
                {"错误", "定位点识别失败"}, {"页码", "1"}, {"科目号", "03"}, {"缺考", "0"}, {"AB卡", "B"}}));
        driver.ExpectMessageBox(ui::IDOK, "没有标准答案");
        d.PressButton(1293);
        driver.ExpectMessageBox(ui::IDOK, "考试已结束");
        d.PressButton(ui::IDOK);
    });
    EXPECT_EQ(server->Requests("/scalckgval").at(0).fields()->Texts(), (Texts{"2026", "03", "B", ""}));
}

// "导出为Excel" writes the header and the list rows in order; a failed export shows why.
TEST_F(OmrDialog, ExportsTheListToAWorkbook) {
    SheetTestFolder folder;
    const std::string path = folder.file("key.xls");
    OMR sheet = KeySheet("S#1-3:A,B,C");
    sheet.ssh = "0012";
    sheet.zwh = "07";
    // Filled further inside the lambda, so the workbook can be compared only after Run has
    // returned.
    Rows expected{{"识别域", "识别结果"}};
    Run(sheet, [&](COmrDialog& d, const Rows& rows) {
        // KeySheet with one group gives seven rows; the room and seat numbers set above add two.
        ASSERT_EQ(rows.size(), 9u);
        expected.insert(expected.end(), rows.begin(), rows.end());
        driver.ExpectSaveFile(path);
        driver.ExpectMessageBox(ui::IDOK, "导出成功,文件路径:\n" + path);
        d.PressButton(1283);
        driver.ExpectSaveFile(std::nullopt); // cancelled: nothing happens
        d.PressButton(1283);
        // A plain text file under a workbook's name makes the export fail, and its content is read
        // again at the end to show that the refusal left it untouched.
        SheetTestFolder::Write(folder.file("notes.xls"), "notes");
        driver.ExpectSaveFile(folder.file("notes.xls"));
        driver.ExpectMessageBox(ui::IDOK, "is not a workbook that can be read");
        d.PressButton(1283);
    });
    // The sheet takes its name from the second header text.
    EXPECT_EQ(xlrdcheck::Dump(path), xlrdcheck::Expected({{"识别结果", expected}}));
    EXPECT_EQ(SheetTestFolder::Read(folder.file("notes.xls")), "notes");
}

} // namespace
