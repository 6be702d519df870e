/*
 * Checks the list that CQkDialog shows and the verdict it leaves behind, once for each of four
 * ways to close it. The lines are added before DoModal, the handler given to the driver reads the
 * list while the dialog is open and then closes it, and m_nResult is read after DoModal has
 * returned.
 */
#include "scan_room/CQkDialog.h"

#include "ScanRoomDialogFixture.h"
#include "platform/ui/UiIds.h"

#include <QTest>

namespace {

using QkDialog = ScanRoomDialogTest;

TEST_F(QkDialog, ListsHeadingRuleAndLinesAndReturnsTheVerdict) {
    struct Case {
        const char* name;
        std::function<void(ui::UiDialog&)> close;
        int result;
    };
    const Case cases[] = {
        {"正确", [](ui::UiDialog& d) { d.PressButton(ui::IDOK); }, 1},
        {"Enter", [](ui::UiDialog& d) { QTest::keyClick(d.Widget(), Qt::Key_Return); }, 1},
        {"错误", [](ui::UiDialog& d) { d.PressButton(ui::IDCANCEL); }, 2},
        {"Escape", [](ui::UiDialog& d) { QTest::keyClick(d.Widget(), Qt::Key_Escape); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQkDialog dialog;
        dialog.AddLine("07", "440100007", "李四");
        dialog.AddLine("", "", ""); // empty fields keep their two gaps
        for (int seat = 10; seat < 40; ++seat)
            dialog.AddLine(std::to_string(seat), "4401000" + std::to_string(seat),
                           "考生" + std::to_string(seat));
        driver.ExpectDialog(CQkDialog::IDD, [&](ui::UiDialog& d) {
            auto list = d.GetDlgItem(1053);
            // 34 rows are the heading, the rule, the two lines added first and the 30 seats 10 to
            // 39.
            ASSERT_EQ(list.GetCount(), 34);
            EXPECT_EQ(list.GetLBText(0), "座位号   考生号      姓名");
            EXPECT_EQ(list.GetLBText(1), std::string(63, '-'));
            EXPECT_EQ(list.GetLBText(2), "07        440100007        李四");
            // Three empty fields leave just the two gaps of eight spaces, 16 in all.
            EXPECT_EQ(list.GetLBText(3), std::string(16, ' '));
            if (c.result == 1 && std::string(c.name) == "正确")
                Shoot(d, "142");
            c.close(d);
        });
        dialog.DoModal();
        EXPECT_EQ(dialog.m_nResult, c.result);
    }
}

} // namespace
