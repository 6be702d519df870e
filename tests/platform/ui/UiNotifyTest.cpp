/*
 * Checks which notifications and commands a dialog receives when a person or the program works its
 * controls. NotifyForm fills its controls and appends what it hears to one list; ShownForm creates
 * and shows it, then empties that list, so a test sees only what it causes itself. The tests act
 * through UiTestInput or the form's own calls and compare the recorded entries with the expected
 * ones. Further tests cover a popup menu opened from a handler, input the driver must refuse, and
 * a modeless dialog whose window ends with its owner.
 */
#include "UiTestFixture.h"

#include "platform/ui/UiDataExchange.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiListCtrl.h"
#include "platform/ui/UiMenu.h"
#include "platform/ui/UiTestInput.h"

#include <QApplication>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace ui;

namespace {

// Has to differ from the UiNotify codes, because commands and notifications share one list and
// Heard tells them apart by code.
constexpr int kCommand = 0; // what the table expects of a click that is a command (OnButton)

// A form with one control of each kind; every notification and command it gets is kept.
class NotifyForm : public UiDialog {
public:
    NotifyForm() : UiDialog(9104) {}
    std::vector<UiNotifyInfo> heard;
    UiListCtrl report;
    // The child under each of the two roots, in insertion order; the table of cases refers to them
    // by index.
    UiTreeItem leaves[2]{};

    // Returns copies in the order of arrival, so the result stays valid when heard is cleared or
    // grows.
    std::vector<UiNotifyInfo> Heard(int id, int code) const {
        std::vector<UiNotifyInfo> out;
        for (const auto& n : heard) {
            if (n.id == id && n.code == code)
                out.push_back(n);
        }
        return out;
    }

protected:
    bool OnInitDialog() override {
        for (const char* s : {"语文", "数学", "英语"})
            GetDlgItem(1003).AddString(s);
        for (const char* s : {"一班", "二班", "三班"})
            GetDlgItem(1007).AddString(s);
        // Binds the member to control 1008 first, since the columns and rows below go in through
        // it.
        report.SubclassDlgItem(1008, *this);
        report.AddColumn("考生号", 110);
        report.AddColumn("姓名", 110);
        const char* names[] = {"张三", "李四", "王五"};
        // InsertItem returns the row it made, which then gets its name in column 1; row 2 reads
        // 20260002 and 王五.
        for (int r = 0; r < 3; ++r)
            report.SetItemText(report.InsertItem(r, "2026000" + std::to_string(r)), 1, names[r]);
        UiWnd tree = GetDlgItem(1009);
        for (int i = 0; i < 2; ++i) {
            UiTreeItem root = tree.InsertItem(i == 0 ? "定位点" : "信息点");
            leaves[i] = tree.InsertItem(i == 0 ? "点1" : "准考证号", root);
            // A child of a collapsed root has no place on screen, and the cases click on the
            // leaves.
            tree.Expand(root);
        }
        for (int id = 1001; id <= 1009; ++id) {
            // Walks the codes as a numeric range, so a code that lies outside Change to
            // ColumnClick is not recorded.
            for (int code = UiNotify::Change; code <= UiNotify::ColumnClick; ++code)
                OnNotify(id, UiNotify::Code(code), [this](const UiNotifyInfo& n) { heard.push_back(n); });
        }
        // Button handlers get no UiNotifyInfo, so one is made up here with the button's id and
        // kCommand; the other fields keep their defaults. Control 1010 is heard through this path
        // alone.
        for (int id : {1004, 1005, 1006, 1010})
            OnButton(id, [this, id] {
                UiNotifyInfo command;
                command.id = id;
                command.code = kCommand;
                heard.push_back(command);
            });
        return UiDialog::OnInitDialog();
    }
};

// A created and visible form with an empty record. Its lifetime is the form's, so destroying it
// takes the window along.
struct ShownForm {
    ShownForm() {
        EXPECT_TRUE(form.Create(nullptr));
        form.Widget()->show();
        // Drops whatever the filling in OnInitDialog and the showing have already reported.
        form.heard.clear();
    }
    NotifyForm form;
};

TEST_F(UiTest, EachNotificationReachesItsHandlerAsAPersonFiresIt) {
    using In = UiTestInput;
    // One action and the single notification it must cause. The fields after code may be left out:
    // -1 in item or subItem is itself the expected value, whereas -1 in leaf means that the tree
    // item is not compared with a leaf.
    struct Case {
        const char* what;
        std::function<QPoint(NotifyForm&)> act; // returns where the mouse was, if it was used
        int id, code;
        int item = -1, subItem = -1, leaf = -1;
        bool selected = false;
    };
    auto wnd = [](NotifyForm& f, int id) { return f.GetDlgItem(id); };
    // Adapts an action that yields no position to the signature of act. The null point it returns
    // is not compared, because the cases using it expect codes other than Click, RClick and
    // DblClk.
    auto noMouse = [](std::function<void(NotifyForm&)> act) {
        return [act](NotifyForm& f) {
            act(f);
            return QPoint();
        };
    };
    const Case cases[] = {
        {"typing a key", noMouse([&](NotifyForm& f) { In::TypeText(wnd(f, 1001), "7"); }), 1001,
         UiNotify::Change},
        {"leaving the edit", noMouse([&](NotifyForm& f) {
             // The edit has to hold the focus before it can lose it; the record is cleared in
             // between so that only the second move counts.
             In::MoveFocus(wnd(f, 1001));
             f.heard.clear();
             In::MoveFocus(wnd(f, 1002));
         }),
         1001, UiNotify::KillFocus},
        {"choosing a combo entry", noMouse([&](NotifyForm& f) { In::ChooseComboItem(wnd(f, 1003), 2); }),
         1003, UiNotify::SelChange, 2},
        {"ticking the check box", noMouse([](NotifyForm& f) { f.PressButton(1004); }), 1004, kCommand},
        {"choosing a radio button", noMouse([](NotifyForm& f) { f.PressButton(1006); }), 1006, kCommand},
        {"clicking a list-box row", [&](NotifyForm& f) { return In::ClickRow(wnd(f, 1007), 1); }, 1007,
         UiNotify::SelChange, 1},
        {"double-clicking a list-box row",
         [&](NotifyForm& f) { return In::ClickRow(wnd(f, 1007), 2, 0, In::DoubleClick); }, 1007,
         UiNotify::DblClk, 2},
        {"clicking a report cell", [&](NotifyForm& f) { return In::ClickRow(wnd(f, 1008), 1, 1); }, 1008,
         UiNotify::Click, 1, 1},
        {"clicking beside the rows", [&](NotifyForm& f) { return In::ClickRow(wnd(f, 1008), -1); }, 1008,
         UiNotify::Click},
        {"right-clicking a report row",
         [&](NotifyForm& f) { return In::ClickRow(wnd(f, 1008), 2, 0, In::RightClick); }, 1008,
         UiNotify::RClick, 2, 0},
        {"double-clicking a report cell",
         [&](NotifyForm& f) { return In::ClickRow(wnd(f, 1008), 0, 1, In::DoubleClick); }, 1008,
         UiNotify::DblClk, 0, 1},
        {"a click leaves the selected row", noMouse([&](NotifyForm& f) {
             // Moving the selection from row 0 to row 2 changes two rows: row 0 reports selected =
             // false and row 2 reports true. This case checks the first report, the next one the
             // second.
             In::ClickRow(wnd(f, 1008), 0);
             f.heard.clear();
             In::ClickRow(wnd(f, 1008), 2);
         }),
         1008, UiNotify::ItemChanged, 0, -1, -1, false},
        {"a click selects its row", noMouse([&](NotifyForm& f) {
             In::ClickRow(wnd(f, 1008), 0);
             f.heard.clear();
             In::ClickRow(wnd(f, 1008), 2);
         }),
         1008, UiNotify::ItemChanged, 2, -1, -1, true},
        {"clicking a heading", noMouse([&](NotifyForm& f) { In::ClickColumnHeader(wnd(f, 1008), 1); }), 1008,
         UiNotify::ColumnClick, -1, 1},
        {"clicking a tree item", [&](NotifyForm& f) { return In::ClickTreeItem(wnd(f, 1009), f.leaves[1]); },
         1009, UiNotify::SelChange, -1, -1, 1},
        {"right-clicking a tree item",
         [&](NotifyForm& f) { return In::ClickTreeItem(wnd(f, 1009), f.leaves[1], In::RightClick); }, 1009,
         UiNotify::RClick, -1, 0, 1},
        {"double-clicking a tree item",
         [&](NotifyForm& f) { return In::ClickTreeItem(wnd(f, 1009), f.leaves[0], In::DoubleClick); }, 1009,
         UiNotify::DblClk, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new form for each case, so that no selection, focus or text carries over to the next.
        ShownForm shown;
        NotifyForm& f = shown.form;
        const QPoint mouse = c.act(f);
        std::vector<UiNotifyInfo> got;
        // Filtering by item as well separates the two ItemChanged reports of one click; anything
        // else that matches would make the count wrong.
        for (const auto& n : f.Heard(c.id, c.code)) {
            if (n.item == c.item)
                got.push_back(n);
        }
        // Exactly one, so a lost notification and a doubled one both fail. Being fatal, it also
        // ends the remaining cases.
        ASSERT_EQ(got.size(), 1u);
        const UiNotifyInfo& n = got[0];
        EXPECT_EQ(n.subItem, c.subItem);
        if (c.leaf >= 0) {
            EXPECT_EQ(n.treeItem, f.leaves[c.leaf]);
        }
        EXPECT_EQ(n.selected, c.selected);
        // Null for controls that are not built on QTreeWidget; those have no position check.
        auto* items = qobject_cast<QTreeWidget*>(f.GetDlgItem(c.id).Widget());
        if (items == nullptr ||
            (c.code != UiNotify::Click && c.code != UiNotify::RClick && c.code != UiNotify::DblClk))
            continue;
        // The position is the mouse's, on screen, and the list finds the reported item there.
        EXPECT_EQ(n.point, mouse);
        // itemAt expects viewport coordinates, hence the mapping. Beside the rows it finds
        // nothing, so the reported tree item has to be null there too.
        EXPECT_EQ(items->itemAt(items->viewport()->mapFromGlobal(n.point)), n.treeItem);
        // Gives -1 for a child item as well as for none, which is why the tree cases expect item
        // -1 although a leaf was hit.
        EXPECT_EQ(items->indexOfTopLevelItem(n.treeItem), n.item);
    }
}

TEST_F(UiTest, RightClickOpensThePopupMenuAtTheRow) {
    ShownForm shown;
    NotifyForm& f = shown.form;
    std::vector<int> commands;
    f.OnNotify(1008, UiNotify::RClick, [&](const UiNotifyInfo& n) {
        commands.push_back(f.report.GetFirstSelectedRow());
        commands.push_back(UiMenu::TrackPopup(9150, 0, n.point, f.Widget()));
    });
    // Has to be announced before the click, because TrackPopup runs within the handler that the
    // click calls.
    UiTestDriver::Instance().ExpectMenu(32801);
    UiTestInput::ClickRow(f.GetDlgItem(1008), 1, 0, UiTestInput::RightClick);
    // The right click selected the row before the handler asked for it.
    EXPECT_EQ(commands, (std::vector<int>{1, 32801}));
}

TEST_F(UiTest, ProgramChangesNotifyAsOnThePlatformOfTheScreens) {
    ShownForm shown;
    NotifyForm& f = shown.form;
    // Combos and list boxes notify a person's choice only; edits, report rows and trees any change.
    f.GetDlgItem(1003).SetCurSel(1);
    f.GetDlgItem(1007).SetCurSel(2);
    f.GetDlgItem(1007).ResetContent();
    // The three calls above change the selection or the content of a combo and a list box, yet
    // leave no entry.
    EXPECT_TRUE(f.heard.empty());
    f.SetDlgItemText(1002, "0012");
    f.report.SelectRow(1);
    f.GetDlgItem(1009).SelectItem(f.leaves[0]);
    // One entry for each of the three calls, in call order, which the indexes below depend on.
    ASSERT_EQ(f.heard.size(), 3u);
    EXPECT_EQ(std::pair(f.heard[0].id, f.heard[0].code), std::pair(1002, int(UiNotify::Change)));
    EXPECT_EQ(std::tuple(f.heard[1].code, f.heard[1].item, f.heard[1].selected),
              std::tuple(int(UiNotify::ItemChanged), 1, true));
    EXPECT_EQ(f.heard[2].treeItem, f.leaves[0]);
    // Deleting rows or tree items is no selection change.
    f.report.DeleteItem(1);
    f.report.SelectRow(0);
    f.report.DeleteAllItems();
    f.GetDlgItem(1009).DeleteAllItems();
    // Three from before plus one for SelectRow(0). Deleting row 1 adds nothing, even though it was
    // the selected row.
    EXPECT_EQ(f.heard.size(), 4u);
}

TEST_F(UiTest, DriverRefusesWhatAPersonCouldNotReach) {
    // Turns the driver's complaints into entries of Failures(); otherwise each would fail this
    // test.
    Capture();
    ShownForm shown;
    NotifyForm& f = shown.form;
    f.GetDlgItem(1001).EnableWindow(false);
    UiTestInput::TypeText(f.GetDlgItem(1001), "x");
    // The report's rows and the combo's entries both run from 0 to 2, so index 3 is just past the
    // end.
    UiTestInput::ClickRow(f.GetDlgItem(1008), 3);
    UiTestInput::ChooseComboItem(f.GetDlgItem(1003), 3);
    UiTestInput::ClickColumnHeader(f.GetDlgItem(1009), 0); // a tree shows no headings
    UiTestInput::TypeText(f.GetDlgItem(1007), "x");
    EXPECT_TRUE(f.heard.empty());
    // One for each of the five attempts: a disabled edit, a missing row, a missing entry, a
    // missing heading and typing into a list box.
    EXPECT_EQ(Failures().size(), 5u);
}

// An input dialog used modeless, as the room-number prompt is.
class RoomDlg : public UiDialog {
public:
    RoomDlg() : UiDialog(9103) {}
    std::string room;
    // Tells how the dialog ended: 0 not yet, 1 accepted, 7 cancelled. Kept in a member because a
    // modeless dialog has no DoModal call to return the result.
    int code = 0;

protected:
    void DoDataExchange(UiDataExchange& dx) override { dx.Text(1100, room); }
    // UpdateData(true) brings the typed text into room by way of DoDataExchange. If that fails or
    // room is empty, EndDialog is not reached and the dialog stays open.
    void OnOK() override {
        if (!UpdateData(true) || room.empty())
            return;
        code = 1;
        EndDialog(IDOK);
    }
    void OnCancel() override {
        code = 7;
        EndDialog(IDCANCEL);
    }
};

TEST_F(UiTest, ModelessDialogIsPressedWhileItsOwnerStaysUsable) {
    // Held by pointer so that the test can destroy the owner while dlg lives on; view dangles from
    // that moment.
    auto owner = std::make_unique<ShownForm>();
    NotifyForm& view = owner->form;
    RoomDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless(view.Widget()));
    EXPECT_EQ(UiTestInput::FindDialog(9103), nullptr); // hidden until shown
    dlg.ShowWindow(true);
    UiDialog* found = UiTestInput::FindDialog(9103);
    ASSERT_EQ(found, &dlg);
    UiTestInput::TypeText(found->GetDlgItem(1100), "12");

    // Nothing blocks the owner: a person types in it and presses its buttons meanwhile.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    UiTestInput::TypeText(view.GetDlgItem(1001), "9");
    view.PressButton(1010);
    EXPECT_EQ(view.Heard(1001, UiNotify::Change).size(), 1u);
    EXPECT_EQ(view.Heard(1010, kCommand).size(), 1u);

    found->PressButton(IDOK);
    EXPECT_EQ(dlg.code, 1);
    EXPECT_EQ(dlg.room, "12");
    EXPECT_EQ(UiTestInput::FindDialog(9103), nullptr); // ended: hidden, still there
    EXPECT_TRUE(dlg.IsWindow());
    // Ending only hid the window, so it is shown again without a second CreateModeless.
    dlg.ShowWindow(true);
    UiTestInput::FindDialog(9103)->PressButton(IDCANCEL);
    EXPECT_EQ(dlg.code, 7);

    // Shown once more, so that the owner goes while the dialog is on screen.
    dlg.ShowWindow(true);
    owner.reset();
    EXPECT_FALSE(dlg.IsWindow());
    EXPECT_EQ(UiTestInput::FindDialog(9103), nullptr);
    dlg.ShowWindow(true); // a dialog whose window went with its owner stays quiet
    dlg.DestroyWindow();
}

} // namespace
