#include "ZyScanViewFixture.h"

#include "platform/ui/UiIds.h"
#include "tests/scan_room/OperatorClicks.h"

#include <QMainWindow>
#include <QTest>

namespace {

// The homework screen with its key hook watched.
class KeyWatchedView : public CZyScanView {
public:
    using CZyScanView::CZyScanView;
    std::vector<int> keys;

protected:
    bool PreTranslateKey(int vk, bool down) override {
        if (down)
            keys.push_back(vk);
        return CZyScanView::PreTranslateKey(vk, down);
    }
};

// A key reaches the screen's key hook wherever the operator's click left the focus.
TEST_F(ZyScanViewTest, KeysReachTheScreenWhereverTheOperatorClicked) {
    auto* view = Open<KeyWatchedView>(Screen::HomeworkScan, kCmdHomeworkScan);
    ASSERT_NE(view, nullptr);
    // The screen opens as the program starts; the desktop makes the window the active one later.
    frame->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->Widget()));
    for (const auto& [where, click] : OperatorClicks(view->Widget())) {
        click();
        view->keys.clear();
        ui::UiTestInput::PressKey(ui::VK_F2);
        EXPECT_EQ(view->keys, std::vector<int>{ui::VK_F2}) << where;
    }
}

} // namespace
