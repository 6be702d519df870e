/*
 * Checks how dialog layouts are parsed and placed. The first tests give UiLayout stored resources
 * or short literals and compare the parsed values. The last test builds each listed layout as real
 * Qt widgets on a bare form, sorts the form's direct children into group boxes and other controls,
 * and compares their rectangles. Tests that load resources by id run on the UiTest fixture, whose
 * suite set-up points TESSAL_RES at the test data; splitting columns and converting units or key
 * names need no fixture.
 */
#include "UiTestFixture.h"

#include "platform/ui/UiIds.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiScreenshot.h"
#include "platform/ui/UiStyle.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QWidget>

#include <map>

using namespace ui;

namespace {

TEST_F(UiTest, LayoutParsesControlsAndRefusesBrokenOnes) {
    auto spec = UiLayout::LoadDialog(9101);
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->caption, "测试对话框");
    EXPECT_EQ(spec->w, 220);
    // Fatal, because the checks below index up to controls[12].
    ASSERT_EQ(spec->controls.size(), 14u);
    EXPECT_EQ(spec->controls[3].id, 1002);
    EXPECT_TRUE(spec->controls[3].Has("number"));
    EXPECT_EQ(spec->controls[12].x, 110);

    std::string error;
    EXPECT_FALSE(
        UiLayout::ParseDialog(R"({"id":5,"size":[1,1],"controls":[{"id":3,"kind":"edit"}]})", &error));
    // Has to come before the next parse, which is handed the same error string.
    EXPECT_NE(error.find("control 3"), std::string::npos);
    EXPECT_FALSE(UiLayout::ParseDialog("{not json", &error));
    EXPECT_FALSE(UiLayout::LoadDialog(31337, &error));
    EXPECT_NE(error.find("31337"), std::string::npos);
}

TEST(UiLayout, ColumnsOfAListEntryArePartedByRunsOfBlanks) {
    using Cells = std::vector<std::string>;
    EXPECT_EQ(UiLayout::SplitColumns("座位号   考生号      姓名"), (Cells{"座位号", "考生号", "姓名"}));
    EXPECT_EQ(UiLayout::SplitColumns("07        440100007        李四"), (Cells{"07", "440100007", "李四"}));
    EXPECT_EQ(UiLayout::SplitColumns("张 三  1"), (Cells{"张 三", "1"})) << "one blank stays inside a cell";
    EXPECT_EQ(UiLayout::SplitColumns("        x"), (Cells{"", "x"}))
        << "an empty first field keeps its column";
    // Blanks at the end open no further column, unlike blanks at the start.
    EXPECT_EQ(UiLayout::SplitColumns("a  "), Cells{"a"});
    EXPECT_TRUE(UiLayout::SplitColumns("").empty());
}

TEST(UiLayout, DialogUnitsAndKeyNames) {
    EXPECT_EQ(UiLayout::UnitsToPixelsX(4), 6);
    EXPECT_EQ(UiLayout::UnitsToPixelsY(8), 13);
    // The four pairs fit 6/4 pixels per unit across and 13/8 down, rounded to the nearest: 213 * 6
    // / 4 = 319.5 gives 320, and 87 * 13 / 8 = 141.375 gives 141.
    EXPECT_EQ(UiLayout::UnitsToPixelsX(213), 320);
    EXPECT_EQ(UiLayout::UnitsToPixelsY(87), 141);
    // The lower-case name "a" yields the code 'A'; 0 is the answer for a name that is not
    // recognised.
    const std::pair<const char*, int> keys[] = {{"F2", VK_F2}, {"F12", VK_F12},       {"a", 'A'},
                                                {"7", '7'},    {"Return", VK_RETURN}, {"Insert", VK_INSERT},
                                                {"F13", 0},    {"Hyper", 0}};
    for (auto [name, vk] : keys)
        EXPECT_EQ(UiLayout::KeyNameToVk(name), vk) << name;
}

TEST_F(UiTest, AcceleratorsAndStrings) {
    auto keys = UiLayout::LoadAccelerators(9101);
    ASSERT_EQ(keys.size(), 2u); // the unknown key name is left out
    EXPECT_EQ(keys[0].vk, VK_F2);
    EXPECT_EQ(keys[0].command, 1010);
    EXPECT_EQ(keys[1].vk, 'S');
    EXPECT_TRUE(keys[1].ctrl);
    EXPECT_TRUE(UiLayout::LoadAccelerators(1).empty());
    EXPECT_EQ(UiLayout::LoadString(151), "测试文字");
    // A string of blanks comes back untrimmed, while an id without a string gives an empty one.
    EXPECT_EQ(UiLayout::LoadString(152), "    ");
    EXPECT_EQ(UiLayout::LoadString(9999), "");
}

// The layouts of the screens and dialogs as Qt draws them: no two shown controls overlap (a combo
// at the height it takes), none crosses a group's border, and inside a group every control sits
// below its caption.
// The screens and dialogs at 1024 x 768: no form wider than the window's client area, no two
// controls on one another, none across a group's line or over its caption.
TEST_F(UiTest, LayoutsKeepControlsApartAndOffGroupCaptions) {
    for (int id : {101, 104, 137, 142, 146, 153, 154, 155, 163, 164, 165, 179,
                   182, 188, 194, 196, 198, 201, 204, 207, 212, 217, 219}) {
        SCOPED_TRACE("layout " + std::to_string(id));
        auto spec = UiLayout::LoadDialog(id);
        ASSERT_TRUE(spec);
        QWidget form;
        std::map<int, QWidget*> byId;
        UiLayout::BuildControls(*spec, &form, byId);
        // With the rounding of UnitsToPixelsX, 677 units still fit (1015.5 becomes 1016) and 678
        // units, at 1017, do not.
        EXPECT_LE(UiLayout::UnitsToPixelsX(spec->w), 1016);
        // The bare layout's picture for looking at, when the run names a folder in TESSAL_SHOTS.
        form.resize(UiLayout::UnitsToPixelsX(spec->w), UiLayout::UnitsToPixelsY(spec->h));
        UiScreenshot::Save(&form, "layout-" + std::to_string(id));
        std::vector<QWidget*> controls;
        std::vector<QGroupBox*> groups;
        // Taking direct children leaves out the inner parts of compound controls, and puts every
        // geometry() below in the form's coordinates.
        for (QWidget* w : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // isVisible would not do here: it is false for each child of a form that is not on
            // screen.
            if (w->isHidden())
                continue;
            // The style may set the font only on polishing, and the caption is measured with that
            // font below.
            w->ensurePolished();
            if (auto* group = qobject_cast<QGroupBox*>(w))
                groups.push_back(group);
            else
                controls.push_back(w);
        }
        const auto name = [](QWidget* w) {
            return w->property("ui_kind").toString().toStdString() + " " +
                   std::to_string(w->property("ui_id").toInt()) + " " +
                   (w->property("text").isValid() ? w->property("text").toString().toStdString() : "");
        };
        // Starting b after a compares each pair once. QRect counts whole pixels, so controls that
        // merely touch do not intersect.
        for (size_t a = 0; a < controls.size(); ++a)
            for (size_t b = a + 1; b < controls.size(); ++b)
                EXPECT_FALSE(controls[a]->geometry().intersects(controls[b]->geometry()))
                    << name(controls[a]) << " overlaps " << name(controls[b]);
        for (QGroupBox* group : groups) {
            // Filled by hand because QGroupBox keeps its own initStyleOption protected.
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.lineWidth = 1;
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            QRect caption =
                group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            // The style answers in the group's coordinates; the controls are measured in the
            // form's.
            caption.translate(group->pos());
            const QRect frame = group->geometry();
            // The frame line runs through the middle of the caption.
            const int line = group->title().isEmpty()
                                 ? frame.top()
                                 : UiStyle::GroupFrame(frame, QFontMetrics(group->font())).top();
            // QRect takes both corners as inclusive, so each side moves in by one pixel: a frame
            // from x = 10 to 109 leaves 11 to 108.
            const QRect inside(QPoint(frame.left() + 1, line + 1),
                               QPoint(frame.right() - 1, frame.bottom() - 1));
            // A control that touches the frame at all is held to lie wholly inside it; one clear
            // of the group is skipped.
            for (QWidget* c : controls) {
                if (!c->geometry().intersects(frame))
                    continue;
                EXPECT_TRUE(inside.contains(c->geometry()))
                    << name(c) << " crosses the border of group \"" << group->title().toStdString() << "\"";
                // Needed besides the border check, since the lower half of the caption lies below
                // the frame line and so within the inside rectangle.
                EXPECT_FALSE(!group->title().isEmpty() && c->geometry().intersects(caption))
                    << name(c) << " covers the caption \"" << group->title().toStdString() << "\"";
            }
        }
    }
}

} // namespace
