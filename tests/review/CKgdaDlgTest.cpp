/*
 * Exercises the answer dialog in two ways: its static text conversions are called directly, and
 * whole modal runs are driven through UiTestDriver. Multiple-choice answers appear in the boxes as
 * letters but travel as numbers, so a run decodes m_definitionIn into the boxes and GetAnswers
 * encodes them again. The steps of a run are handed to ExpectDialog before DoModal, since DoModal
 * returns only once those steps have closed the dialog.
 */
#include "review/CKgdaDlg.h"

#include "ReviewInput.h"
#include "tests/app/AppTestFixture.h"

#include <QWidget>

namespace {

TEST(CKgdaDlg, CodesAndCounts) {
    // Each question owns six numbers, A to F, so C in the second question is 6 + 3 = 9.
    EXPECT_EQ(CKgdaDlg::EncodeMultiAnswers("AB,C"), "1,2,9");
    EXPECT_EQ(CKgdaDlg::EncodeMultiAnswers("AB,,CD"), "1,2"); // the list ends at its empty item
    EXPECT_EQ(CKgdaDlg::EncodeMultiAnswers("aGB"), "2");      // only capitals A to F count
    EXPECT_EQ(CKgdaDlg::EncodeMultiAnswers(""), "");
    struct Decode {
        const char* codes;
        int n;
        const char* letters;
    };
    // 14 is 2 * 6 + 2, the B of question three; a question without a number becomes a space. 40
    // lies beyond the 12 numbers of two questions and adds nothing. An item that is 0 or not a
    // number gives Z, but a real letter in the same question wins, so "Z, ,3" reads as C.
    const Decode decodes[] = {
        {"1,2,9", 2, "AB,C"}, {"7,14", 3, " ,A,B"}, {"0", 2, "Z, "}, {"Z, ,3", 1, "C"},
        {"40,1", 2, "A, "},   {"x", 1, "Z"},        {"1,2", 0, ""},  {"-5,6", 1, "F"},
    };
    for (const Decode& d : decodes)
        EXPECT_EQ(CKgdaDlg::DecodeMultiAnswers(d.codes, d.n), d.letters) << d.codes;
    // 10000 one-character answers and the 9999 commas between them make 19999.
    EXPECT_EQ(CKgdaDlg::DecodeMultiAnswers("1", 2000000000).size(), 2u * 10000 - 1); // bounded

    struct Count {
        const char* group;
        int questions;
        const char* message;
    };
    // "AB,,CD" and "AB," both pass as two answers: the empty item takes a place, but what follows
    // it is not counted.
    const Count counts[] = {
        {"S#1-5:ABCDA", 5, ""},
        {"S#1-5:ABCD", 5, "单选1-5的题目数与答案数不一致,\n题目数为:5,\n答案数为:4"},
        {"S#1-2:A中", 2, ""}, // characters, not bytes
        {"M#71-72:AB,,CD", 2, ""},
        {"M#71-72:AB,", 2, ""},
        {"M#71-73:AB", 3, "多选71-73的题目数与答案数不一致,\n题目数为:3,\n答案数为:1"},
        {"M#71-71", 1, "多选71-71的题目数与答案数不一致,\n题目数为:1,\n答案数为:0"},
        {"S#7:A", 1, ""},
    };
    for (const Count& c : counts) {
        EXPECT_EQ(CKgdaDlg::CountQuestions(c.group), c.questions) << c.group;
        EXPECT_EQ(CKgdaDlg::AnswerCountMessage(c.group), c.message) << c.group;
    }
    // Single choice sorts before multiple choice, then by first question. The second key starting
    // at 6 and the key starting at 0 are dropped, leaving empty slots so the size stays five.
    EXPECT_EQ(CKgdaDlg::OrderGroupKeys({"M#71-75", "S#6-10", "S#1-5", "S#6-9", "S#0-1"}),
              (std::vector<std::string>{"S#1-5", "S#6-10", "M#71-75", "", ""}));
}

TEST_F(AppTest, KgdaDlgLabelsFillsAndRoundTrips) {
    CKgdaDlg dlg;
    // The keys are deliberately out of order, and S#6-10 has no entry in the definition, so its
    // box starts empty.
    dlg.m_keys = {"M#71-72", "S#1-5", "S#6-10"};
    dlg.m_definitionIn = "S#1-5:ABCDA|M#71-72:1,2,9";
    ui::UiTestDriver::Instance().ExpectDialog(CKgdaDlg::IDD, [](ui::UiDialog& d) {
        const auto& single = CKgdaDlg::kSingleIds;
        const auto& multi = CKgdaDlg::kMultiIds;
        EXPECT_EQ(d.GetDlgItemText(single[0][0]), "单选1-5");
        EXPECT_EQ(d.GetDlgItemText(single[1][0]), "单选6-10");
        EXPECT_EQ(d.GetDlgItemText(multi[0][0]), "多选71-72");
        EXPECT_EQ(d.GetDlgItemText(single[2][0]), ""); // placeholder texts never show
        EXPECT_EQ(d.GetDlgItemText(single[0][1]), "ABCDA");
        EXPECT_EQ(d.GetDlgItemText(multi[0][1]), "AB,C");
        EXPECT_TRUE(d.GetDlgItem(single[1][1]).IsWindowVisible());
        EXPECT_FALSE(d.GetDlgItem(single[2][1]).IsWindowVisible());
        EXPECT_FALSE(d.GetDlgItem(multi[1][1]).IsWindowVisible());
        Shoot(d, "review_155_kgda");

        // A short group keeps the dialog open on its box.
        ui::UiTestDriver::Instance().ExpectMessageBox(
            ui::IDOK, "单选6-10的题目数与答案数不一致,\n题目数为:5,\n答案数为:4");
        d.SetDlgItemText(single[1][1], "ABCD");
        d.PressButton(ui::IDOK);
        EXPECT_TRUE(d.IsModalRunning());
        EXPECT_EQ(d.Widget()->focusWidget(), d.GetDlgItem(single[1][1]).Widget());
        d.SetDlgItemText(single[1][1], "ABCDE");
        d.PressButton(ui::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.m_result, 1);
    EXPECT_EQ(dlg.GetAnswers(), "S#1-5:ABCDA|S#6-10:ABCDE|M#71-72:1,2,9");
}

TEST_F(AppTest, KgdaDlgOnlyMultipleChoiceAndCancel) {
    CKgdaDlg dlg;
    dlg.m_keys = {"M#3-4"};
    ui::UiTestDriver::Instance().ExpectDialog(CKgdaDlg::IDD, [](ui::UiDialog& d) {
        d.SetDlgItemText(CKgdaDlg::kMultiIds[0][1], "A,BF");
        d.PressButton(ui::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    // Numbering starts afresh in each group, so question 3 begins at 1: A is 1, B is 6 + 2 = 8 and
    // F is 6 + 6 = 12.
    EXPECT_EQ(dlg.GetAnswers(), "M#3-4:1,8,12");

    CKgdaDlg cancelled;
    cancelled.m_keys = {"S#1-1"};
    ui::UiTestDriver::Instance().ExpectDialog(CKgdaDlg::IDD,
                                              [](ui::UiDialog& d) { d.PressButton(ui::IDCANCEL); });
    EXPECT_EQ(cancelled.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(cancelled.m_result, 2);
}

} // namespace
