/*
 * Runs the page answer editor, in which each group of a page is a list row whose answers are
 * edited in place. Saving checks the right to edit, then the number of answers in each group, and
 * rebuilds m_output from the group names and cells. m_result is 1 after a save and 2 after a
 * cancel, which leaves m_output empty.
 */
#include "review/CPageOmr.h"

#include "ReviewInput.h"
#include "tests/app/AppTestFixture.h"

#include <QTest>
#include <QTreeWidget>

namespace {

// Presets two groups with matching answers and full rights, so each test changes one condition.
struct Editor : CPageOmr {
    Editor() {
        m_groupNames = {"S#1-3", "M#4-5"};
        m_answers = "S#1-3:A,C,B|M#4-5:AB,D|";
        m_user.rights = "111111111";
    }
};

TEST_F(AppTest, PageOmrF4DuringAnEditSavesTheEditedText) {
    Editor dlg;
    ui::UiTestDriver::Instance().ExpectDialog(CPageOmr::IDD, [](ui::UiDialog& d) {
        auto& p = static_cast<CPageOmr&>(d);
        EXPECT_EQ(p.m_list.GetItemText(0, 0), "单选1-3");
        // The cell editor is still open when F4 reaches it, so saving has to take over the
        // unfinished text first or the old A,C,B would be kept.
        TypeIntoCell(p.m_list, 0, "D,D,D");
        QTest::keyClick(p.m_list.Editor(), Qt::Key_F4);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.m_result, 1);
    EXPECT_EQ(dlg.m_output, "S#1-3:D,D,D|M#4-5:AB,D|");
}

TEST_F(AppTest, PageOmrWithoutRightNineCannotSave) {
    Editor dlg;
    // The ninth character is the right to change answers. F4 bypasses the disabled button, so the
    // right is checked again on that path.
    dlg.m_user.rights = "111111110";
    ui::UiTestDriver::Instance().ExpectDialog(CPageOmr::IDD, [](ui::UiDialog& d) {
        EXPECT_FALSE(d.GetDlgItem(CPageOmr::IDC_SAVE).IsWindowEnabled());
        ui::UiTestDriver::Instance().ExpectMessageBox(ui::IDOK, "您没有权限修改答案");
        QTest::keyClick(d.Widget(), Qt::Key_F4);
        EXPECT_TRUE(d.IsModalRunning());
        d.PressButton(ui::IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(dlg.m_result, 2);
    EXPECT_EQ(dlg.m_output, "");
}

TEST_F(AppTest, PageOmrCountMismatchKeepsTheEditorOnThatCellAndEnterNeverCloses) {
    Editor dlg;
    ui::UiTestDriver::Instance().ExpectDialog(CPageOmr::IDD, [](ui::UiDialog& d) {
        auto& p = static_cast<CPageOmr&>(d);
        // One answer for the two questions 4 and 5 makes the save fail.
        EditAnswers(p.m_list, 1, "AB");
        ui::UiTestDriver::Instance().ExpectMessageBox(ui::IDOK,
                                                      "多选4-5\n定义的题目数有: 2  \n但识别结果数是: 1  ");
        d.PressButton(CPageOmr::IDC_SAVE);
        EXPECT_EQ(p.m_list.m_currentRow, 1);
        ASSERT_NE(p.m_list.Editor(), nullptr);
        EXPECT_TRUE(p.m_list.Editor()->isVisible());
        // Enter goes once to the cell editor and once to the dialog, since either could otherwise
        // trigger a default button.
        QTest::keyClick(p.m_list.Editor(), Qt::Key_Return);
        QTest::keyClick(d.Widget(), Qt::Key_Return);
        EXPECT_TRUE(d.IsModalRunning());
        TypeIntoCell(p.m_list, 1, "AB,C");
        QTest::keyClick(p.m_list.Editor(), Qt::Key_F4);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.m_output, "S#1-3:A,C,B|M#4-5:AB,C|");
}

TEST_F(AppTest, PageOmrWithoutGroupsSavesTheEmptyTextAndFillsBlanks) {
    CPageOmr none;
    none.m_user.rights = "111111111";
    ui::UiTestDriver::Instance().ExpectDialog(CPageOmr::IDD,
                                              [](ui::UiDialog& d) { d.PressButton(CPageOmr::IDC_SAVE); });
    EXPECT_EQ(none.DoModal(), ui::IDOK);
    EXPECT_EQ(none.m_result, 1);
    EXPECT_EQ(none.m_output, "");

    // A group with no answer text gets one space per question, so three questions give " , , " and
    // the count check still passes.
    CPageOmr blank;
    blank.m_user.rights = "111111111";
    blank.m_groupNames = {"S#1-3"};
    ui::UiTestDriver::Instance().ExpectDialog(CPageOmr::IDD,
                                              [](ui::UiDialog& d) { d.PressButton(CPageOmr::IDC_SAVE); });
    EXPECT_EQ(blank.DoModal(), ui::IDOK);
    EXPECT_EQ(blank.m_output, "S#1-3: , , |");
}

} // namespace
