/*
 * Runs the examinee picture dialog against image files written to disk, and checks how choosing a
 * block or a page changes the picture, the answer rows and the buttons. The fixture's Open must
 * come first in each test: it writes the pictures and loads the dialog with one tagged answer text
 * covering three pages. The tests then script the modal run, nested dialogs included, and read
 * m_result and m_output after DoModal. Ways out that differ in meaning may all return IDOK, so
 * m_result is what tells them apart.
 */
#include "review/CKsImageDLG.h"

#include "ReviewInput.h"
#include "ReviewServerFixture.h"
#include "common/CUtils.h"
#include "review/CPageOmr.h"
#include "review/ReviewPrompts.h"

#include <QTest>

namespace {

using Driver = ui::UiTestDriver;
using ui::UiTestInput;

// Holds the dialog as a member so that a test can still read its results after the modal run has
// ended.
class KsImage : public ReviewServerTest {
protected:
    // Returns void because the fatal ASSERT macros need that. The absent flag is a parameter so
    // that tests can compare "0" with an empty text.
    void Open(std::string absent = "0") {
        std::vector<CClips> clips;
        for (int k = 1; k <= 3; ++k) {
            CClips c;
            c.dth = "2";
            c.pageno = 1;
            c.kno = k;
            clips.push_back(c);
            // The second argument is the width, different for each picture, so a test can tell
            // from the column count which one was loaded: block 3 is 30 wide and page 2 is 92.
            std::vector<unsigned char> jpeg = Jpeg(60, 10 * k, 8);
            std::string error;
            std::string path = CutBlockImagePath(9, "01", "K1", c, ".jpg");
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            ASSERT_EQ(CUtils::SaveBufferToFile(error, path, jpeg.data(), jpeg.size()), 1);
        }
        for (int page = 1; page <= 3; ++page) {
            std::vector<unsigned char> jpeg = Jpeg(150 + 20 * page, 90 + page, 60);
            std::string error;
            std::string path =
                CUtils::MakeImagePath(CParam::PICDIR, CParam::TYPE, 9, "01", "K1", std::to_string(page));
            ASSERT_EQ(CUtils::SaveBufferToFile(error, path, jpeg.data(), jpeg.size()), 1) << error;
        }
        // Each page's answers stand between two copies of its tag, {1}...{1}, and the map names
        // the groups that belong to each page. Both have to agree for a page's rows to fill.
        dlg.SetExaminee(9, "01", "0001", "K1", "张三", 3, clips,
                        {{"1", {"S#1-3", "M#4-5", "S#6-7"}}, {"2", {"S#8-9"}}, {"3", {"S#10-10"}}},
                        "{1}S#1-3:A,B,C|M#4-5:AB,D|S#6-7:A,A|{1}{2}S#8-9:B,B|{2}{3}S#10-10:C|{3}", "A",
                        absent, "");
        dlg.m_user.rights = "111111111";
        dlg.m_user.km.dtkface = 3;
    }
    static CKsImageDLG& As(ui::UiDialog& d) { return static_cast<CKsImageDLG&>(d); }

    CKsImageDLG dlg;
};

TEST_F(KsImage, ThreeGroupsMakeTwoRowsWithTheirCellColours) {
    Open();
    Driver::Instance().ExpectDialog(CKsImageDLG::IDD, [](ui::UiDialog& d) {
        // A row holds two groups side by side: name and answers in columns 0 and 1, a divider in
        // column 2, then the next group in 3 and 4. Page 1 has three groups, so the right half of
        // its second row stays empty.
        CSortListCtrl& list = As(d).m_results;
        ASSERT_EQ(list.GetItemCount(), 2);
        EXPECT_EQ(list.GetItemText(0, 0), "单选1-3");
        EXPECT_EQ(list.GetItemText(0, 4), "AB,D");
        EXPECT_EQ(list.GetItemText(1, 1), "A,A");
        EXPECT_EQ(list.GetItemText(1, 3), "");
        EXPECT_EQ(list.CellBackColor(0, 0), CKsImageDLG::kGroupBack);
        EXPECT_EQ(list.CellBackColor(0, 4), CKsImageDLG::kResultBack);
        EXPECT_EQ(list.CellBackColor(1, 2), CKsImageDLG::kMiddleBack);
        EXPECT_EQ(list.CellTextColor(1, 1), CKsImageDLG::kText);
        EXPECT_EQ(list.CellBackColor(1, 3), list.m_backColor); // no second group: default colours
        EXPECT_EQ(d.GetDlgItemText(CKsImageDLG::IDC_ABSENT), "不缺考");
        EXPECT_EQ(d.GetDlgItemText(CKsImageDLG::IDC_AB), "A卡");
        EXPECT_EQ(d.GetDlgItemText(CKsImageDLG::IDC_DISPLAY), "1-3:A,B,C  4-5:AB,D  6-7:A,A  ");
        list.SelectRow(0, false);
        Shoot(d, "review_163_ks_image");
        QTest::keyClick(d.Widget(), Qt::Key_A); // a letter does not leave
        EXPECT_TRUE(d.IsModalRunning());
        QTest::keyClick(d.Widget(), Qt::Key_F4);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.m_result, 1);
}

TEST_F(KsImage, BlocksAndPagesSwitchTheButtonAndTheRows) {
    // An empty absent flag must read the same as "0", namely not absent.
    Open("");
    Driver::Instance().ExpectDialog(CKsImageDLG::IDD, [](ui::UiDialog& d) {
        CKsImageDLG& k = As(d);
        EXPECT_EQ(d.GetDlgItemText(CKsImageDLG::IDC_ABSENT), "不缺考");
        // Blocks and pages exclude each other. Choosing a block clears the page selection and the
        // answer rows and disables the modify button, since answers belong to a page; choosing a
        // page reverses this.
        UiTestInput::ClickRow(d.GetDlgItem(CKsImageDLG::IDC_CLIPS), 2);
        ASSERT_NE(k.m_view.GetImage(), nullptr);
        EXPECT_EQ(k.m_view.GetImage()->getMat().cols, 30); // the third block's picture
        EXPECT_FALSE(d.GetDlgItem(CKsImageDLG::IDC_MODIFY).IsWindowEnabled());
        EXPECT_EQ(k.m_results.GetItemCount(), 0);
        EXPECT_EQ(d.GetDlgItem(CKsImageDLG::IDC_PAGES).GetCurSel(), -1);
        EXPECT_EQ(d.GetDlgItemText(CKsImageDLG::IDC_PICTURE_BOX), "2大题第1页第3块");
        UiTestInput::ClickRow(d.GetDlgItem(CKsImageDLG::IDC_PAGES), 1);
        EXPECT_TRUE(d.GetDlgItem(CKsImageDLG::IDC_MODIFY).IsWindowEnabled());
        ASSERT_NE(k.m_view.GetImage(), nullptr);
        EXPECT_EQ(k.m_view.GetImage()->getMat().cols, 92); // page 2's picture
        EXPECT_EQ(k.m_results.GetItemCount(), 1);
        EXPECT_EQ(d.GetDlgItem(CKsImageDLG::IDC_CLIPS).GetCurSel(), -1);
        d.PressButton(CKsImageDLG::IDC_EXIT);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    // Leaving by the exit button gives 2, while F4 gives 1 in the test above, though DoModal
    // returns IDOK for both.
    EXPECT_EQ(dlg.m_result, 2);
}

TEST_F(KsImage, CorrectingPageTwoKeepsTheOtherPages) {
    Open();
    Driver::Instance().ExpectDialog(CKsImageDLG::IDD, [](ui::UiDialog& d) {
        CKsImageDLG& k = As(d);
        UiTestInput::ClickRow(d.GetDlgItem(CKsImageDLG::IDC_PAGES), 1, 0, UiTestInput::DoubleClick);
        // The expectation is set after the page is chosen and before the rows are double-clicked,
        // because the editor runs its own modal loop inside that second click.
        Driver::Instance().ExpectDialog(CPageOmr::IDD, [](ui::UiDialog& e) {
            auto& p = static_cast<CPageOmr&>(e);
            EXPECT_EQ(p.m_list.GetItemText(0, 1), "B,B");
            EditAnswers(p.m_list, 0, "C,D");
            Shoot(e, "review_179_page_omr");
            e.PressButton(CPageOmr::IDC_SAVE);
        });
        // A double-click on the page's rows opens the editor as the button does.
        UiTestInput::ClickRow(d.GetDlgItem(CKsImageDLG::IDC_RESULTS), 0, 1, UiTestInput::DoubleClick);
        EXPECT_EQ(k.m_results.GetItemText(0, 1), "C,D");
        d.PressButton(CKsImageDLG::IDC_SAVE_EXIT);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    // The edited text goes back between the {2} tags, and the text of pages 1 and 3 stays as it
    // was.
    EXPECT_EQ(dlg.m_output, "{1}S#1-3:A,B,C|M#4-5:AB,D|S#6-7:A,A|{1}{2}S#8-9:C,D|{2}{3}S#10-10:C|{3}");
}

TEST_F(KsImage, AnswerEntryReplacesOnlyTheOutput) {
    Open();
    Driver::Instance().ExpectDialog(CKsImageDLG::IDD, [](ui::UiDialog& d) {
        // This nested dialog must be expected before OnViewAnswers is called, as the call returns
        // only after it closes.
        Driver::Instance().ExpectDialog(155, [](ui::UiDialog& e) {
            EXPECT_EQ(e.GetDlgItemText(1161), ""); // the first group sits behind its page tag: not placed
            e.SetDlgItemText(1161, "ABC");
            e.SetDlgItemText(1166, "DE");
            e.SetDlgItemText(1194, "AB,D");
            e.PressButton(ui::IDOK);
        });
        As(d).OnViewAnswers();
        // The rows still show the old answers: the entry goes to m_output and not to the page's
        // text.
        EXPECT_EQ(As(d).m_results.GetItemText(0, 1), "A,B,C");
        d.PressButton(CKsImageDLG::IDC_EXIT);
    });
    dlg.DoModal();
    // The result covers the groups of page 1 without page tags, single choice first. AB,D becomes
    // 1,2,10 because D in the second question is 6 + 4.
    EXPECT_EQ(dlg.m_output, "S#1-3:ABC|S#6-7:DE|M#4-5:1,2,10");
}

} // namespace
