/*
 * Checks the dialogs for positioning points, check points and information points by what they
 * leave on the page. Points come from a rectangle drawn under the picked root or from a double
 * click on a tree item, and the queued answer runs inside that call. Apart from comparing fields,
 * one test renders a filled sheet and reads it with both the edited template and the one loaded
 * from the file, so that saving without changes must not alter recognition. Roots 0, 1 and 2 stand
 * for the positioning, check and information branches.
 */
#include "TemplateEditorFixture.h"

#include "image/CGxImage.h"
#include "recognition/AnswerMap.h"
#include "recognition/PaperPageEntry.h"
#include "recognition/ResultString.h"
#include "recognition/TMbLocateImg.h"
#include "recognition/TPaperPage.h"
#include "template_editor/CMbDwdDlg.h"
#include "template_editor/CMbJcdDlg.h"
#include "template_editor/CMbXxdDlg.h"

#include <opencv2/imgproc.hpp>

namespace {

// A scanned page read with a template as the scanning screens read it: the result string, or the
// text the engine refused the page with.
std::string ReadPage(TMbTemplate& tpl, const cv::Mat& scan) {
    try {
        // The steps build on one page object: it is generated from the scan, its marks are
        // counted, the answers are evaluated, and only then is the result text made.
        auto page = genPaperPage(&tpl, std::make_unique<CGxImage>(scan, true), 1, 0, nullptr, false);
        countMarkedGroups(page.get());
        evaluateAnswers(page.get());
        return toResultString(page.get());
    } catch (const std::string& refused) {
        // The prefix lets a caller tell a refusal from a result. Only a thrown std::string counts
        // as a refusal; any other exception goes through and fails the test.
        return "refused: " + refused;
    }
}

class PointDialogsTest : public TemplateEditorTest {
protected:
    // A rectangle drawn on the page while the branch's root is picked.
    void DrawWithRoot(CMbView& view, int root, int left, int top, int right, int bottom) {
        Click(view, Root(view, root));
        CMbImageViewCtrl& image = view.ImageView();
        // Calls the drag callback directly with the corners as given, so a test can also pass them
        // in reverse order.
        image.m_onDragEnd(image.m_user, left, top, right, bottom);
    }
};

TEST_F(PointDialogsTest, PositioningPointFromADrawnRectangle) {
    CMbView* view = OpenView();
    ASSERT_NE(view, nullptr);
    TMbPage& page = *view->CurrentPage();
    // Slots 6 and 7 are set in the file. The proposal follows the last set slot, so with both
    // cleared it comes after slot 3.
    page.marks[6].reset();
    page.marks[7].reset();
    int steps = 0;
    driver.ExpectDialog(CMbDwdDlg::IDD, [&](ui::UiDialog& d) {
        auto& dlg = static_cast<CMbDwdDlg&>(d);
        // Slots 0-3 are set: the next one, "左中", is proposed; a fresh dialog keeps 0 sizes.
        EXPECT_EQ(dlg.SelectedRow(), 4);
        EXPECT_EQ(d.GetDlgItemText(1386), "左中");
        EXPECT_EQ(d.GetDlgItemText(1020) + d.GetDlgItemText(1021) + d.GetDlgItemText(1360), "000");
        // Drawn from the lower right to the upper left, yet shown with the smaller corner first.
        EXPECT_EQ(d.GetDlgItemText(1387), "60,2220;130,2280");
        // Row 9 fills in 20, 20, 85. Choosing row 5 next turns the two 20s into 50 and 80 and
        // keeps the rate, so the order of these clicks matters.
        ui::UiTestInput::ClickRow(d.GetDlgItem(1382), 9);
        EXPECT_EQ(d.GetDlgItemText(1020) + "," + d.GetDlgItemText(1021) + "," + d.GetDlgItemText(1360),
                  "20,20,85");
        ui::UiTestInput::ClickRow(d.GetDlgItem(1382), 5);
        EXPECT_EQ(d.GetDlgItemText(1020) + "," + d.GetDlgItemText(1021) + "," + d.GetDlgItemText(1360),
                  "50,80,85");
        EXPECT_EQ(d.GetDlgItemText(1386), "右中");
        // The first shape is stored as mark type 1, as checked after the save.
        d.GetDlgItem(1383).SetCurSel(0);
        d.SetDlgItemText(1386, "新的右中点名称很长很长很长很长");
        Shoot(d.Widget(), "positioning-point-196");
        ++steps;
        d.PressButton(1024);
    });
    DrawWithRoot(*view, 0, 130, 2280, 60, 2220);
    // Proves the answer ran to its end; without it the checks below would say nothing about the
    // dialog.
    ASSERT_EQ(steps, 1);
    const TMbLocateImg* mark = page.marks[5].get();
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->x, 60);
    EXPECT_EQ(mark->y, 2220);
    // Both ends of the rectangle count: 130 - 60 + 1 = 71 wide and 2280 - 2220 + 1 = 61 high.
    EXPECT_EQ(mark->getWidth(), 71);
    EXPECT_EQ(mark->getHeight(), 61);
    EXPECT_EQ(mark->type, 1);
    EXPECT_EQ(mark->minRate, 85);
    // The complement of the rate: 100 - 85 = 15.
    EXPECT_EQ(mark->mismatchCutoff, 15);
    EXPECT_EQ(mark->reachX, 50);
    EXPECT_EQ(mark->reachY, 80);
    EXPECT_LE(mark->name.size(), TMbLocateImg::kNameMax);
    // Ten characters of three UTF-8 bytes each make 30 bytes; size() counts bytes, not characters.
    EXPECT_EQ(mark->name, "新的右中点名称很长很"); // cut at a character boundary
    ui::UiTreeItem selected = view->GetDlgItem(1380).GetSelectedItem();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(ui::UiWnd::GetItemText(selected), TMbLocateImg::describeMark(mark, 5, 0));
    EXPECT_TRUE(Root(*view, 0)->isExpanded());
    // The new item is highlighted in the tree, but the view holds no mark as selected after the
    // save.
    EXPECT_EQ(view->SelectedMark(), nullptr);
}

TEST_F(PointDialogsTest, DoubleClickOnAPointCutsTheSameRectangleAgain) {
    CMbView* view = OpenView();
    ASSERT_NE(view, nullptr);
    TMbPage& page = *view->CurrentPage();
    // A copy, because the save may put another object in the slot; the mark is fetched from the
    // page again afterwards.
    const TMbLocateImg before = *page.marks[0];
    Tree(*view)->expandAll();
    driver.ExpectDialog(CMbDwdDlg::IDD, [&](ui::UiDialog& d) {
        EXPECT_EQ(static_cast<CMbDwdDlg&>(d).SelectedRow(), 0);
        EXPECT_EQ(d.GetDlgItemText(1386), "左上角");
        EXPECT_EQ(d.GetDlgItemText(1020) + "," + d.GetDlgItemText(1021) + "," + d.GetDlgItemText(1360),
                  "53,53,85");
        d.PressButton(1024);
    });
    Click(*view, Child(*view, 0, Children(*view, 0)[0]), ui::UiTestInput::DoubleClick);
    const TMbLocateImg& after = *page.marks[0];
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.getWidth(), before.getWidth());
    EXPECT_EQ(after.getHeight(), before.getHeight());
    EXPECT_EQ(after.name, before.name);
    // Still the four corners and slots 6 and 7: the save reused its slot and added no item.
    EXPECT_EQ(Children(*view, 0).size(), 6u);
}

TEST_F(PointDialogsTest, CheckPointDefaultsAndFixedSearchSize) {
    CMbView* view = OpenView();
    ASSERT_NE(view, nullptr);
    TMbPage& page = *view->CurrentPage();
    // Empties the first slot so that the dialog proposes it with its default rate.
    page.checkPoints[0].reset();
    driver.ExpectDialog(CMbJcdDlg::IDD, [&](ui::UiDialog& d) {
        EXPECT_EQ(static_cast<CMbJcdDlg&>(d).SelectedRow(), 0);
        EXPECT_EQ(d.GetDlgItemText(1360), "45");
        // Another empty slot turns the default 45 into 60, and going back to slot 0 sets 45 again.
        ui::UiTestInput::ClickRow(d.GetDlgItem(1391), 1);
        EXPECT_EQ(d.GetDlgItemText(1360), "60");
        ui::UiTestInput::ClickRow(d.GetDlgItem(1391), 0);
        EXPECT_EQ(d.GetDlgItemText(1360), "45");
        EXPECT_EQ(d.GetDlgItemText(1386), "检查点");
        Shoot(d.Widget(), "check-point-198");
        d.PressButton(1024);
    });
    DrawWithRoot(*view, 1, 1000, 300, 1100, 340);
    const TMbLocateImg* check = page.checkPoints[0].get();
    ASSERT_NE(check, nullptr);
    // The search reach is 10 by 50 although the test enters no size.
    EXPECT_EQ(check->reachX, 10);
    EXPECT_EQ(check->reachY, 50);
    EXPECT_EQ(check->minRate, 45);
    EXPECT_EQ(check->mismatchCutoff, 55);
    EXPECT_EQ(check->getWidth(), 101);
    EXPECT_EQ(Children(*view, 1).size(), 1u);
    EXPECT_TRUE(Root(*view, 1)->isExpanded());
}

// The four corner marks, the check point and a group of the file's first page, each opened from the
// tree and saved unchanged: the page reads as with the file's template, and a sheet whose check
// area is blank is still refused.
TEST_F(PointDialogsTest, PointsSavedUnchangedReadAsTheFileHasThem) {
    CMbView* view = OpenView();
    ASSERT_NE(view, nullptr);
    Tree(*view)->expandAll();
    // Opens one tree item by double click and saves at once. The child is given by its position in
    // the branch, and at() throws if there is no such item.
    const auto saveUnchanged = [&](int root, int child, int dialog) {
        driver.ExpectDialog(dialog, [&](ui::UiDialog& d) {
            if (dialog == CMbJcdDlg::IDD)
                Shoot(d.Widget(), "check-point-stored-198");
            d.PressButton(1024);
        });
        Click(*view, Child(*view, root, Children(*view, root).at(static_cast<std::size_t>(child))),
              ui::UiTestInput::DoubleClick);
        // Expands the tree again after the save, so the next item can be found and clicked.
        Tree(*view)->expandAll();
    };
    for (int corner = 0; corner < 4; ++corner)
        saveUnchanged(0, corner, CMbDwdDlg::IDD);
    saveUnchanged(1, 0, CMbJcdDlg::IDD);
    saveUnchanged(2, 2, CMbXxdDlg::IDD); // S#1-5
    driver.VerifyAndReset();
    TMbPage& page = *view->CurrentPage();
    EXPECT_EQ(page.marks[0]->type, 1);
    EXPECT_EQ(page.marks[0]->boxLeft, 74);
    EXPECT_EQ(page.marks[3]->boxBottom, 2264);
    // The error code and text must survive the save: this text is what the refusal of the blank
    // sheet is searched for further down.
    EXPECT_EQ(page.checkPoints[0]->ec, 1);
    EXPECT_EQ(page.checkPoints[0]->emsg, "答题卡不符");
    EXPECT_EQ(page.checkPoints[0]->type, 0);

    // A fresh load serves as the reference reading, independent of the template edited in the
    // view.
    auto file = loadTemplateFile(TemplatePath());
    RenderOptions o;
    o.fills = SheetRenderer::fillsForText(*file->page(0)->findGroup("KSH"), "26010102");
    for (auto& f :
         SheetRenderer::fillsForAnswers(*file->page(0)->findGroup("S#1-5"), {"A", "B", "C", "D", "A"}))
        o.fills.push_back(f);
    // The shift, the slight skew and the JPEG loss make the reader depend on the saved marks. On a
    // perfectly placed sheet a damaged mark could go unnoticed.
    o.shiftX = 7;
    o.shiftY = -5;
    o.skewDegrees = 0.4;
    o.jpegQuality = 85;
    const cv::Mat filled = SheetRenderer::render(*file, 0, o);
    const std::string expected = ReadPage(*file, filled);
    // Two equal refusals would pass the comparison below, so the reference has to be a real
    // result. rfind with position 0 tests only the start of the text.
    ASSERT_EQ(expected.rfind("refused", 0), std::string::npos) << expected;
    EXPECT_EQ(ReadPage(*view->Template(), filled), expected);

    RenderOptions straight = o;
    // Without shift and skew the check point's template coordinates fall on the same pixels of the
    // sheet, so the rectangle painted below covers exactly that area.
    straight.shiftX = straight.shiftY = straight.skewDegrees = 0;
    cv::Mat blankCheck = SheetRenderer::render(*file, 0, straight);
    const TMbLocateImg& check = *file->page(0)->checkPoints[0];
    cv::rectangle(blankCheck, cv::Rect(check.x, check.y, check.getWidth(), check.getHeight()),
                  cv::Scalar(250), cv::FILLED);
    const std::string refused = ReadPage(*file, blankCheck);
    EXPECT_NE(refused.find("答题卡不符"), std::string::npos) << refused;
    EXPECT_EQ(ReadPage(*view->Template(), blankCheck), refused);
}

TEST_F(PointDialogsTest, AllSlotsSetSelectsNoRowAndSavesNothing) {
    CMbView* view = OpenView();
    ASSERT_NE(view, nullptr);
    TMbPage& page = *view->CurrentPage();
    // Fills only the empty slots, so the file's own marks stay and no slot is left to propose.
    for (int s = 0; s < TMbPage::kMarkSlots; ++s)
        if (!page.marks[s]) {
            page.marks[s] = TMbLocateImg::cutMarkImage(page.image, 100 + s, 100, 10, 10, 1);
            page.marks[s]->x = 100 + s;
            page.marks[s]->y = 100;
        }
    // Kept to compare by address: the same object in slot 0 afterwards shows that the save didn't
    // replace it.
    const TMbLocateImg* first = page.marks[0].get();
    driver.ExpectDialog(CMbDwdDlg::IDD, [&](ui::UiDialog& d) {
        EXPECT_EQ(static_cast<CMbDwdDlg&>(d).SelectedRow(), -1);
        d.PressButton(1024);
        // With no row selected the save is refused and the dialog stays open, so 1033 is needed to
        // end it.
        EXPECT_TRUE(d.IsModalRunning());
        d.PressButton(1033);
    });
    DrawWithRoot(*view, 0, 10, 10, 40, 40);
    EXPECT_EQ(page.marks[0].get(), first);
}

} // namespace
