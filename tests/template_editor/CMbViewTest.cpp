/*
 * Drives the template editor's view with simulated clicks, drags, combo choices and button
 * presses, then checks the tree, the selection, the drawn picture and the template behind them.
 * Each test opens the view through the fixture; files that must be absent are removed before that,
 * because the view loads them as it opens. Answers to menus, message boxes and dialogs are queued
 * on the driver before the action that brings them up. Tree items are reached by root: 0 for
 * positioning points, 1 for check points, 2 for information points.
 */
#include "TemplateEditorFixture.h"

#include "recognition/TMbLocateImg.h"
#include "template_editor/CMbDwdDlg.h"
#include "template_editor/CMbXxdDlg.h"

namespace {

using Mouse = ui::UiTestInput::Mouse;

class CMbViewTest : public TemplateEditorTest {};

TEST_F(CMbViewTest, FirstPageListsItsPointsInSlotOrder) {
    CMbView* view = OpenView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->CurrentPage(), nullptr);
    EXPECT_EQ(view->GetDlgItem(1377).GetCount(), 2);
    EXPECT_EQ(view->GetDlgItemText(1377), "第1页");
    EXPECT_EQ(ui::UiWnd::GetItemText(Root(*view, 0)), "定位点 (6)");
    EXPECT_EQ(ui::UiWnd::GetItemText(Root(*view, 1)), "检查点 (1)");
    EXPECT_EQ(ui::UiWnd::GetItemText(Root(*view, 2)), "信息点 (5)");
    TMbPage& page = *view->CurrentPage();
    std::vector<std::string> marks;
    // Slots 4 and 5 are left out, so a child's place in the tree is not its slot number: the fifth
    // child is slot 6.
    for (int s : {0, 1, 2, 3, 6, 7})
        marks.push_back(TMbLocateImg::describeMark(page.marks[s].get(), s, 0));
    EXPECT_EQ(Children(*view, 0), marks);
    EXPECT_EQ(marks[0], "1. 左上角(67,67,119,106;1)");
    EXPECT_EQ(Children(*view, 1).size(), 1u);
    // The page-number group is held in pageNoGroup, apart from the page's groups, yet is listed
    // first: one plus four groups gives the 5 in the heading.
    EXPECT_EQ(Children(*view, 2), (std::vector<std::string>{"页码", "KSH", "S#1-5", "M#6-8", "QK"}));
    EXPECT_FALSE(Root(*view, 0)->isExpanded());
    EXPECT_FALSE(Root(*view, 1)->isExpanded());
    EXPECT_TRUE(Root(*view, 2)->isExpanded());
    EXPECT_EQ(view->PageStatus(0), 0);
    ASSERT_NE(view->ImageView().GetImage(), nullptr);
    EXPECT_EQ(view->ImageView().GetImage()->getWidth(), page.image->getWidth());

    // A positioning point at x = 0 is not listed.
    page.marks[1]->x = 0;
    // The tree does not follow changes to the marks by itself. Filling the branch again drops the
    // count from 6 to 5, although slot 1 still holds its mark.
    view->FillPositioningPoints(0, {});
    EXPECT_EQ(ui::UiWnd::GetItemText(Root(*view, 0)), "定位点 (5)");
    Shoot(frame->Widget(), "template-maker-195");
}

TEST_F(CMbViewTest, ClickingAnItemTwiceDrawsThenErasesIt) {
    CMbView* view = OpenView();
    ASSERT_NE(view, nullptr);
    Click(*view, Root(*view, 0), Mouse::Click); // shows the positioning branch
    Tree(*view)->expandAll();
    // A deep copy, so that later drawing on the view's surface cannot alter the reference picture.
    const QImage before = view->ImageView().m_surface.Image().copy();
    struct Case {
        int root;
        std::string item;
    };
    // The labels are read before the first click. The page number is tried besides an ordinary
    // group because the page stores it separately; both are reported through SelectedGroup.
    for (const Case& c : {Case{0, Children(*view, 0)[0]}, Case{1, Children(*view, 1)[0]}, Case{2, "S#1-5"},
                          Case{2, "页码"}}) {
        SCOPED_TRACE(c.item);
        Click(*view, Child(*view, c.root, c.item));
        EXPECT_NE(view->ImageView().m_surface.Image(), before);
        const bool selected = c.root == 0   ? view->SelectedMark() != nullptr
                              : c.root == 1 ? view->SelectedCheck() != nullptr
                                            : view->SelectedGroup() != nullptr;
        EXPECT_TRUE(selected);
        Click(*view, Child(*view, c.root, c.item));
        // The second click must restore every pixel, which also gives the next case the same
        // starting picture.
        EXPECT_EQ(view->ImageView().m_surface.Image(), before);
    }
    // A root clears every selection.
    Click(*view, Root(*view, 2));
    EXPECT_EQ(view->SelectedGroup(), nullptr);
}

TEST_F(CMbViewTest, DeleteEmptiesTheSlotAndRemovesTheItem) {
    CMbView* view = OpenView();
    ASSERT_NE(view, nullptr);
    TMbPage& page = *view->CurrentPage();
    Tree(*view)->expandAll();
    const QImage before = view->ImageView().m_surface.Image().copy();

    // Child 1 is slot 1 here, since slots 0 to 3 are all filled. The label is copied so that it
    // can still be looked up once the item is gone.
    const std::string corner = Children(*view, 0)[1];
    // The right click itself selects the item the menu command then deletes, so no left click
    // comes first.
    driver.ExpectMenu(CMbView::kCmdDeleteSelected);
    Click(*view, Child(*view, 0, corner), Mouse::RightClick);
    // The slot becomes null and later marks do not move up, so the other slot numbers stay valid.
    EXPECT_EQ(page.marks[1], nullptr);
    EXPECT_EQ(Child(*view, 0, corner), nullptr);
    EXPECT_EQ(view->SelectedMark(), nullptr);
    // The count shows the old number until the branch is filled again.
    EXPECT_EQ(ui::UiWnd::GetItemText(Root(*view, 0)), "定位点 (6)");

    driver.ExpectMenu(CMbView::kCmdDeleteSelected);
    Click(*view, Child(*view, 2, "S#1-5"), Mouse::RightClick);
    EXPECT_EQ(page.findGroup("S#1-5"), nullptr);
    EXPECT_EQ(Children(*view, 2), (std::vector<std::string>{"页码", "KSH", "M#6-8", "QK"}));

    driver.ExpectMenu(CMbView::kCmdDeleteSelected);
    Click(*view, Child(*view, 2, "页码"), Mouse::RightClick);
    EXPECT_EQ(page.pageNoGroup, nullptr);
    EXPECT_EQ(Child(*view, 2, "页码"), nullptr);
    // What the deleted points had drawn went with them.
    EXPECT_EQ(view->ImageView().m_surface.Image(), before);

    // A right click on a root selects nothing and offers no menu.
    Click(*view, Root(*view, 1), Mouse::RightClick);
}

TEST_F(CMbViewTest, SelectionsDoNotOutliveAPageChangeOrAReload) {
    CMbView* view = OpenView();
    ASSERT_NE(view, nullptr);
    Tree(*view)->expandAll();
    Click(*view, Child(*view, 2, "QK"));
    ASSERT_NE(view->SelectedGroup(), nullptr);
    ui::UiTestInput::ChooseComboItem(view->GetDlgItem(1377), 1);
    EXPECT_EQ(view->Template()->currentPage, 1);
    EXPECT_EQ(view->SelectedGroup(), nullptr);
    EXPECT_EQ(Children(*view, 2), (std::vector<std::string>{"页码", "KSH", "S#9-13"}));
    // Changing the page fills the tree anew and folds the first two branches again, although
    // expandAll had opened them.
    EXPECT_FALSE(Root(*view, 0)->isExpanded());
    EXPECT_TRUE(Root(*view, 2)->isExpanded());
    const std::size_t groups = view->CurrentPage()->groups.size();
    // With nothing selected the command must do nothing. Both pages are counted, because a
    // selection kept from the first page could delete its QK group while the second page is shown.
    view->SendCommand(CMbView::kCmdDeleteSelected);
    EXPECT_EQ(view->CurrentPage()->groups.size(), groups);
    EXPECT_EQ(view->Template()->page(0)->groups.size(), 4u);

    // Refresh: No keeps everything; Yes reloads the file and shows the first page.
    Tree(*view)->expandAll();
    Click(*view, Child(*view, 0, Children(*view, 0)[0]));
    ASSERT_NE(view->SelectedMark(), nullptr);
    driver.ExpectMessageBox(ui::IDNO, "确实要刷新吗?");
    view->PressButton(1180);
    EXPECT_NE(view->SelectedMark(), nullptr);
    const TMbTemplate* before = view->Template();
    driver.ExpectMessageBox(ui::IDYES, "确实要刷新吗?");
    view->PressButton(1180);
    EXPECT_EQ(view->SelectedMark(), nullptr);
    EXPECT_EQ(view->Template()->currentPage, 0);
    EXPECT_EQ(view->GetDlgItem(1377).GetCurSel(), 0);
    // A mark selection that survived the reload would cost one of the six items here.
    view->SendCommand(CMbView::kCmdDeleteSelected);
    EXPECT_EQ(Children(*view, 0).size(), 6u);
    (void)before;
}

TEST_F(CMbViewTest, AMissingPageImageLeavesThatPageEmpty) {
    // PageImage counts pages from 1, whereas PageStatus and page() count from 0, so this removes
    // the picture of page(1).
    fs::remove(PageImage(2));
    CMbView* view = OpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->PageStatus(0), 0);
    EXPECT_EQ(view->PageStatus(1), -1);
    EXPECT_EQ(view->PageMessage(1), "error load image file");
    EXPECT_EQ(view->Template()->page(1)->image, nullptr);
    ui::UiTestInput::ChooseComboItem(view->GetDlgItem(1377), 1);
    EXPECT_EQ(view->ImageView().GetImage(), nullptr);
    EXPECT_EQ(ui::UiWnd::GetItemText(Root(*view, 2)), "信息点 (3)");

    // The point dialogs refuse to save on it.
    Click(*view, Root(*view, 2));
    // The message box is queued inside the callback because it appears while the dialog is open,
    // when 1024 is pressed. The refusal leaves the dialog open, and 1033 then closes it.
    driver.ExpectDialog(CMbXxdDlg::IDD, [](ui::UiDialog& d) {
        ui::UiTestDriver::Instance().ExpectMessageBox(ui::IDOK, "图像没有载入");
        d.PressButton(1024);
        d.PressButton(1033);
    });
    view->OnRectangleDrawn(120, 480, 276, 610);
    Click(*view, Root(*view, 0));
    // The root clicked last decides which dialog a rectangle opens, hence a different one from the
    // information-point case above.
    driver.ExpectDialog(CMbDwdDlg::IDD, [](ui::UiDialog& d) {
        ui::UiTestDriver::Instance().ExpectMessageBox(ui::IDOK, "图像没有载入");
        d.PressButton(1024);
        d.PressButton(1033);
    });
    view->OnRectangleDrawn(60, 60, 120, 110);
    EXPECT_EQ(view->Template()->page(1)->marks[8], nullptr);
}

TEST_F(CMbViewTest, NoTemplateFileGivesAnEmptyScreenAndABadOneItsMessage) {
    fs::remove(CParam::MakeTemplatePath(2026, "01", "SC01"));
    CMbView* view = OpenView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Template(), nullptr);
    // A missing file still gives a template object with two pages but no current page, unlike an
    // unreadable file, which leaves Template() null.
    EXPECT_EQ(view->Template()->pageCount, 2);
    EXPECT_EQ(view->CurrentPage(), nullptr);
    EXPECT_EQ(Root(*view, 0)->childCount(), 0);

    // The temporary stream closes at the end of this statement, so the cut-off XML is on disk
    // before the refresh reads it.
    std::ofstream(CParam::MakeTemplatePath(2026, "01", "SC01")) << "<mb";
    // Queued in the order they appear: first the confirmation, then the read failure.
    driver.ExpectMessageBox(ui::IDYES, "确实要刷新吗?");
    driver.ExpectMessageBox(ui::IDOK, "读取文件失败:");
    view->PressButton(1180);
    EXPECT_EQ(view->Template(), nullptr);
    view->SendCommand(CMbView::kCmdDeleteSelected);
}

TEST_F(CMbViewTest, DragsOpenTheBranchDialogWithOrderedCorners) {
    CMbView* view = OpenView();
    ASSERT_NE(view, nullptr);
    Click(*view, Root(*view, 2));
    const QPoint from = WindowPoint(*view, 276, 610), to = WindowPoint(*view, 120, 480);
    // The expected corners are converted back from window points, since rounding to window pixels
    // may shift them from the image coordinates above.
    const QPoint a = ImagePoint(*view, from), b = ImagePoint(*view, to);
    int opened = 0;
    driver.ExpectDialog(CMbXxdDlg::IDD, [&](ui::UiDialog& d) {
        auto& dlg = static_cast<CMbXxdDlg&>(d);
        EXPECT_EQ(dlg.m_left, b.x());
        EXPECT_EQ(dlg.m_top, b.y());
        EXPECT_EQ(dlg.m_right, a.x());
        EXPECT_EQ(dlg.m_bottom, a.y());
        EXPECT_EQ(dlg.m_group, nullptr);
        ++opened;
        d.PressButton(1033);
    });
    Drag(*view, from, to);
    EXPECT_EQ(opened, 1);

    // Ten pixels across open nothing; eleven do, even without any height.
    CMbImageViewCtrl& image = view->ImageView();
    image.m_onDragEnd(image.m_user, 500, 500, 510, 700);
    // Drawn from right to left, the width is still 10, and the height of 200 does not count
    // towards the limit.
    image.m_onDragEnd(image.m_user, 510, 500, 500, 700);
    driver.ExpectDialog(CMbXxdDlg::IDD, [&](ui::UiDialog& d) {
        ++opened;
        d.PressButton(1033);
    });
    image.m_onDragEnd(image.m_user, 511, 500, 500, 500);
    EXPECT_EQ(opened, 2);

    // With a check point picked the check dialog opens, on the slot after the last one set.
    Tree(*view)->expandAll();
    Click(*view, Child(*view, 1, Children(*view, 1)[0]));
    driver.ExpectDialog(198, [&](ui::UiDialog& d) {
        // The page has one check point, in row 0, so the next row is 1.
        EXPECT_EQ(static_cast<CMbPointDlg&>(d).SelectedRow(), 1);
        ++opened;
        d.PressButton(1033);
    });
    image.m_onDragEnd(image.m_user, 900, 900, 950, 950);
    EXPECT_EQ(opened, 3);
}

} // namespace
