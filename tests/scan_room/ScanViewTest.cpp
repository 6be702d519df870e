#include "ScanViewFixture.h"

#include "platform/ui/UiIds.h"
#include "platform/ui/UiScreenshot.h"

#include "platform/ui/UiTestDriver.h"
#include <QMainWindow>

namespace {

TEST_F(ScanViewTest, OpensWithTheOperatorsSubjectAndItsLists) {
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDlgItemText(1012), "01.语文");
    EXPECT_FALSE(view->GetDlgItem(1012).IsWindowEnabled());
    EXPECT_EQ(view->GetDlgItemText(1015), "2");
    EXPECT_EQ(view->ExamineeList().GetColumnCount(), 13);
    EXPECT_EQ(view->ErrorList().GetColumnCount(), 3);
    EXPECT_EQ(view->GetUnrecognisedList().GetColumnCount(), 1);
    EXPECT_EQ(view->GetDlgItemText(1483), "第1页");
    EXPECT_EQ(view->GetDlgItemText(1039), "选择试室-F3");
    ExpectTextsFit(view->Widget());
    ui::UiScreenshot::Save(frame->Widget(), "room-screen-empty");
}

TEST(ScanViewRules, AbnormalNotes) {
    EXPECT_FALSE(CScanView::IsAbnormalNote(""));
    EXPECT_FALSE(CScanView::IsAbnormalNote("不是异常卷"));
    EXPECT_TRUE(CScanView::IsAbnormalNote("污损"));
}

TEST(ScanViewRules, BlockImagesWithoutATypeTakeTheImageType) {
    // The server gives a block without a type as "." alone: its images must still be pictures.
    for (auto [own, expected] : {std::pair{"", ".jpg"}, std::pair{".", ".jpg"}, std::pair{".png", ".png"}}) {
        CClips clip;
        clip.fntype = own;
        EXPECT_EQ(clip.FileType(".jpg"), expected) << own;
    }
}

} // namespace
