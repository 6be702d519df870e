#include "AppTestFixture.h"

#include "app/CMyImageViewCtrl.h"
#include "app/CSortListCtrl.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiSurfaceView.h"

#include <QTreeWidget>

#include <opencv2/imgproc.hpp>

#include <filesystem>

namespace {

// A screen-like form from a res/ layout: the list, the page view over its placeholder, the
// buttons and the subject combo. The PNG it writes is for a person to look at as well.
TEST_F(AppTest, DemonstrationFormRendersFromItsLayout) {
    ui::UiDialog form(9201);
    ASSERT_TRUE(form.Create(nullptr));
    CSortListCtrl list;
    ASSERT_TRUE(list.SubclassDlgItem(1233, form));
    list.SetHeadings("序号,36;文件名,120;状态,80");
    list.AddItem("1", "0012_101_1.jpg", "已识别");
    list.AddItem("2", "0012_101_2.jpg", "识别错误");
    list.AddItem("3", "0012_102_1.jpg", "未识别");
    list.SetItemColor(1, 2, ui::UiRgb(255, 255, 255), ui::UiRgb(220, 0, 0));
    list.SortColumn(1, true);
    for (const char* subject : {"语文", "数学", "英语"})
        form.GetDlgItem(1370).AddString(subject);
    form.GetDlgItem(1370).SetCurSel(1);

    CMyImageViewCtrl view;
    ASSERT_EQ(view.CreateAtControl(form, 1300), 1);
    form.GetDlgItem(1300).ShowWindow(false);
    cv::Mat page(900, 640, CV_8UC1, cv::Scalar(245));
    cv::rectangle(page, cv::Rect(30, 30, 580, 840), cv::Scalar(30), 4);
    for (int row = 0; row < 10; ++row)
        for (int i = 0; i < 4; ++i)
            cv::rectangle(page, cv::Rect(80 + i * 60, 120 + row * 50, 36, 22),
                          cv::Scalar(row % 4 == i ? 20 : 200), row % 4 == i ? cv::FILLED : 2);
    view.m_image = std::make_unique<CGxImage>(page, true);
    view.m_fitMode = 1;
    ASSERT_TRUE(view.DisplayImage(1));
    view.DrawImageRect(70, 110, 340, 620, ui::R2_NOTXORPEN);
    view.InvalidateView();

    const QRect placeholder = form.GetDlgItem(1300).Widget()->geometry();
    EXPECT_EQ(view.GetWindow()->geometry(), placeholder);
    EXPECT_LT(view.m_zoomX, 0.5);

    const auto png = std::filesystem::temp_directory_path() / "demo_form.png";
    ASSERT_TRUE(ui::UiWnd(form.Widget()).SaveWindowPng(png.string()));
    QImage shot(QString::fromStdString(png.string()));
    ASSERT_EQ(shot.size(), form.Widget()->size());
    // The page is drawn inside the view, not the gray background.
    const QPoint inside = placeholder.topLeft() + QPoint(40, 40);
    EXPECT_NE(shot.pixelColor(inside), QColor(128, 128, 128));
}

} // namespace
