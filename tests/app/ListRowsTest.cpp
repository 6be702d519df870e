#include "AppTestFixture.h"

#include "app/CEditListCtrl.h"
#include "app/CSortListCtrl.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiTestInput.h"

#include <QTreeWidget>

#include <functional>

namespace {

// The sortable list and the grid are filled and read through the same row operations; the
// sortable list keeps its row records up to date whichever way a row came in.
TEST_F(AppTest, BothListsAreFilledAndReadThroughTheirOwnSetters) {
    struct Case {
        const char* what;
        int form, id;
        std::function<ui::UiListCtrl&()> make;
        std::vector<int> selectedAfterTwo; // single-selection lists keep the last one
    };
    std::unique_ptr<CSortListCtrl> sorted;
    std::unique_ptr<CEditListCtrl> grid;
    const Case cases[] = {
        {"sortable list",
         9201,
         1233,
         [&]() -> ui::UiListCtrl& {
             sorted = std::make_unique<CSortListCtrl>();
             return *sorted;
         },
         {0, 2}},
        {"editable grid",
         9202,
         1284,
         [&]() -> ui::UiListCtrl& {
             grid = std::make_unique<CEditListCtrl>();
             return *grid;
         },
         {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::UiDialog form(c.form);
        ASSERT_TRUE(form.Create(nullptr));
        ui::UiListCtrl& list = c.make();
        ASSERT_TRUE(list.SubclassDlgItem(c.id, form));
        if (sorted) {
            ASSERT_EQ(sorted->SetHeadings("考生号,90;姓名,70"), 1);
        } else {
            EXPECT_EQ(list.AddColumn("考生号", 90), 0);
            EXPECT_EQ(list.AddColumn("姓名", 70), 1);
        }
        EXPECT_EQ(list.GetColumnCount(), 2);
        EXPECT_EQ(list.Widget()->columnWidth(1), 70);

        EXPECT_EQ(list.InsertItem(0, "0002"), 0);
        EXPECT_EQ(list.InsertItem(-1, "0003"), 1);
        EXPECT_EQ(list.InsertItem(0, "0001"), 0);
        EXPECT_EQ(list.InsertItem(99, "0004"), 3);
        EXPECT_EQ(list.SetItemText(1, 1, "李四"), 1);
        EXPECT_EQ(list.SetItemText(1, 2, "x"), 0);
        EXPECT_EQ(list.SetItemText(4, 0, "x"), 0);
        EXPECT_EQ(list.GetItemCount(), 4);
        EXPECT_EQ(list.GetItemText(1, 0), "0002");
        EXPECT_EQ(list.GetItemText(1, 1), "李四");
        EXPECT_EQ(list.GetItemText(4, 0), "");

        EXPECT_TRUE(list.SetItemData(2, 77));
        EXPECT_FALSE(list.SetItemData(4, 1));
        EXPECT_EQ(list.GetItemData(0), 0);
        EXPECT_TRUE(list.DeleteItem(0));
        EXPECT_FALSE(list.DeleteItem(3));
        EXPECT_EQ(list.GetItemText(0, 1), "李四");
        EXPECT_EQ(list.GetItemData(1), 77); // the value went with its row

        EXPECT_EQ(list.GetFirstSelectedRow(), -1);
        list.SelectRow(0);
        list.SelectRow(2);
        EXPECT_EQ(list.GetSelectedRows(), c.selectedAfterTwo);
        EXPECT_EQ(list.GetFirstSelectedRow(), c.selectedAfterTwo.front());
        EXPECT_EQ(list.GetCurrentRow(), 2);
        list.SelectRow(2, false);
        EXPECT_EQ(list.GetFirstSelectedRow(), c.selectedAfterTwo.size() > 1 ? 0 : -1);

        if (sorted) {
            // A row from InsertItem has its record: it sorts by its texts and takes colours.
            sorted->SetItemText(2, 0, "0000");
            sorted->SortColumn(0, true);
            EXPECT_EQ(sorted->GetItemText(0, 0), "0000");
            sorted->SetItemColor(0, 1, ui::UiRgb(255, 0, 0), ui::UiRgb(0, 0, 255));
            EXPECT_EQ(sorted->CellBackColor(0, 1), ui::UiRgb(0, 0, 255));
        }
        EXPECT_TRUE(list.DeleteAllItems());
        EXPECT_EQ(list.GetItemCount(), 0);
        EXPECT_EQ(list.GetFirstSelectedRow(), -1);
        sorted.reset();
        grid.reset();
    }
}

// A sort moves rows, not the selection: the selected row stays selected where it lands and
// the screen hears of no selection change.
TEST_F(AppTest, SortingMovesTheSelectedRowWithoutSelectionNotifications) {
    ui::UiDialog form(9201);
    ASSERT_TRUE(form.Create(nullptr));
    CSortListCtrl list;
    ASSERT_TRUE(list.SubclassDlgItem(1233, form));
    list.SetHeadings("序号,40;文件名,120");
    for (const char* n : {"3", "1", "2"})
        list.AddItem(n, std::string(n) + ".jpg");
    list.SelectRow(0);
    int heard = 0;
    form.OnNotify(1233, ui::UiNotify::ItemChanged, [&](const ui::UiNotifyInfo&) { ++heard; });
    form.Widget()->show();
    ui::UiTestInput::ClickColumnHeader(form.GetDlgItem(1233), 0); // a person sorts by the heading
    EXPECT_EQ(list.GetItemText(0, 0), "1");
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{2});
    EXPECT_EQ(list.GetItemText(2, 1), "3.jpg");
    EXPECT_EQ(heard, 0);
}

} // namespace
