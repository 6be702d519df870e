/*
 * Runs the information-point dialog through the template view with queued answers and checks which
 * groups end up on the page. The fixture opens a view, takes its current page and loads the
 * template file a second time as an unedited reference. A new group starts with a rectangle drawn
 * while the information root is picked; an existing one is opened by a double click in the tree.
 * The dialog runs inside that call, so a test queues its answer first and looks at the page
 * afterwards. Button 1024 saves, button 1033 leaves the page as it was.
 */
#include "TemplateEditorFixture.h"

#include "recognition/TOmrGroupDef.h"
#include "template_editor/CMbXxdDlg.h"
#include "template_editor/TemplateEditRules.h"

#include <QSpinBox>

namespace {

// The single-choice block S#1-5 of page 1: five questions of four options.
constexpr int kLeft = 120, kTop = 480, kRight = 276, kBottom = 610;

class CMbXxdDlgTest : public TemplateEditorTest {
protected:
    void SetUp() override {
        TemplateEditorTest::SetUp();
        view = OpenView();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests use
        // view and page without checking them again.
        ASSERT_NE(view, nullptr);
        page = view->CurrentPage();
        ASSERT_NE(page, nullptr);
        // Loaded apart from the view's template, so groups renamed or added on the page leave this
        // geometry untouched.
        original = loadTemplateFile(TemplatePath());
    }
    // A new information point drawn with the information root picked; answer runs in the dialog.
    void DrawNew(std::function<void(CMbXxdDlg&)> answer, int left = kLeft, int top = kTop, int right = kRight,
                 int bottom = kBottom) {
        // The picked root decides what a drawn rectangle becomes; root 2 is the information
        // branch.
        Click(*view, Root(*view, 2));
        // Must be queued before the rectangle is drawn, because drawing opens the dialog at once.
        // The cast in the answer is unchecked and relies on the IDD given here belonging to
        // CMbXxdDlg.
        driver.ExpectDialog(CMbXxdDlg::IDD,
                            [answer](ui::UiDialog& d) { answer(static_cast<CMbXxdDlg&>(d)); });
        view->OnRectangleDrawn(left, top, right, bottom);
    }
    // Joins the cells of one mapping row without a separator, so "ABCD" means four columns holding
    // one letter each.
    static std::string Row(CMbXxdDlg& d, int row) {
        std::string texts;
        for (int c = 0; c < d.MappingList().GetColumnCount(); ++c)
            texts += d.MappingList().GetItemText(row, c);
        return texts;
    }
    // The borders found match those of the printed group, a pixel or two off at most.
    static void ExpectBordersNear(const TOmrGroupDef& found, const TOmrGroupDef& printed) {
        // The size checks guard the indexing below. A failed ASSERT leaves only this helper; the
        // calling test goes on.
        ASSERT_EQ(found.ax.size(), printed.ax.size());
        ASSERT_EQ(found.ay.size(), printed.ay.size());
        // ax and ay are offsets from the group's own corner. Adding x and y compares page
        // positions, since a drawn rectangle need not start where the printed group does.
        for (std::size_t i = 0; i < found.ax.size(); ++i)
            EXPECT_NEAR(found.x + found.ax[i], printed.x + printed.ax[i], 3) << "ax " << i;
        for (std::size_t i = 0; i < found.ay.size(); ++i)
            EXPECT_NEAR(found.y + found.ay[i], printed.y + printed.ay[i], 3) << "ay " << i;
    }

    CMbView* view = nullptr;
    TMbPage* page = nullptr;
    std::unique_ptr<TMbTemplate> original;
};

TEST_F(CMbXxdDlgTest, ANewGroupOnAPageWithoutGroupsIsNamedOne) {
    page->groups.clear();
    page->pageNoGroup.reset();
    // Fills the information branch again now that the groups are gone, so that tree and page agree
    // before the root is clicked.
    view->FillInfoPoints(1, {});
    DrawNew([](CMbXxdDlg& d) {
        // With no group to copy, the dialog falls back to kind 0, five questions of four options,
        // group sequence 1 and no question number. Those values give the name "O:1".
        EXPECT_EQ(d.m_kind, 0);
        EXPECT_EQ(d.GetDlgItemText(1406) + "x" + d.GetDlgItemText(1407), "5x4");
        EXPECT_EQ(d.GetDlgItemText(1408), "1");
        EXPECT_EQ(d.GetDlgItemText(1405), "0");
        EXPECT_FALSE(d.GetDlgItem(1405).IsWindowEnabled());
        EXPECT_EQ(Row(d, 0), "ABCD");
        d.PressButton(1024);
    });
    ASSERT_EQ(page->groups.size(), 1u);
    EXPECT_EQ(page->groups[0]->ogname, "O:1");
    EXPECT_EQ(ui::UiWnd::GetItemText(view->GetDlgItem(1380).GetSelectedItem()), "O:1");
}

TEST_F(CMbXxdDlgTest, ASingleChoiceGroupContinuesTheNumbersAndSitsOnTheBubbles) {
    // Renaming makes S#21-25 the highest-numbered group: it starts at 21 and holds 5 questions, so
    // the next number is 21 + 5 = 26. The name and omrType change together, so the group is single
    // choice by both.
    page->findGroup("S#1-5")->ogname = "S#1-20";
    TOmrGroupDef* second = page->findGroup("M#6-8");
    second->ogname = "S#21-25";
    second->omrType = 5;
    DrawNew([](CMbXxdDlg& d) {
        EXPECT_EQ(d.m_kind, 5);
        EXPECT_EQ(d.GetDlgItemText(1405), "26");
        EXPECT_TRUE(d.GetDlgItem(1405).IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(1393).IsWindowEnabled());
        // With five questions starting at 26 the last is 26 + 5 - 1 = 30, which gives the name
        // S#26-30 looked up below.
        d.SetDlgItemText(1406, "5");
        d.PressButton(1024);
    });
    const TOmrGroupDef* made = page->findGroup("S#26-30");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(page->groups.size(), 5u);
    EXPECT_EQ(made->x, kLeft);
    // A group's size is the plain difference of the drawn corners, 276 - 120 = 156 wide and 610 -
    // 480 = 130 high, without the extra pixel that positioning marks count.
    EXPECT_EQ(made->width, kRight - kLeft);
    EXPECT_EQ(made->height, kBottom - kTop);
    EXPECT_EQ(made->multOption, 1);
    // The map is indexed by question and then option, both from 0, so this is the fourth option of
    // the fifth question.
    EXPECT_EQ(made->omrmap[4][3], "D");
    ExpectBordersNear(*made, *original->page(0)->findGroup("S#1-5"));
    // Densities by the table for the W measured on the blank bubbles.
    const int w = static_cast<int>(made->avgDensity.at(0));
    // The first two borders each way bound the first bubble with both ends included, hence the + 1
    // on each side.
    const int area = (made->ax[1] - made->ax[0] + 1) * (made->ay[1] - made->ay[0] + 1);
    const auto expected = TemplateEditRules::DensitiesFor(1, made->cardmode, false, w, area);
    ASSERT_TRUE(expected);
    EXPECT_EQ(made->dxmbd, expected->dxmbd);
    EXPECT_EQ(made->dxotherd, expected->dxotherd);
    EXPECT_EQ(made->maxd, expected->maxd);
}

TEST_F(CMbXxdDlgTest, EditingAGroupAndSwitchingItsKind) {
    Tree(*view)->expandAll();
    TOmrGroupDef* edited = page->findGroup("M#6-8");
    // A copy of the printed group, taken from the reference template, to compare with the borders
    // found after saving.
    const TOmrGroupDef printed = *original->page(0)->findGroup("M#6-8");
    driver.ExpectDialog(CMbXxdDlg::IDD, [&](ui::UiDialog& dlg) {
        auto& d = static_cast<CMbXxdDlg&>(dlg);
        EXPECT_EQ(d.m_group, edited);
        EXPECT_EQ(d.m_right, edited->x + edited->width);
        EXPECT_EQ(d.GetDlgItemText(1405), "6");
        EXPECT_EQ(d.GetDlgItemText(1406), "3");
        // 多选题 -> 单选题 keeps counts and numbers; only the kind and multi change.
        ui::UiTestInput::ClickRow(d.GetDlgItem(1392), 4);
        EXPECT_EQ(d.m_kind, 5);
        EXPECT_EQ(d.WorkingGroup()->multOption, 1);
        // Two texts joined, not a number: "3" questions and first question "6".
        EXPECT_EQ(d.GetDlgItemText(1406) + d.GetDlgItemText(1405), "36");
        Shoot(d.Widget(), "information-point-201");
        d.PressButton(1024);
    });
    Click(*view, Child(*view, 2, "M#6-8"), ui::UiTestInput::DoubleClick);
    // A changed range name adds the group beside the old one; the new one sits on the bubbles.
    const TOmrGroupDef* made = page->findGroup("S#6-8");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(page->findGroup("M#6-8"), nullptr);
    ExpectBordersNear(*made, printed);
    EXPECT_EQ(view->SelectedGroup(), nullptr);

    // Saved again under the same name, it takes its own place.
    driver.ExpectDialog(CMbXxdDlg::IDD, [&](ui::UiDialog& d) {
        d.GetDlgItem(1396).SetCheck(1);
        d.PressButton(1024);
    });
    Click(*view, Child(*view, 2, "S#6-8"), ui::UiTestInput::DoubleClick);
    ASSERT_EQ(page->groups.size(), 5u);
    EXPECT_EQ(page->groups[4]->ogname, "S#6-8");
}

TEST_F(CMbXxdDlgTest, KindDefaultsMappingAndSpins) {
    DrawNew([](CMbXxdDlg& d) {
        // The highest-numbered group of page 1 is M#6-8: the copy proposes question 9.
        EXPECT_EQ(d.m_kind, 6);
        EXPECT_EQ(d.GetDlgItemText(1405), "9");
        EXPECT_EQ(d.GetDlgItem(1393).GetCheck(), 1);
        ui::UiTestInput::ClickRow(d.GetDlgItem(1392), 1); // 考号
        // The exam number kind brings its own fixed layout, vertical with ten digits for ten
        // positions. Options run down the rows, so row 3 holds the digit 3 in all ten columns.
        EXPECT_EQ(d.GetDlgItemText(1406) + "x" + d.GetDlgItemText(1407), "10x10");
        EXPECT_EQ(d.GetDlgItem(1394).GetCheck(), 1);
        EXPECT_EQ(d.GetDlgItemText(1405), "0");
        EXPECT_EQ(Row(d, 3), "3333333333");
        ui::UiTestInput::ClickRow(d.GetDlgItem(1392), 0); // 页码
        // A page number is one question laid out horizontally, so its four options fill a single
        // row.
        EXPECT_EQ(Row(d, 0), "1357");
        EXPECT_EQ(d.GetDlgItem(1396).GetCheck(), 1);
        ui::UiTestInput::ClickRow(d.GetDlgItem(1392), 4); // 单选题: a copy of M#6-8 again
        EXPECT_EQ(d.GetDlgItemText(1405), "9");
        // 竖向 with 3 questions of 4 options: columns 1-3, rows A-D.
        d.SetDlgItemText(1406, "3");
        d.SetDlgItemText(1407, "4");
        // Clearing the box first gives the press a known start, so it ends up in the vertical
        // layout whatever the copied group had.
        d.GetDlgItem(1394).SetCheck(0);
        d.PressButton(1394);
        EXPECT_EQ(d.MappingList().GetColumnCount(), 3);
        EXPECT_EQ(d.MappingList().Widget()->headerItem()->text(2).toStdString(), "3");
        EXPECT_EQ(d.MappingList().GetItemCount(), 4);
        // Each row repeats one option across the three question columns: "AAA" from the first row
        // and "DDD" from the last.
        EXPECT_EQ(Row(d, 0) + Row(d, 3), "AAADDD");
        // Spins: one step each way, never below their bounds.
        auto spin = [&d](int id) { return qobject_cast<QSpinBox*>(d.GetDlgItem(id).Widget()); };
        spin(1402)->stepUp();
        EXPECT_EQ(d.GetDlgItemText(1406), "4");
        EXPECT_EQ(d.MappingList().GetColumnCount(), 4);
        spin(1403)->stepDown();
        spin(1403)->stepDown();
        spin(1403)->stepDown();
        // The fourth step down from 4 options: 4, 3, 2, 1, and then the bound holds it at 1.
        spin(1403)->stepDown();
        EXPECT_EQ(d.GetDlgItemText(1407), "1");
        spin(1404)->stepDown();
        EXPECT_EQ(d.GetDlgItemText(1408), "0");
        d.PressButton(1033);
    });
    EXPECT_EQ(page->groups.size(), 4u);
}

TEST_F(CMbXxdDlgTest, SplitRangesGetTheNextGroupSequence) {
    // The name already carries group sequence 2, so the next group repeats the range with sequence
    // 3. "MM" has no number to read, which keeps the other group from being the highest.
    page->findGroup("S#1-5")->ogname = "S#1-5:2";
    page->findGroup("M#6-8")->ogname = "MM";
    DrawNew([](CMbXxdDlg& d) {
        EXPECT_EQ(d.GetDlgItemText(1405) + "/" + d.GetDlgItemText(1408) + "/" + d.GetDlgItemText(1411),
                  "1/3/拼接");
        d.PressButton(1024);
    });
    EXPECT_NE(page->findGroup("S#1-5:3"), nullptr);
}

TEST_F(CMbXxdDlgTest, RefusedSavesLeaveThePageAsItWas) {
    struct Case {
        const char* what;
        std::function<void(CMbXxdDlg&)> change;
        const char* message;
    };
    // The combo box counts from 0 and the fill types from 1, so selecting entry 3 is refused as
    // type 4.
    const Case cases[] = {
        {"ICR", [](CMbXxdDlg& d) { d.GetDlgItem(1325).SetCurSel(3); }, "不支持的类型:4"},
        {"no questions", [](CMbXxdDlg& d) { d.SetDlgItemText(1406, "0"); }, "题目数和选项数必须大于0"},
        {"negative options", [](CMbXxdDlg& d) { d.SetDlgItemText(1407, "-2"); }, "题目数和选项数必须大于0"},
        {"rows not found", [](CMbXxdDlg&) {}, "计算Y位置失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case is recognised by its text, so a changed label must be changed here too. It
        // draws over a spot where no bubble rows are found.
        const bool blank = std::string(c.what) == "rows not found";
        DrawNew(
            [&c](CMbXxdDlg& d) {
                c.change(d);
                // Queued inside the answer, just before the press that raises it. A refused save
                // keeps the dialog running, so it has to be left with 1033 before DrawNew can
                // return.
                ui::UiTestDriver::Instance().ExpectMessageBox(ui::IDOK, c.message);
                d.PressButton(1024);
                EXPECT_TRUE(d.IsModalRunning());
                d.PressButton(1033);
            },
            blank ? 600 : kLeft, blank ? 1200 : kTop, blank ? 800 : kRight, blank ? 1300 : kBottom);
        EXPECT_EQ(page->groups.size(), 4u);
    }
}

TEST_F(CMbXxdDlgTest, LongTextsAreCutToTheirFields) {
    DrawNew([](CMbXxdDlg& d) {
        d.SetDlgItemText(1406, "5");
        d.SetDlgItemText(1409, "一二三四五");
        d.MappingList().SetItemText(0, 0, "甲乙丙丁戊己");
        d.PressButton(1024);
    });
    const TOmrGroupDef* made = page->findGroup("M#9-13");
    ASSERT_NE(made, nullptr);
    // Cut after three whole characters, nine bytes in UTF-8, so no character is split. The
    // neighbouring mapping cell keeps its "B".
    EXPECT_EQ(made->spacechar, "一二三");
    EXPECT_EQ(made->omrmap[0][0], "甲乙丙");
    EXPECT_EQ(made->omrmap[0][1], "B");
}

} // namespace
