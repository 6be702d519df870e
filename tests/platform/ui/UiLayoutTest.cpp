#include "UiTestFixture.h"

#include "platform/ui/UiIds.h"
#include "platform/ui/UiLayout.h"

using namespace ui;

namespace {

TEST_F(UiTest, LayoutParsesControlsAndRefusesBrokenOnes) {
    auto spec = UiLayout::LoadDialog(9101);
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->caption, "测试对话框");
    EXPECT_EQ(spec->w, 220);
    ASSERT_EQ(spec->controls.size(), 14u);
    EXPECT_EQ(spec->controls[3].id, 1002);
    EXPECT_TRUE(spec->controls[3].Has("number"));
    EXPECT_EQ(spec->controls[12].x, 110);

    std::string error;
    EXPECT_FALSE(
        UiLayout::ParseDialog(R"({"id":5,"size":[1,1],"controls":[{"id":3,"kind":"edit"}]})", &error));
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
    EXPECT_EQ(UiLayout::SplitColumns("a  "), Cells{"a"});
    EXPECT_TRUE(UiLayout::SplitColumns("").empty());
}

TEST(UiLayout, DialogUnitsAndKeyNames) {
    EXPECT_EQ(UiLayout::UnitsToPixelsX(4), 6);
    EXPECT_EQ(UiLayout::UnitsToPixelsY(8), 13);
    EXPECT_EQ(UiLayout::UnitsToPixelsX(213), 320);
    EXPECT_EQ(UiLayout::UnitsToPixelsY(87), 141);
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
    EXPECT_EQ(UiLayout::LoadString(152), "    ");
    EXPECT_EQ(UiLayout::LoadString(9999), "");
}

} // namespace
