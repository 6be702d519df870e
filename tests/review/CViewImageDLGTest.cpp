/*
 * Gives the dialog a DIB copied from a grey image of 10 rows and 14 columns, then checks while it
 * is open that m_dib has been cleared and that the view holds an image 14 columns wide.
 */
#include "review/CViewImageDLG.h"

#include "ReviewInput.h"
#include "tests/app/AppTestFixture.h"

#include <opencv2/core.hpp>

namespace {

TEST_F(AppTest, ViewImageShowsTheHandedOverDibAndFreesIt) {
    CMyImageViewCtrl source;
    source.m_image = std::make_unique<CGxImage>(cv::Mat(10, 14, CV_8UC1, cv::Scalar(77)), true);
    CViewImageDLG dlg;
    dlg.m_dib = source.CopyImageToDIB();
    ASSERT_NE(dlg.m_dib, nullptr);
    ui::UiTestDriver::Instance().ExpectDialog(CViewImageDLG::IDD, [&dlg](ui::UiDialog& d) {
        EXPECT_EQ(dlg.m_dib, nullptr);
        ASSERT_NE(dlg.m_view.GetImage(), nullptr);
        EXPECT_EQ(dlg.m_view.GetImage()->getMat().cols, 14);
        Shoot(d, "review_162_view_image");
        d.PressButton(ui::IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
}

} // namespace
