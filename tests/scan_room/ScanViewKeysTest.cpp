#include "OperatorClicks.h"
#include "ScanViewFixture.h"

#include "platform/ui/UiIds.h"

#include <QMainWindow>
#include <QTest>

namespace {

// The hot keys reach the screen wherever the operator's click left the focus: F6 without a
// chosen examinee answers that one must be chosen.
TEST_F(ScanViewTest, HotKeysReachTheScreenWhereverTheOperatorClicked) {
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    // The screen opens as the program starts; the desktop makes the window the active one later.
    frame->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->Widget()));
    for (const auto& [where, click] : OperatorClicks(view->Widget())) {
        click();
        driver.ExpectMessageBox(ui::IDOK, "请选择考生!");
        ui::UiTestInput::PressKey(ui::VK_F6);
        EXPECT_EQ(driver.TakeShownTexts(), std::vector<std::string>{"请选择考生!"}) << where;
        EXPECT_EQ(driver.Pending(), 0u) << where;
        driver.VerifyAndReset();
    }
}

} // namespace
