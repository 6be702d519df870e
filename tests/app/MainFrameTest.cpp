#include "ShellFixture.h"

#include "ReadOnlyFolder.h"
#include "app/CExitQuestion.h"
#include "app/CInstalledFiles.h"
#include "app/CMainFrame.h"
#include "app/CMyStatusBar.h"
#include "app/CTwain.h"
#include "platform/ui/UiChildFrame.h"
#include "platform/ui/UiDialog.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>

#include "platform/ui/UiLayout.h"

#include "platform/ui/UiScreenshot.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using ui::UiTestDriver;

UiTestDriver& Driver() {
    return UiTestDriver::Instance();
}

// A scanning screen's view as the later screens plug theirs in: a scanner part, a close question
// and the reload of installed files.
class ScanningView : public ui::UiDialog, public CTwain, public CExitQuestion, public CInstalledFiles {
public:
    ScanningView() : ui::UiDialog(CMainFrame::kEmptyForm) {}
    void OnImageReceived(int, HGLOBAL, const TW_IMAGEINFO&) override {}
    int ConfirmExit() override {
        ++asked;
        if (askLog != nullptr)
            ++*askLog;
        return allowExit;
    }
    void TemplateInstalled() override { ++templates; }
    void CutDefinitionInstalled() override { ++cuts; }
    int allowExit = 0;
    int asked = 0;
    int* askLog = nullptr; // outlives the view
    int templates = 0;
    int cuts = 0;
};

class MainFrameTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        sane = home.file("sane");
        fs::create_directories(sane);
        std::ofstream(sane + "/dll.conf") << "\n"; // no scanner devices: the folder source alone
        setenv("SANE_CONFIG_DIR", sane.c_str(), 1);
        setenv("TESSAL_DSM", TESSAL_DSM_PATH, 1);
        setenv("TESSAL_DSM_CONFIG", home.file("dsm.ini").c_str(), 1);
        std::ofstream(home.file("dsm.ini")) << "folder=" << home.str() << "\n";
        user.userid = "U1";
        user.xm = "张三";
        user.lb = 3;
        user.rights = "0100000000";
        user.km.testh = 31;
        user.km.kmh = "05";
        user.mbname = "S01";
        ASSERT_TRUE(frame.OnCreate());
        frame.ShowWindow(true);
    }
    void TearDown() override {
        CMainFrame::SetViewFactory(Screen::RoomScan, nullptr);
        CMainFrame::SetViewFactory(Screen::HomeworkScan, nullptr);
        CMainFrame::SetViewFactory(Screen::SiteScan, nullptr);
        if (frame.IsWindow())
            frame.DestroyWindow();
        ShellTest::TearDown();
    }
    ScanningView* PlugScanningView(Screen screen) {
        CMainFrame::SetViewFactory(screen, [this] {
            auto view = std::make_unique<ScanningView>();
            plugged = view.get();
            return view;
        });
        plugged = nullptr;
        frame.OpenScreen(screen);
        return plugged;
    }
    ScanningView* View(Screen screen) {
        ui::UiChildFrame* child = frame.ScreenFrame(screen);
        return child ? dynamic_cast<ScanningView*>(child->GetActiveView()) : nullptr;
    }

    std::string sane;
    CUser user;
    CMainFrame frame{user};
    ScanningView* plugged = nullptr;
};

TEST_F(MainFrameTest, AScreenHasOneChildFrameReactivatedUntilItIsClosed) {
    EXPECT_FALSE(frame.ToolBar().IsWindowVisible());
    EXPECT_EQ(frame.ToolBar().Buttons().size(), 5u);
    EXPECT_EQ(frame.GetWindowText(), "澄岚扫描识别系统");
    frame.ChooseMenuCommand(kCmdRoomScan);
    ui::UiChildFrame* first = frame.ScreenFrame(Screen::RoomScan);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetWindowText(), "试室扫描识别(高级)");
    frame.ChooseMenuCommand(kCmdCheck);
    EXPECT_EQ(frame.MDIGetActive()->GetWindowText(), "识别检查");
    frame.ChooseMenuCommand(kCmdRoomScan);
    EXPECT_EQ(frame.Children().size(), 2u);
    EXPECT_EQ(frame.MDIGetActive(), first) << "the second choice only brings it to the front";

    EXPECT_TRUE(frame.ScreenFrame(Screen::Check)->SendClose()) << "a view without a question closes at once";
    EXPECT_TRUE(first->SendClose());
    EXPECT_EQ(frame.ScreenFrame(Screen::RoomScan), nullptr);
    frame.ChooseMenuCommand(kCmdRoomScan);
    EXPECT_EQ(frame.Children().size(), 1u);
    EXPECT_NE(frame.ScreenFrame(Screen::RoomScan), nullptr);

    frame.OpenScanSetupView();
    EXPECT_EQ(frame.MDIGetActive()->GetWindowText(), "扫描设置") << "an empty form still has a title";
}

// Cascaded and tiled screens are real windows; a minimised one is brought back by its command;
// the window pop-up lists the open screens; a command nothing handles is greyed.
TEST_F(MainFrameTest, ChildWindowsCascadeMinimiseAndAreListedInTheWindowMenu) {
    frame.Widget()->resize(1280, 900);
    ui::UiApp::PumpMessages();
    for (int command : {kCmdRoomScan, kCmdCheck, kCmdBatchRecognize})
        frame.ChooseMenuCommand(command);
    ui::UiChildFrame* room = frame.ScreenFrame(Screen::RoomScan);
    ui::UiChildFrame* check = frame.ScreenFrame(Screen::Check);
    ui::UiChildFrame* batch = frame.ScreenFrame(Screen::BatchRecognize);
    ASSERT_TRUE(room && check && batch);
    EXPECT_TRUE(batch->IsZoomed()) << "a screen opens maximised";
    EXPECT_FALSE(frame.IsCommandEnabled(57649)) << "排列图标 has no handler";
    EXPECT_TRUE(frame.IsCommandEnabled(ui::ID_WINDOW_CASCADE));

    frame.ChooseMenuCommand(ui::ID_WINDOW_CASCADE);
    const QSize area = frame.Widget()->centralWidget()->size();
    const QSize design(ui::UiLayout::UnitsToPixelsX(320), ui::UiLayout::UnitsToPixelsY(200));
    for (ui::UiChildFrame* child : {room, check, batch}) {
        EXPECT_FALSE(child->IsZoomed());
        const QSize form = child->GetActiveView()->Widget()->size();
        EXPECT_GE(form.width(), std::min(design.width(), area.width() - 40)) << child->GetWindowText();
        EXPECT_GE(form.height(), std::min(design.height(), area.height() - 60)) << child->GetWindowText();
    }
    EXPECT_NE(room->Widget()->pos(), check->Widget()->pos());

    const QRect checkPlace = check->Widget()->geometry();
    room->MDIMinimize();
    EXPECT_TRUE(room->IsIconic());
    EXPECT_FALSE(check->IsIconic() || check->IsZoomed() || batch->IsIconic() || batch->IsZoomed());
    EXPECT_EQ(check->Widget()->geometry(), checkPlace);
    frame.ChooseMenuCommand(kCmdRoomScan);
    EXPECT_FALSE(room->IsIconic());
    EXPECT_EQ(frame.MDIGetActive(), room);

    EXPECT_EQ(frame.WindowListTexts(),
              (std::vector<std::string>{"&1 试室扫描识别(高级)", "&2 识别检查", "&3 批量识别考生"}));
    frame.ChooseWindowListEntry(1);
    EXPECT_EQ(frame.MDIGetActive(), check);
    EXPECT_TRUE(check->SendClose());
    EXPECT_EQ(frame.WindowListTexts(),
              (std::vector<std::string>{"&1 试室扫描识别(高级)", "&2 批量识别考生"}));

    // A frame smaller than its form scrolls instead of cutting the form off.
    room->Widget()->resize(design.width() / 2, design.height() / 2);
    ui::UiApp::PumpMessages();
    EXPECT_EQ(room->GetActiveView()->Widget()->size(), design);
    auto* scroller = qobject_cast<QAbstractScrollArea*>(room->Widget()->widget());
    ASSERT_NE(scroller, nullptr);
    EXPECT_GT(scroller->verticalScrollBar()->maximum(), 0);

    frame.ChooseMenuCommand(ui::ID_WINDOW_TILE_HORZ);
    for (ui::UiChildFrame* child : {room, batch}) {
        EXPECT_GE(child->Widget()->width(), area.width() / 3);
        EXPECT_GE(child->Widget()->height(), 200);
    }
    ui::UiScreenshot::Save(frame.Widget(), "main-frame-tiled");
}

// The screen brought to the front has the keyboard, so its hot keys reach it without a click.
TEST_F(MainFrameTest, TheScreenBroughtToTheFrontHasTheKeyboard) {
    frame.Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.Widget()));
    const auto hasKeyboard = [](ui::UiChildFrame* child) {
        QWidget* form = child->GetActiveView()->Widget();
        const QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && (focus == form || form->isAncestorOf(focus));
    };
    frame.ChooseMenuCommand(kCmdRoomScan);
    EXPECT_TRUE(hasKeyboard(frame.ScreenFrame(Screen::RoomScan)));
    frame.ChooseMenuCommand(kCmdCheck);
    EXPECT_TRUE(hasKeyboard(frame.ScreenFrame(Screen::Check)));
    frame.ChooseMenuCommand(kCmdRoomScan);
    EXPECT_TRUE(hasKeyboard(frame.ScreenFrame(Screen::RoomScan)));
}

TEST_F(MainFrameTest, ClosingAScanningScreenAsksItsView) {
    ScanningView* view = PlugScanningView(Screen::RoomScan);
    ASSERT_NE(view, nullptr);
    ui::UiChildFrame* child = frame.ScreenFrame(Screen::RoomScan);
    EXPECT_FALSE(child->SendClose());
    EXPECT_EQ(view->asked, 1);
    EXPECT_EQ(frame.ScreenFrame(Screen::RoomScan), child);
    view->allowExit = 1;
    EXPECT_TRUE(child->SendClose());
    EXPECT_EQ(frame.ScreenFrame(Screen::RoomScan), nullptr);
}

TEST_F(MainFrameTest, AChosenScannerReachesEveryOpenScanningScreen) {
    ScanningView* room = PlugScanningView(Screen::RoomScan);
    ScanningView* homework = PlugScanningView(Screen::HomeworkScan);
    ASSERT_TRUE(room && homework);
    ASSERT_TRUE(frame.IsManagerOpen());
    Driver().ExpectChoice(std::nullopt);
    frame.ChooseMenuCommand(32832); // cancelled: nothing changes
    EXPECT_STREQ(room->SourceIdentity().ProductName, "");

    Driver().ExpectChoice(0);
    frame.ChooseMenuCommand(32832);
    const std::string chosen = frame.SourceIdentity().ProductName;
    EXPECT_FALSE(chosen.empty());
    EXPECT_EQ(room->SourceIdentity().ProductName, chosen);
    EXPECT_EQ(homework->SourceIdentity().ProductName, chosen);
}

TEST_F(MainFrameTest, TemplateInstallNeedsRight2AndAFailedWriteKeepsTheOldFile) {
    ScanningView* room = PlugScanningView(Screen::RoomScan);
    const std::string source = home.file("chosen.mb");
    WriteBytes(source, "<mb>new</mb>");
    const std::string subject = home.file("31/05");
    const std::string target = subject + "/S01.mb";

    user.rights = "1011";
    Driver().ExpectOpenFile(source);
    frame.ChooseMenuCommand(32835);
    EXPECT_EQ(messages, std::vector<std::string>{"您没有权限装载模板"});
    EXPECT_FALSE(fs::exists(home.file("31")));

    user.rights = "01";
    fs::create_directories(subject);
    WriteBytes(target, "old template");
    ASSERT_EQ(chmod(subject.c_str(), 0555), 0);
    {
        NoPermissionOverride guard;
        if (Writable(subject)) {
            chmod(subject.c_str(), 0755);
            GTEST_SKIP() << "the folder stays writable for this user";
        }
        Driver().ExpectOpenFile(source);
        frame.ChooseMenuCommand(32835); // no note of success follows the failure
    }
    chmod(subject.c_str(), 0755);
    EXPECT_EQ(messages, (std::vector<std::string>{"您没有权限装载模板", "创建模板文件失败"}));
    EXPECT_EQ(ReadBytes(target), "old template");
    EXPECT_EQ(room->templates, 0);

    Driver().ExpectOpenFile(source);
    Driver().ExpectMessageBox(ui::IDOK, "载入模板成功。");
    frame.ChooseMenuCommand(32835);
    EXPECT_EQ(ReadBytes(target), "<mb>new</mb>");
    EXPECT_EQ(room->templates, 1) << "the open screen reloads the new file";

    Driver().ExpectOpenFile(source);
    Driver().ExpectMessageBox(ui::IDOK, "载入裁切定义成功。");
    frame.ChooseMenuCommand(32836);
    EXPECT_EQ(ReadBytes(subject + "/S01.cq"), "<mb>new</mb>");
    EXPECT_EQ(room->cuts, 1);
}

TEST_F(MainFrameTest, ExitAsksFirstAndLogsOutInServerModeOnly) {
    server->Script("/slogout", peers::Reply().Int(1));
    Driver().ExpectMessageBox(ui::IDNO, "确实要退出系统吗?");
    EXPECT_FALSE(frame.SendClose());
    EXPECT_TRUE(frame.IsWindow());
    EXPECT_TRUE(server->Requests().empty());

    CParam::usehttp = 0;
    Driver().ExpectMessageBox(ui::IDYES, "确实要退出系统吗?");
    EXPECT_TRUE(frame.SendClose());
    EXPECT_TRUE(server->Requests().empty()) << "direct mode has no session to end";
}

TEST_F(MainFrameTest, ExitClosesTheSiteScreenFirstAndEndsTheSession) {
    server->Script("/slogout", peers::Reply().Int(1));
    ScanningView* site = PlugScanningView(Screen::SiteScan);
    ASSERT_NE(site, nullptr);
    int asked = 0;
    site->askLog = &asked; // it says no: the exit goes on all the same
    Driver().ExpectMessageBox(ui::IDYES, "确实要退出系统吗?");
    EXPECT_TRUE(frame.SendClose());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(server->Requests("/slogout").size(), 1u);
}

TEST(MainFrameTexts, StatusPaneTexts) {
    std::tm at{};
    at.tm_year = 2026 - 1900;
    at.tm_mon = 2;
    at.tm_mday = 7;
    at.tm_hour = 9;
    at.tm_min = 5;
    at.tm_sec = 0;
    EXPECT_EQ(CMyStatusBar::LoginTimeText(at), "登录时间:2026-3-7 9:5:0");
    EXPECT_EQ(CMyStatusBar::ModeText(true, false, "/srv/pic"), "[双面扫] [/srv/pic]");
    EXPECT_EQ(CMyStatusBar::ModeText(false, true, "/p"), "[单面扫] [加密图片] [/p]");
    EXPECT_EQ(CMyStatusBar::ExamText(true, 2026, "期末", "01", "语文"), "2026.期末, 01.语文");
    EXPECT_EQ(CMyStatusBar::ExamText(false, 2026, "", "01", "语文"), "语文");
}

} // namespace
