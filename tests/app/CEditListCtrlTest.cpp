/*
 * Checks the editable grid: how keys walk from cell to cell, how a first click selects and a
 * second opens the editor, and what remains after an edit ends or the list widget is destroyed.
 * The walk is tested on the static NextCell with a table and no widget. Most of the widget tests
 * share GridForm, a shown dialog whose 3 by 5 cells hold their own position as text, and replace
 * the cursor test so that the real mouse has no influence.
 */
#include "AppTestFixture.h"

#include "app/CEditListCtrl.h"
#include "platform/ui/UiDialog.h"

#include <QTest>
#include <QTreeWidget>

namespace {

TEST(CEditListCtrl, KeyNavigationTable) {
    // Each case names the key, the editable columns, the starting cell and the cell expected. An
    // empty column list lets the walk enter all five columns. Left and Right run on into the
    // neighbouring row and wrap at the grid's ends; Up and Down keep the column, so Up from (0, 1)
    // lands on (2, 1).
    struct Case {
        int vk;
        std::vector<int> editable;
        int row, column;
        int toRow, toColumn;
    };
    // A grid of 3 rows and 5 columns.
    const Case cases[] = {
        {ui::VK_RIGHT, {2, 4}, 2, 4, 0, 2}, // last editable column of the last row wraps to the first row
        {ui::VK_RIGHT, {2, 4}, 1, 2, 1, 4}, {ui::VK_RIGHT, {2, 4}, 1, 4, 2, 2},
        {ui::VK_LEFT, {2, 4}, 1, 4, 1, 2},  {ui::VK_LEFT, {2, 4}, 1, 2, 0, 4},
        {ui::VK_LEFT, {2, 4}, 0, 2, 2, 4},  {ui::VK_RIGHT, {}, 1, 3, 1, 4},
        {ui::VK_RIGHT, {}, 1, 4, 2, 0},     {ui::VK_RIGHT, {}, 2, 4, 0, 0},
        {ui::VK_LEFT, {}, 1, 0, 0, 4},      {ui::VK_LEFT, {}, 0, 0, 2, 4},
        {ui::VK_DOWN, {}, 2, 3, 0, 3},      {ui::VK_RETURN, {}, 0, 3, 1, 3},
        {ui::VK_UP, {}, 0, 1, 2, 1},        {ui::VK_UP, {}, 2, 1, 1, 1},
        {ui::VK_SPACE, {}, 1, 1, 1, 1},     {ui::VK_INSERT, {2, 4}, 1, 4, 1, 4},
    };
    for (const auto& c : cases) {
        int row = c.row, column = c.column;
        // NextCell changes row and column in place, hence the copies taken for each case. It
        // returns true even for Space and Insert, which leave the cell where it is.
        ASSERT_TRUE(CEditListCtrl::NextCell(c.vk, 3, 5, c.editable, row, column));
        EXPECT_EQ(std::pair(row, column), std::pair(c.toRow, c.toColumn))
            << "key " << c.vk << " from " << c.row << "," << c.column;
    }
    int row = 0, column = 0;
    // False means that the key is not one the grid handles.
    EXPECT_FALSE(CEditListCtrl::NextCell(ui::VK_F2, 3, 5, {}, row, column));
}

// The cursor is taken to be over the grid, as it is while an operator clicks in it.
class GridUnderMouse : public CEditListCtrl {
public:
    // Set to false by a test to act as if the mouse had left the grid.
    bool inside = true;

protected:
    bool IsCursorInside() const override { return inside; }
};

// The grid is declared after the form and so is destroyed before it;
// ADialogMayDestroyItsListWhileTheGridIsAttached tries the opposite order.
struct GridForm {
    GridForm() : form(9202) {
        EXPECT_TRUE(form.Create(nullptr));
        EXPECT_TRUE(grid.SubclassDlgItem(1284, form));
        for (int c = 0; c < 5; ++c)
            grid.AddColumn("列" + std::to_string(c), 60);
        for (int r = 0; r < 3; ++r) {
            grid.InsertItem(r, "r" + std::to_string(r) + "c0");
            for (int c = 1; c < 5; ++c)
                grid.SetItemText(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
        }
        form.Widget()->show();
    }
    ui::UiDialog form;
    GridUnderMouse grid;
};

TEST_F(AppTest, ClicksSelectThenOpenOnlyEditableCells) {
    GridForm f;
    f.grid.m_editableColumns = {2, 4};
    // Columns outside the editable list are refused, so no cell becomes current.
    for (int column : {0, 1, 3}) {
        f.grid.EditSubItem(1, column);
        EXPECT_EQ(f.grid.m_currentColumn, -1) << column;
    }
    f.grid.EditSubItem(1, 2);
    EXPECT_EQ(std::pair(f.grid.m_currentRow, f.grid.m_currentColumn), std::pair(1, 2));
    EXPECT_EQ(f.grid.m_cellSelected, 1);
    EXPECT_EQ(f.grid.Editor(), nullptr);
    // The same call on the cell already selected opens the editor.
    f.grid.EditSubItem(1, 2);
    ASSERT_NE(f.grid.Editor(), nullptr);
    EXPECT_EQ(f.grid.Editor()->text(), "r1c2");
    EXPECT_EQ(f.grid.m_editing, 1);
    f.grid.Editor()->setText("77");
    f.grid.CommitEdit();
    EXPECT_EQ(f.grid.GetItemText(1, 2), "77");
    EXPECT_EQ(f.grid.m_editing, 0);
}

TEST_F(AppTest, TypingOpensTheEditorWithTheKeyAndEscapeKeepsTheCell) {
    GridForm f;
    // No editable columns are set here, which leaves column 1 open to editing.
    f.grid.EditSubItem(0, 1);
    QTest::keyClick(f.grid.Widget(), Qt::Key_7);
    ASSERT_NE(f.grid.Editor(), nullptr);
    // The typed key replaces the cell's text instead of being added to it, and the cursor stands
    // behind it so that typing goes on from there.
    EXPECT_EQ(f.grid.Editor()->text(), "7");
    EXPECT_EQ(f.grid.Editor()->cursorPosition(), 1);
    QTest::keyClicks(f.grid.Editor(), "a");
    // A typed lower-case letter arrives in upper case.
    EXPECT_EQ(f.grid.Editor()->text(), "7A");
    QTest::keyClick(f.grid.Editor(), Qt::Key_Return);
    EXPECT_EQ(f.grid.GetItemText(0, 1), "7A");
    EXPECT_EQ(f.grid.Editor(), nullptr);

    // Enter walked nowhere (the editor took it); Down moves, then Space opens and Escape cancels.
    QTest::keyClick(f.grid.Widget(), Qt::Key_Down);
    EXPECT_EQ(std::pair(f.grid.m_currentRow, f.grid.m_currentColumn), std::pair(1, 1));
    QTest::keyClick(f.grid.Widget(), Qt::Key_Space);
    ASSERT_NE(f.grid.Editor(), nullptr);
    f.grid.Editor()->setText("lost");
    QTest::keyClick(f.grid.Editor(), Qt::Key_Escape);
    EXPECT_EQ(f.grid.GetItemText(1, 1), "r1c1");
}

TEST_F(AppTest, EditEndingWithTheMouseAwayForgetsTheCell) {
    GridForm f;
    f.grid.EditSubItem(2, 3);
    f.grid.EditSubItem(2, 3);
    ASSERT_NE(f.grid.Editor(), nullptr);
    // The flag changes while the editor is open, so it is the end of the edit that finds the mouse
    // away. The text is still stored, but the current row is dropped and the grid stops taking
    // keys.
    f.grid.inside = false;
    f.grid.Editor()->setText("9");
    QTest::keyClick(f.grid.Editor(), Qt::Key_Return);
    EXPECT_EQ(f.grid.GetItemText(2, 3), "9");
    EXPECT_EQ(f.grid.m_currentRow, -1);
    EXPECT_EQ(f.grid.m_active, 0);
    EXPECT_FALSE(f.grid.OnKeyDown(ui::VK_DOWN));
}

TEST_F(AppTest, ADialogMayDestroyItsListWhileTheGridIsAttached) {
    // A modal dialog deletes its window before its members go: the list's own destructor still
    // sends it a focus-out, which the grid must not take for a live list.
    CEditListCtrl grid;
    {
        ui::UiDialog form(9202);
        ASSERT_TRUE(form.Create(nullptr));
        ASSERT_TRUE(grid.SubclassDlgItem(1284, form));
        form.Widget()->show();
        grid.Widget()->setFocus();
    }
    // The grid has noticed that its widget is gone and holds no pointer to it.
    EXPECT_EQ(grid.Widget(), nullptr);
}

} // namespace
