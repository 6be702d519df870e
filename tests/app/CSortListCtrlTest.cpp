/*
 * Checks CSortListCtrl from its static helpers up to a live list. The helpers parse headings,
 * choose one compare kind for a whole column, compare two texts under that kind and pick readable
 * text colours. ListForm then puts a list on a real dialog, where header clicks and SortColumn
 * reorder the rows and Column reads them back in their current order. The last test covers cell,
 * row and selection colours, both as the list reports them and as pixels in a saved picture.
 */
#include "AppTestFixture.h"

#include "app/CSortListCtrl.h"
#include "platform/ui/UiDialog.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <filesystem>

namespace {

using Kind = CSortListCtrl::CompareKind;

TEST(CSortListCtrl, HeadingsParser) {
    using H = std::vector<std::pair<std::string, int>>;
    // An entry counts only if it has a comma: a trailing semicolon adds no column, and a last
    // heading without a width is dropped. A width that is not a number becomes 0 and parsing goes
    // on with the next entry.
    EXPECT_EQ(CSortListCtrl::ParseHeadings("序号,80;错误信息,480;文件名,80"),
              (H{{"序号", 80}, {"错误信息", 480}, {"文件名", 80}}));
    EXPECT_EQ(CSortListCtrl::ParseHeadings("序号,80;错误信息,480;"), (H{{"序号", 80}, {"错误信息", 480}}));
    EXPECT_EQ(CSortListCtrl::ParseHeadings("序号,80;错误信息"), (H{{"序号", 80}}));
    EXPECT_EQ(CSortListCtrl::ParseHeadings(""), H{});
    EXPECT_EQ(CSortListCtrl::ParseHeadings("a,x;b,7"), (H{{"a", 0}, {"b", 7}}));
}

TEST(CSortListCtrl, KindIsDecidedForTheWholeColumn) {
    // Empty texts do not stop a column from being numeric.
    EXPECT_EQ(CSortListCtrl::DecideKind({"10", "9", "", "100"}, false), Kind::Number);
    EXPECT_EQ(CSortListCtrl::DecideKind({"02/01/2010", "01/02/2010"}, false), Kind::Date);
    // One text with a letter turns the whole column to text order, wherever it stands.
    EXPECT_EQ(CSortListCtrl::DecideKind({"10", "9", "x1"}, false), Kind::Text);
    EXPECT_EQ(CSortListCtrl::DecideKind({"x1", "10", "9"}, false), Kind::Text);
    // The flag tells whether the column has a separator; the same texts without it fall back to
    // text order.
    EXPECT_EQ(CSortListCtrl::DecideKind({"1_2", "10_1"}, true), Kind::Separated);
    EXPECT_EQ(CSortListCtrl::DecideKind({"1_2", "10_1"}, false), Kind::Text);
}

TEST(CSortListCtrl, ComparatorTable) {
    struct Case {
        Kind kind;
        const char* a;
        const char* b;
        const char* sep;
        int expected;
    };
    // Numbers of 20 and 21 digits overflow 64 bits and would be equal as doubles, so they must be
    // compared without converting them. Leading zeros do not count, and an empty text equals 0.
    // Dates compare the year first, then the second field, then the first. Text order is
    // case-sensitive, with "B" before "b".
    const Case cases[] = {
        {Kind::Number, "9", "10", "", -1},
        {Kind::Number, "100", "10", "", 1},
        {Kind::Number, "007", "7", "", 0},
        {Kind::Number, "", "0", "", 0},
        {Kind::Number, "99999999999999999999", "100000000000000000000", "", -1},
        {Kind::Date, "02/01/2010", "01/02/2010", "", -1}, // second field decides after equal years
        {Kind::Date, "01/02/2009", "31/12/2008", "", 1},
        {Kind::Date, "02/03/2010", "01/03/2010", "", 1},
        {Kind::Date, "05/05/2005", "05/05/2005", "", 0},
        {Kind::Separated, "2_10_x.jpg", "10_2_x.jpg", "_", -1},
        {Kind::Separated, "1:9", "1:10", ":", -1},
        {Kind::Separated, "12345_1", "999_1", "_", 1},
        {Kind::Text, "abc", "abd", "", -1},
        {Kind::Text, "b", "B", "", 1},
        {Kind::Text, "same", "same", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSortListCtrl::CompareTexts(c.kind, c.a, c.b, c.sep), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must negate the result exactly; a sort relies on this symmetry.
        EXPECT_EQ(CSortListCtrl::CompareTexts(c.kind, c.b, c.a, c.sep), -c.expected) << c.b << " vs " << c.a;
    }
    // Each part is padded on the left with zeros to four characters and the separators are
    // dropped: 0002, 0010, 000x. That puts 2 before 10 in a plain string comparison. A leading
    // separator gives an empty key.
    EXPECT_EQ(CSortListCtrl::SeparatorKey("2_10_x", "_"), "00020010000x");
    EXPECT_EQ(CSortListCtrl::SeparatorKey("_2", "_"), "");
}

// A form with one report list, driven as a screen drives it.
struct ListForm {
    // The form must exist before the list can attach to its control 1233.
    ListForm() : form(9201) {
        EXPECT_TRUE(form.Create(nullptr));
        EXPECT_TRUE(list.SubclassDlgItem(1233, form));
    }
    std::vector<std::string> Column(int c) const {
        std::vector<std::string> out;
        for (int r = 0; r < list.GetItemCount(); ++r)
            out.push_back(list.GetItemText(r, c));
        return out;
    }
    ui::UiDialog form;
    CSortListCtrl list;
};

// Alarm rows keep their red; their text is drawn in a colour that reads on it.
TEST(CSortListCtrl, ReadableTextColor) {
    using ui::UiRgb;
    struct Case {
        ui::UiColor text, back, drawn;
    };
    const Case cases[] = {
        {UiRgb(37, 40, 23), UiRgb(255, 0, 0), UiRgb(0, 0, 0)},          // the alarm row: dark on red
        {UiRgb(37, 40, 23), UiRgb(255, 255, 255), UiRgb(37, 40, 23)},   // reads already: kept
        {UiRgb(255, 255, 255), UiRgb(48, 140, 198), UiRgb(0, 0, 0)},    // pale on mid blue
        {UiRgb(255, 255, 255), UiRgb(0, 0, 255), UiRgb(255, 255, 255)}, // white on blue: kept
        {UiRgb(255, 0, 0), UiRgb(255, 0, 0), UiRgb(0, 0, 0)},           // text as its background
        {UiRgb(20, 20, 20), UiRgb(0, 0, 128), UiRgb(255, 255, 255)},    // dark on dark: white
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSortListCtrl::ReadableTextColor(c.text, c.back), c.drawn)
            << std::hex << c.text << " on " << c.back;
}

TEST_F(AppTest, SortingByClicksAndDescriptors) {
    ListForm f;
    ASSERT_EQ(f.list.SetHeadings("序号,40;文件名,120;日期,90"), 1);
    EXPECT_EQ(f.list.GetColumnCount(), 3);
    EXPECT_EQ(f.list.Widget()->columnWidth(1), 120);
    EXPECT_EQ(f.list.AddItem("10", "3_1.jpg", "02/01/2010"), 0);
    EXPECT_EQ(f.list.AddItem("9", "12_1.jpg", "01/02/2010"), 1);
    EXPECT_EQ(f.list.InsertItemAt(0, "100", "3_2.jpg", "01/01/2011"), 0);
    // Two texts for three columns are refused and no row is added, so the sorts below still see
    // three rows.
    EXPECT_EQ(f.list.AddItem("too", "few"), -1);
    // With the separator set, column 1 sorts by its numeric parts; as plain text "12_1.jpg" would
    // come before "3_1.jpg".
    f.list.AddColumnFormat(1, "_", 4);

    f.list.OnColumnClick(0);
    EXPECT_EQ(f.Column(0), (std::vector<std::string>{"9", "10", "100"}));
    f.list.OnColumnClick(0);
    EXPECT_EQ(f.Column(0), (std::vector<std::string>{"100", "10", "9"}));
    EXPECT_EQ(f.list.m_header.m_sortColumn, 0);
    EXPECT_EQ(f.list.m_header.m_ascending, 0);
    EXPECT_EQ(f.list.Widget()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // A click on another column starts ascending again, although column 0 was last sorted
    // descending.
    f.list.OnColumnClick(1);
    EXPECT_EQ(f.Column(1), (std::vector<std::string>{"3_1.jpg", "3_2.jpg", "12_1.jpg"}));
    f.list.OnColumnClick(2);
    EXPECT_EQ(f.Column(2), (std::vector<std::string>{"02/01/2010", "01/02/2010", "01/01/2011"}));

    // Changed texts sort by their new value; a letter makes the column text-ordered.
    ASSERT_EQ(f.list.SetItemText(0, 0, "a5"), 1);
    EXPECT_EQ(f.list.SetItemText(7, 0, "x"), 0);
    f.list.SortColumn(0, true);
    EXPECT_EQ(f.Column(0), (std::vector<std::string>{"100", "9", "a5"}));
    EXPECT_TRUE(f.list.DeleteItem(0));
    EXPECT_EQ(f.list.GetItemCount(), 2);
    EXPECT_TRUE(f.list.DeleteAllItems());
    EXPECT_EQ(f.list.GetItemCount(), 0);
}

TEST_F(AppTest, CellColoursSelectionAndScreenshot) {
    ListForm f;
    f.list.SetHeadings("序号,40;考生号,90;状态,70");
    const char* states[] = {"已扫描", "未扫描", "缺考", "错误", "已扫描"};
    for (int i = 0; i < 5; ++i)
        f.list.AddItem(std::to_string(i + 1), "2026" + std::to_string(1000 + i), states[i]);
    const auto red = ui::UiRgb(255, 0, 0), yellow = ui::UiRgb(255, 255, 0), blue = ui::UiRgb(0, 0, 255);
    f.list.SetItemColor(2, 2, red, yellow);
    f.list.SetRowColor(3, ui::UiRgb(255, 255, 255), blue);
    f.list.SetItemColor(9, 0, red, red); // outside the list: ignored
    EXPECT_EQ(f.list.CellTextColor(2, 2), red);
    EXPECT_EQ(f.list.CellBackColor(2, 2), yellow);
    EXPECT_EQ(f.list.CellBackColor(3, 0), blue);
    EXPECT_EQ(f.list.CellBackColor(2, 1), f.list.m_backColor);
    // Row 4 has no colours of its own, so the selection colours apply to all its cells.
    f.list.SelectRow(4);
    EXPECT_EQ(f.list.CellBackColor(4, 1), f.list.m_selBackColor);
    EXPECT_EQ(f.list.CellTextColor(4, 2), f.list.m_selTextColor);
    EXPECT_EQ(f.list.GetSelectedRows(), std::vector<int>{4});

    const auto png = std::filesystem::temp_directory_path() / "sort_list_colours.png";
    ASSERT_TRUE(ui::UiWnd(f.list.Widget()).SaveWindowPng(png.string()));
    QImage shot(QString::fromStdString(png.string()));
    RECT cell{};
    ASSERT_TRUE(f.list.GetCellRect(2, 2, cell));
    // The cell rectangle is relative to the viewport, but the picture shows the whole widget with
    // its header, so the point has to be mapped. It lies near the cell's top right corner, away
    // from the text.
    const QPoint inViewport =
        f.list.Widget()->viewport()->mapTo(f.list.Widget(), QPoint(cell.right - 3, cell.top + 2));
    EXPECT_EQ(shot.pixelColor(inViewport), QColor(255, 255, 0));

    // kDefaultColor removes a cell's own colours, so the list's general ones show again.
    f.list.SetItemColor(2, 2, ui::kDefaultColor, ui::kDefaultColor);
    EXPECT_EQ(f.list.CellBackColor(2, 2), f.list.m_backColor);
    EXPECT_EQ(f.list.CellTextColor(2, 2), f.list.m_textColor);
}

} // namespace
