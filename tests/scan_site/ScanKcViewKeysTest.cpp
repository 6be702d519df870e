#include "ScanKcViewFixture.h"

#include "platform/ui/UiIds.h"
#include "tests/scan_room/OperatorClicks.h"

#include <QMainWindow>
#include <QTest>

namespace {

// The hot keys reach the screen wherever the operator's click left the focus: F6 without a
// chosen examinee answers that one must be chosen.
TEST_F(ScanKcViewTest, HotKeysReachTheScreenWhereverTheOperatorClicked) {
    AnswerSites(1);
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    // The screen opens as the program starts; the desktop makes the window the active one later.
    frame->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->Widget()));
    ExpectKeyMessageAfterEachClick(view->Widget(), ui::VK_F6, "请选择考生!");
}

} // namespace
