/*
 * Runs the Pack dialog, in which a sheet that recognition could not place is given its examinee
 * and page by hand, with scripted input. Each test passes Run a function that works on the open
 * dialog and ends by pressing a button that closes it. Then the test reads m_result (1 completed,
 * 2 recognize again, -1 left or aborted) along with the handed-back image, the owner's state or
 * the server's statements. The grid of TestOwner supplies each examinee's progress, one digit per
 * page.
 */
#include "review/Pack.h"

#include "ReviewInput.h"
#include "ReviewServerFixture.h"
#include "TestOwner.h"
#include "review/StopCorrection.h"
#include "review/UnrecognizedExaminees.h"
#include "tests/peers/server/KnownStatements.h"

#include <opencv2/core.hpp>

#include <QTest>

namespace {

using Driver = ui::UiTestDriver;
using ui::UiTestInput;

// The result is the position of the first 0, counted from 1 and given as text: in "1101" it is the
// third digit, hence "3". With no 0 the result is empty.
TEST(UnrecognizedExaminees, FirstUnrecognizedPage) {
    EXPECT_EQ(FirstUnrecognizedPage("0110"), "1");
    EXPECT_EQ(FirstUnrecognizedPage("1101"), "3");
    EXPECT_EQ(FirstUnrecognizedPage("0"), "1");
    EXPECT_EQ(FirstUnrecognizedPage("111"), "");
}

class PackTest : public ReviewServerTest {
protected:
    void SetUp() override {
        ReviewServerTest::SetUp();
        // The last column has one digit per page, 0 for a page not yet recognized. K3 is finished,
        // so the dialog lists just two of these three.
        owner.grid = {{"1", "K1", "甲", "未完成", "0110"},
                      {"2", "K2", "乙", "未完成", "1101"},
                      {"3", "K3", "丙", "已完成", "1111"}};
        dlg.m_owner = &owner;
        OMR failed;
        failed.msg = "确定页码出错";
        dlg.SetOmr(failed);
        // Dark left half and a bright top-left corner: every turn shows in the pixels.
        page = cv::Mat(40, 60, CV_8UC1, cv::Scalar(200));
        // Mat takes rows before columns, Rect takes x, y, width and height: the image is 60 wide
        // and 40 high, and this covers its left 30 columns.
        page(cv::Rect(0, 0, 30, 40)).setTo(40);
        page(cv::Rect(0, 0, 5, 5)).setTo(255);
        dlg.SetImageHandle(std::make_unique<CGxImage>(page, true));
    }
    // Runs answer inside the dialog as its Pack.
    void Run(std::function<void(Pack&)> answer) {
        // Registered before DoModal, which does not return until the dialog closes. The
        // static_cast is unchecked and relies on the expected IDD belonging to a Pack.
        Driver::Instance().ExpectDialog(Pack::IDD,
                                        [answer](ui::UiDialog& d) { answer(static_cast<Pack&>(d)); });
        dlg.DoModal();
    }

    // dlg keeps a plain pointer to owner. Members are destroyed in reverse order, so owner,
    // declared first, outlives dlg.
    TestOwner owner;
    Pack dlg;
    cv::Mat page;
};

TEST_F(PackTest, PickingFromTheGridSetsTheFirstUnrecognizedPage) {
    Run([](Pack& p) {
        ASSERT_EQ(p.m_examinees.GetItemCount(), 2);
        EXPECT_EQ(p.m_examinees.GetItemText(1, 3), " 1101");
        EXPECT_EQ(p.GetDlgItemText(Pack::IDC_MESSAGE), "确定页码出错");
        Shoot(p, "review_146_pack");
        // Beside the rows nothing is picked.
        p.SetDlgItemText(Pack::IDC_SEAT, "7");
        UiTestInput::ClickRow(p.GetDlgItem(Pack::IDC_EXAMINEES), -1);
        EXPECT_EQ(p.GetDlgItemText(Pack::IDC_SEAT), "7");
        struct Case {
            int row;
            const char* typedPage;
            const char* examinee;
            const char* page;
        };
        // With the page field empty, the grid's digits decide: "0110" gives 1 and "1101" gives 3.
        // In the third case the typed 2 stays, although K1's first open page is 1.
        const Case cases[] = {{0, "", "K1", "1"}, {1, "", "K2", "3"}, {0, "2", "K1", "2"}};
        for (const Case& c : cases) {
            p.SetDlgItemText(Pack::IDC_PAGE, c.typedPage);
            // Seat and room are filled beforehand so that the checks below prove that picking a
            // row clears them.
            p.SetDlgItemText(Pack::IDC_SEAT, "7");
            p.SetDlgItemText(Pack::IDC_ROOM, "12");
            UiTestInput::ClickRow(p.GetDlgItem(Pack::IDC_EXAMINEES), c.row, 2);
            EXPECT_EQ(p.GetDlgItemText(Pack::IDC_EXAMINEE_NO), c.examinee);
            EXPECT_EQ(p.GetDlgItemText(Pack::IDC_PAGE), c.page);
            EXPECT_EQ(p.GetDlgItemText(Pack::IDC_SEAT), "");
            EXPECT_EQ(p.GetDlgItemText(Pack::IDC_ROOM), "");
        }
        p.PressButton(ui::IDOK);
    });
    EXPECT_EQ(dlg.m_result, 1);
    EXPECT_EQ(dlg.m_texts.examineeNo, "K1");
}

// The server reports K2, K3 and K4 as unscanned, and the owner's grid corrects that: K3 is
// finished there and drops out, K2 takes its digits "1101", and K4, unknown to the grid, gets "0"
// and therefore page 1.
TEST_F(PackTest, ASiteListsTheServersUnscannedExamineesWithTheGridsProgress) {
    TestOwner site(false);
    site.grid = owner.grid;
    dlg.m_owner = &site;
    using peers::known::ExamineeFilter;
    // zwh, ksh, xm, abcard, zkzh, scanflag, qkflag, kganswer, ssh
    server->AnswerQuery(peers::known::ExamineeList(false, false, ExamineeFilter::Unscanned),
                        {{"2", "K2", "乙", "A", "K2", "0", "0", "", "12"},
                         {"3", "K3", "丙", "A", "K3", "0", "0", "", "12"},
                         {"4", "K4", "丁", "A", "K4", "0", "0", "", "13"}});
    Run([](Pack& p) {
        ASSERT_EQ(p.m_examinees.GetItemCount(), 2);
        EXPECT_EQ(p.m_examinees.GetItemText(0, 3), " 1101");
        EXPECT_EQ(p.m_examinees.GetItemText(1, 1), " K4");
        EXPECT_EQ(p.m_examinees.GetItemText(1, 3), " 0");
        UiTestInput::ClickRow(p.GetDlgItem(Pack::IDC_EXAMINEES), 1);
        EXPECT_EQ(p.GetDlgItemText(Pack::IDC_PAGE), "1");
        Driver::Instance().ExpectMessageBox(ui::IDYES, "确实要退出吗?");
        p.PressButton(ui::IDCANCEL);
    });
    EXPECT_EQ(dlg.m_result, -1);
    EXPECT_EQ(server->Statements().at(0).values, (std::vector<std::string>{"9", "01"})); // every site
}

// The caller's failure text (an acceptance refusal) is the red line; the record's message only
// stands in when the caller gave none.
TEST_F(PackTest, TheRedLineShowsTheCallersTextBeforeTheRecordsMessage) {
    const std::string refusal = "考生不存在当前试室,请确认考生号填涂是否正确!\n考生号是:20269999";
    dlg.m_message = refusal;
    Run([&](Pack& p) {
        EXPECT_EQ(p.GetDlgItemText(Pack::IDC_MESSAGE), refusal);
        Shoot(p, "review_146_pack_refused");
        Driver::Instance().ExpectMessageBox(ui::IDYES, "确实要退出吗?");
        p.PressButton(ui::IDCANCEL);
    });
}

// One press turns the image by 180 degrees, so the second brings it back and the owner must not be
// told of a turn.
TEST_F(PackTest, TwoTurnsThenCompletingLeaveTheTurnedFlagClear) {
    Run([](Pack& p) {
        p.PressButton(Pack::IDC_ROTATE);
        p.PressButton(Pack::IDC_ROTATE);
        p.SetDlgItemText(Pack::IDC_PAGE, "1");
        p.SetDlgItemText(Pack::IDC_EXAMINEE_NO, "K1");
        p.PressButton(ui::IDOK);
    });
    EXPECT_EQ(dlg.m_result, 1);
    EXPECT_EQ(owner.turned, 0);
}

// The turn travels in the image itself, and so the owner's flag stays 0.
TEST_F(PackTest, RerecognizingAfterOneTurnHandsBackTheTurnedImage) {
    Run([](Pack& p) {
        p.PressButton(Pack::IDC_ROTATE);
        p.PressButton(Pack::IDC_RERECOGNIZE);
    });
    EXPECT_EQ(dlg.m_result, 2);
    EXPECT_EQ(owner.turned, 0);
    ASSERT_NE(dlg.m_rerecognizeImage, nullptr);
    cv::Mat expected, handed = dlg.m_rerecognizeImage->getMat();
    cv::rotate(page, expected, cv::ROTATE_180);
    // A turn by 180 degrees keeps the size, so this check proves no turn; it makes the norm below
    // valid, where 0 means that no pixel differs.
    ASSERT_EQ(handed.size(), expected.size());
    EXPECT_EQ(cv::norm(handed, expected, cv::NORM_INF), 0);
}

TEST_F(PackTest, ChecksWithoutPrefixAndTheRunAbort) {
    owner.rooms = {{"13", "试室号必须为12"}};
    // A global shared by the tests of this process, cleared before the run and again at the end so
    // that the abort does not leak into another test.
    g_stopCorrection = 0;
    Run([](Pack& p) {
        p.SetDlgItemText(Pack::IDC_ROOM, "13");
        Driver::Instance().ExpectMessageBox(ui::IDOK, "试室号必须为12");
        p.PressButton(ui::IDOK);
        EXPECT_EQ(p.Widget()->focusWidget(), p.GetDlgItem(Pack::IDC_ROOM).Widget());
        // Answers on a page without answer groups: the rule's message as it stands.
        p.SetDlgItemText(Pack::IDC_ROOM, "12");
        p.SetDlgItemText(Pack::IDC_PAGE, "1");
        p.SetDlgItemText(Pack::IDC_EXAMINEE_NO, "K1");
        p.SetDlgItemText(Pack::IDC_ANSWERS, "S#1-3:A,B,C|");
        Driver::Instance().ExpectMessageBox(ui::IDOK,
                                            "本页没有客观答案，你却输入了客观答案，且确认页码是否正确");
        p.PressButton(ui::IDOK);
        // A refused check leaves the dialog open with its fields, so the input can be corrected.
        // Aborting then gives -1 just like cancelling, but it also sets g_stopCorrection.
        EXPECT_TRUE(p.IsModalRunning());
        Driver::Instance().ExpectMessageBox(ui::IDYES, "确实要终止整个处理过程吗?");
        p.PressButton(Pack::IDC_ABORT);
    });
    EXPECT_EQ(dlg.m_result, -1);
    EXPECT_EQ(g_stopCorrection, 1);
    g_stopCorrection = 0;
}

// The typed name is bound between percent signs as a LIKE pattern, so it matches anywhere in a
// name. The box shows T2, the row's fifth column, and not its ksh K2.
TEST_F(PackTest, F5SearchesTheTypedNameAndListsWhatTheServerFound) {
    using peers::known::ExamineeFilter;
    server->AnswerQuery(peers::known::ExamineeList(false, false, ExamineeFilter::NameLike),
                        {{"2", "K2", "乙", "A", "T2", "0", "0", "", "12"}});
    Run([](Pack& p) {
        p.SetDlgItemText(Pack::IDC_NAME, "乙");
        Driver::Instance().ExpectMessageBox(ui::IDOK, "考号 T2  姓名 乙  座位 2\n");
        QTest::keyClick(p.Widget(), Qt::Key_F5);
        EXPECT_EQ(p.Widget()->focusWidget(), p.GetDlgItem(Pack::IDC_NAME).Widget());
        Driver::Instance().ExpectMessageBox(ui::IDYES, "确实要退出吗?");
        p.PressButton(ui::IDCANCEL);
    });
    EXPECT_EQ(server->Statements().back().values, (std::vector<std::string>{"9", "01", "%乙%"}));
}

} // namespace
