/*
 * Checks the room screen as it stands right after opening, the prompt of one menu command, and two
 * small rules on notes and image types. The screen tests get their view from OpenScreen and stop
 * at once if it is null, since all later checks go through it. The rule tests use CScanView and
 * CClips directly and open no screen.
 */
#include "ScanViewFixture.h"

#include "platform/ui/UiIds.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiMenu.h"
#include "platform/ui/UiScreenshot.h"

#include "platform/ui/UiTestDriver.h"
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>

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
    const QFont room = view->GetDlgItem(1049).Widget()->font();
    EXPECT_EQ(room.family(), "黑体");
    // Qt reports -1 here for a font sized in points, so this also pins that the size was set in
    // pixels.
    EXPECT_EQ(room.pixelSize(), 20);
    EXPECT_EQ(room.weight(), QFont::ExtraLight) << "weight 200";
}

// The examinee-list menu's direct upload has its prompt in the string table, and hovering it
// shows the prompt in the frame's status bar.
TEST_F(ScanViewTest, DirectUploadPromptShowsInTheStatusBar) {
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    const auto spec = ui::UiLayout::LoadMenu(150);
    ASSERT_TRUE(spec && !spec->items.empty());
    QMenu menu(view->Widget());
    ui::UiMenu::Fill(menu, spec->items[0]);
    // Stays null if no action carries command 32818, which ends the test before the pointer is
    // used.
    QAction* upload = nullptr;
    for (QAction* a : menu.actions())
        if (a->data().toInt() == 32818)
            upload = a;
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->statusTip().toStdString(), "不通过上传系统直接上传图片");
    ui::UiMenu::ShowPrompts(menu, view->Widget());
    // Making the action active stands in for the mouse hover, so ShowPrompts has to come first.
    menu.setActiveAction(upload);
    auto* window = qobject_cast<QMainWindow*>(frame->Widget());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->statusBar()->currentMessage().toStdString(), "不通过上传系统直接上传图片");
}

TEST(ScanViewRules, AbnormalNotes) {
    EXPECT_FALSE(CScanView::IsAbnormalNote(""));
    // A note with text can still be normal, so testing for non-empty text would not be enough.
    EXPECT_FALSE(CScanView::IsAbnormalNote("不是异常卷"));
    EXPECT_TRUE(CScanView::IsAbnormalNote("污损"));
}

TEST(ScanViewRules, BlockImagesWithoutATypeTakeTheImageType) {
    // The server gives a block without a type as "." alone: its images must still be pictures.
    for (auto [own, expected] : {std::pair{"", ".jpg"}, std::pair{".", ".jpg"}, std::pair{".png", ".png"}}) {
        CClips clip;
        clip.fntype = own;
        // A block's own type wins: ".png" stays ".png" although the image type passed in is
        // ".jpg".
        EXPECT_EQ(clip.FileType(".jpg"), expected) << own;
    }
}

} // namespace
