#include "homework/CZyOmrDlg.h"

#include "tests/app/AppTestFixture.h"
#include "tests/review/ReviewInput.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QTest>

namespace {

// A card page of ten boxes whose recognition failed, with a picture that looks like one.
struct ScoreDialog : CZyOmrDlg {
    ScoreDialog() {
        m_page.face = "1";
        m_page.zwh = "07";
        m_page.msg = "学生不存在当前班级，座位号是:07";
        for (int i = 0; i < 3; ++i)
            m_page.items[static_cast<std::size_t>(i)].value = std::to_string(2 - i);
        cv::Mat card(1100, 800, CV_8UC1, cv::Scalar(255));
        for (int i = 0; i < 10; ++i) {
            cv::rectangle(card, {724, 192 + 98 * i, 58, 98}, cv::Scalar(0), 2);
            cv::putText(card, "Q" + std::to_string(i + 1), {60, 250 + 98 * i}, cv::FONT_HERSHEY_SIMPLEX, 1.2,
                        cv::Scalar(0), 2);
        }
        CMyImageViewCtrl source;
        source.m_image = std::make_unique<CGxImage>(card, true);
        m_dib = source.CopyImageToDIB();
    }
};

std::string Score(CZyOmrDlg& d, int row) {
    return d.m_scoreList.GetItemText(row, 1);
}

TEST_F(AppTest, ScoreDialogShowsThePageAndFreesThePicture) {
    ScoreDialog dlg;
    ASSERT_NE(dlg.m_dib, nullptr);
    ui::UiTestDriver::Instance().ExpectDialog(CZyOmrDlg::IDD, [&dlg](ui::UiDialog& d) {
        EXPECT_EQ(d.Caption(), "修改作业识别结果");
        EXPECT_EQ(dlg.m_dib, nullptr);
        ASSERT_NE(dlg.m_view.GetImage(), nullptr);
        EXPECT_EQ(dlg.m_view.GetImage()->getMat().cols, 800);
        ASSERT_EQ(dlg.m_scoreList.GetItemCount(), 11);
        EXPECT_EQ(dlg.m_scoreList.GetItemText(10, 0), "11");
        EXPECT_EQ(Score(dlg, 0), "2");
        EXPECT_EQ(Score(dlg, 2), "0");
        EXPECT_EQ(Score(dlg, 10), "");
        EXPECT_EQ(d.GetDlgItemText(CZyOmrDlg::IDC_SEAT), "7");
        EXPECT_EQ(d.GetDlgItemText(CZyOmrDlg::IDC_PAGE), "1"); // no page key read
        EXPECT_EQ(d.GetDlgItemText(CZyOmrDlg::IDC_MESSAGE), "学生不存在当前班级，座位号是:07");
        Shoot(d, "homework_212_score_dialog");
        d.PressButton(CZyOmrDlg::IDC_CANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
}

// The 0 to 2 check row by row: a refused row names itself and keeps the dialog open with the
// operator's text; blanks before a score go, empty rows pass.
TEST_F(AppTest, ScoreDialogChecksEveryRowBeforeClosing) {
    ScoreDialog dlg;
    auto& driver = ui::UiTestDriver::Instance();
    driver.ExpectDialog(CZyOmrDlg::IDD, [&](ui::UiDialog& d) {
        TypeIntoCell(dlg.m_scoreList, 0, " 2");
        QTest::keyClick(dlg.m_scoreList.Editor(), Qt::Key_Return);
        struct Case {
            const char* text;
            bool refused;
        };
        for (const Case& c : {Case{"3", true}, Case{"-1", true}, Case{"1,9=2", true}, Case{"1", false}}) {
            TypeIntoCell(dlg.m_scoreList, 3, c.text);
            QTest::keyClick(dlg.m_scoreList.Editor(), Qt::Key_Return);
            if (!c.refused)
                break;
            driver.ExpectMessageBox(ui::IDOK, "第4成绩非法，\n合法成绩在0跟2之间");
            d.PressButton(CZyOmrDlg::IDC_SAVE);
            EXPECT_TRUE(d.IsModalRunning()) << c.text;
            EXPECT_EQ(Score(dlg, 3), c.text);
        }
        d.SetDlgItemText(CZyOmrDlg::IDC_PAGE, "2");
        d.PressButton(CZyOmrDlg::IDC_SAVE);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.m_page.items[0].value, "2");
    EXPECT_EQ(dlg.m_page.items[1].value, "1");
    EXPECT_EQ(dlg.m_page.items[3].value, "1");
    for (int r : {4, 9, 10})
        EXPECT_EQ(dlg.m_page.items[static_cast<std::size_t>(r)].value, "") << r;
    EXPECT_EQ(dlg.m_page.zwh, "7");
    EXPECT_EQ(dlg.m_page.zypno, "2");
}

// A seat that is not a number stops the save at the data exchange; without a picture the
// dialog works on the numbers alone.
TEST_F(AppTest, ScoreDialogRefusesASeatThatIsNoNumber) {
    CZyOmrDlg dlg;
    dlg.m_page.face = "0";
    dlg.m_page.zypno = "3";
    dlg.m_page.items[10].value = "1";
    auto& driver = ui::UiTestDriver::Instance();
    driver.ExpectDialog(CZyOmrDlg::IDD, [&](ui::UiDialog& d) {
        EXPECT_EQ(dlg.m_view.GetImage(), nullptr);
        EXPECT_EQ(Score(dlg, 10), "1"); // eleven boxes on this face
        EXPECT_EQ(d.GetDlgItemText(CZyOmrDlg::IDC_SEAT), "0");
        EXPECT_EQ(d.GetDlgItemText(CZyOmrDlg::IDC_PAGE), "3");
        d.SetDlgItemText(CZyOmrDlg::IDC_SEAT, "x5");
        driver.ExpectMessageBox(ui::IDOK);
        d.PressButton(CZyOmrDlg::IDC_SAVE);
        EXPECT_TRUE(d.IsModalRunning());
        d.SetDlgItemText(CZyOmrDlg::IDC_SEAT, "5");
        d.PressButton(CZyOmrDlg::IDC_SAVE);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.m_page.zwh, "5");
    EXPECT_EQ(dlg.m_page.zypno, "3");
    EXPECT_EQ(dlg.m_page.items[10].value, "1");
}

// The manual entry as page processing opens it: the picture of the shown image goes with the page;
// "保存" gives the page back changed, "取消" leaves it as it was.
TEST_F(AppTest, ScoreDialogEnteredByHand) {
    CMyImageViewCtrl shown;
    shown.m_image = std::make_unique<CGxImage>(cv::Mat(60, 40, CV_8UC1, cv::Scalar(200)), true);
    OMR_ZY page;
    page.zwh = "3";
    auto& driver = ui::UiTestDriver::Instance();
    driver.ExpectDialog(CZyOmrDlg::IDD, [](ui::UiDialog& d) {
        auto& dlg = static_cast<CZyOmrDlg&>(d);
        ASSERT_NE(dlg.m_view.GetImage(), nullptr);
        EXPECT_EQ(dlg.m_view.GetImage()->getMat().rows, 60);
        d.SetDlgItemText(CZyOmrDlg::IDC_SEAT, "4");
        d.PressButton(CZyOmrDlg::IDC_CANCEL);
    });
    EXPECT_FALSE(CZyOmrDlg::EnterByHand(page, shown));
    EXPECT_EQ(page.zwh, "3");
    driver.ExpectDialog(CZyOmrDlg::IDD, [](ui::UiDialog& d) {
        d.SetDlgItemText(CZyOmrDlg::IDC_SEAT, "4");
        d.PressButton(CZyOmrDlg::IDC_SAVE);
    });
    EXPECT_TRUE(CZyOmrDlg::EnterByHand(page, shown));
    EXPECT_EQ(page.zwh, "4");
    EXPECT_EQ(page.zypno, "1");
}

} // namespace
