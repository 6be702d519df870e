#include "UiTestFixture.h"

#include "platform/ui/UiAccelerators.h"
#include "platform/ui/UiChildFrame.h"
#include "platform/ui/UiCmdUI.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiMainFrame.h"
#include "platform/ui/UiScreenshot.h"
#include "platform/ui/UiTestInput.h"

#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRawFont>
#include <QTest>

#include <filesystem>
#include <set>

using namespace ui;

namespace {

using Log = std::vector<std::string>;

// A form view that records what reaches it, the way the screens' views handle commands.
class FormView : public UiDialog {
public:
    FormView(int layout, std::string name, Log& log) : UiDialog(layout), name_(std::move(name)), log_(log) {}
    bool allowClose = true;
    int initialUpdates = 0;
    QSize clientAtInitialUpdate;
    std::set<int> disabled;

protected:
    bool OnInitDialog() override {
        for (int id : {32790, 1004})
            OnButton(id, [this, id] { log_.push_back(name_ + " " + std::to_string(id)); });
        return UiDialog::OnInitDialog();
    }
    void OnInitialUpdate() override {
        ++initialUpdates;
        clientAtInitialUpdate = Widget()->size();
        UiDialog::OnInitialUpdate();
    }
    void OnDestroyView() override { log_.push_back(name_ + " destroyed"); }
    bool CanCloseFrame() override {
        log_.push_back(name_ + " asked");
        return allowClose;
    }
    bool OnUpdateCommand(int id, UiCmdUI& cmd) override {
        if (!disabled.contains(id))
            return false;
        cmd.Enable(false);
        return true;
    }
    // The screens' key hooks see F9 before the frame's table and discard F11.
    bool PreTranslateKey(int vk, bool down) override {
        if (down && (vk == VK_F9 || vk == VK_F11)) {
            log_.push_back(name_ + " key " + std::to_string(vk));
            return true;
        }
        return UiDialog::PreTranslateKey(vk, down);
    }

private:
    std::string name_;
    Log& log_;
};

class TestFrame : public UiMainFrame {
public:
    explicit TestFrame(Log& log) : log_(log) {
        for (int id : {32790, 32794, 32835, 1276, 32843})
            MapCommand(id, [this, id] { log_.push_back("frame " + std::to_string(id)); });
    }

protected:
    bool OnClose() override {
        return UiCommonDialogs::MessageBox("确实要退出系统吗?", "", MB_YESNO) == IDYES;
    }
    void OnDestroy() override { log_.push_back("frame destroyed"); }

private:
    Log& log_;
};

// A main frame of the test menu, hidden toolbar, six panes and accelerators (all id 9128),
// shown, with two child frames: A (layout 9101) and then B (layout 9102), B active.
class UiFrameTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(frame.LoadFrame(9128, "扫描识别系统"));
        app.MapCommand(32788, [this] { log.push_back("app 32788"); });
        frame.SetApplication(&app);
        frame.ShowWindow();
    }
    void OpenBoth() {
        auto a = std::make_unique<FormView>(9101, "A", log);
        auto b = std::make_unique<FormView>(9102, "B", log);
        viewA = a.get();
        viewB = b.get();
        childA = frame.OpenChild(std::move(a), "试室扫描识别");
        childB = frame.OpenChild(std::move(b), "空白卷扫描");
        ASSERT_NE(childA, nullptr);
        ASSERT_NE(childB, nullptr);
    }
    std::vector<std::string> TopMenuTexts() {
        std::vector<std::string> texts;
        for (QAction* a : frame.MenuBar()->actions())
            texts.push_back(a->text().toStdString());
        return texts;
    }

    Log log;
    UiCmdTarget app;
    TestFrame frame{log};
    FormView* viewA = nullptr;
    FormView* viewB = nullptr;
    UiChildFrame* childA = nullptr;
    UiChildFrame* childB = nullptr;
};

TEST_F(UiFrameTest, FrameHasMenuHiddenToolbarAndPanesById) {
    EXPECT_EQ(TopMenuTexts(),
              (std::vector<std::string>{"系统(&F)", "试室扫描识别(&Z)", "试室批量扫描(&S)", "空白卷扫描(&B)",
                                        "考场扫描识别(&K)", "作业扫描识别(&Y)", "设置(&E)", "检查(&J)",
                                        "查看(&V)", "窗口(&W)"}));
    auto& toolbar = frame.ToolBar();
    EXPECT_FALSE(toolbar.IsWindowVisible());
    EXPECT_TRUE(toolbar.HasButton(32778));
    EXPECT_EQ(toolbar.Buttons().size(), 5u);
    // The toolbar command shows the hidden bar and is checked while it is shown.
    EXPECT_EQ(frame.GetCommandCheck(ID_VIEW_TOOLBAR), 0);
    frame.ChooseMenuCommand(ID_VIEW_TOOLBAR);
    EXPECT_TRUE(toolbar.IsWindowVisible());
    EXPECT_EQ(frame.GetCommandCheck(ID_VIEW_TOOLBAR), 1);
    frame.ChooseMenuCommand(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(toolbar.IsWindowVisible());

    auto& status = frame.StatusBar();
    EXPECT_EQ(status.PaneCount(), 6);
    EXPECT_EQ(status.CommandToIndex(149), 4);
    EXPECT_EQ(status.GetPaneText(153), UiLayout::LoadString(153));
    EXPECT_TRUE(status.SetPaneText(150, "登录用户:admin(管理员)"));
    EXPECT_TRUE(status.SetPaneText(0, "就绪"));
    EXPECT_EQ(status.GetPaneText(150), "登录用户:admin(管理员)");
    EXPECT_EQ(status.GetPaneText(0), "就绪");
    EXPECT_FALSE(status.SetPaneText(4711, "x"));
    EXPECT_EQ(status.GetPaneText(4711), "");

    Capture();
    EXPECT_EQ(frame.OpenChild(std::make_unique<UiDialog>(424243)), nullptr);
    EXPECT_TRUE(frame.Children().empty());
    UiMainFrame missing;
    EXPECT_FALSE(missing.LoadFrame(424242));
    ASSERT_EQ(Failures().size(), 2u);
    EXPECT_NE(Failures()[0].find("424243"), std::string::npos);
    EXPECT_NE(Failures()[1].find("424242"), std::string::npos);
}

TEST_F(UiFrameTest, CommandsReachTheActiveViewThenItsFramesThenTheApplication) {
    OpenBoth();
    EXPECT_EQ(frame.Children(), (std::vector<UiChildFrame*>{childA, childB}));
    EXPECT_EQ(frame.MDIGetActive(), childB);
    EXPECT_TRUE(childB->IsZoomed());
    EXPECT_EQ(childA->GetWindowText(), "试室扫描识别");
    EXPECT_EQ(childB->GetActiveView(), viewB);
    // Each view had its initial update once, already at the size of the frame's client area.
    for (FormView* view : {viewA, viewB}) {
        EXPECT_EQ(view->initialUpdates, 1);
        EXPECT_GE(view->clientAtInitialUpdate.width(), 330);
        EXPECT_GE(view->clientAtInitialUpdate.height(), 200);
    }
    childB->MapCommand(32867, [this] { log.push_back("child B 32867"); });

    frame.ChooseMenuCommand(32790); // active view B handles it
    childA->MDIActivate();
    EXPECT_EQ(frame.MDIGetActive(), childA);
    frame.ChooseMenuCommand(32790); // now view A
    frame.ChooseMenuCommand(32835); // no view handles it: the main frame
    frame.ChooseMenuCommand(32788); // only the application
    // Child B's own command does not reach it while A is active: nothing on the route handles it.
    EXPECT_FALSE(frame.IsCommandEnabled(32867));
    childB->MDIActivate();
    frame.ChooseMenuCommand(32867);          // but does when B is active
    frame.ToolBar().Buttons()[1]->trigger(); // the toolbar routes like the menu: 32790 to view B
    EXPECT_EQ(log, (Log{"B 32790", "A 32790", "frame 32835", "app 32788", "child B 32867", "B 32790"}));
    EXPECT_FALSE(frame.RouteCommand(32876));
    EXPECT_FALSE(frame.IsCommandEnabled(32876)) << "a command without a handler is greyed";

    // An update handler of the active view disables the command's menu item and toolbar button.
    viewA->disabled = {32794};
    EXPECT_TRUE(frame.IsCommandEnabled(32794));
    childA->MDIActivate();
    EXPECT_FALSE(frame.IsCommandEnabled(32794));
    for (QAction* a : frame.ToolBar().Buttons()) {
        EXPECT_TRUE(a->data().toInt() != 32794 || !a->isEnabled());
    }
    Capture();
    frame.ChooseMenuCommand(32794);
    ASSERT_EQ(Failures().size(), 1u);
    EXPECT_NE(Failures()[0].find("disabled"), std::string::npos);
    childB->MDIActivate();
    EXPECT_TRUE(frame.IsCommandEnabled(32794));
}

TEST_F(UiFrameTest, RemovedCommandsLeaveTheMenuAndEmptiedPopupsGo) {
    EXPECT_EQ(frame.RemoveMenuCommand(32858), 1);
    EXPECT_FALSE(frame.HasMenuCommand(32858));
    EXPECT_EQ(frame.RemoveMenuCommand(32858), 0);
    // One of two commands: the pop-up stays, with its separator.
    EXPECT_EQ(frame.RemoveMenuCommand(32867), 1);
    auto texts = TopMenuTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "检查(&J)"), texts.end());
    EXPECT_EQ(frame.RemoveMenuCommand(32876), 1);
    texts = TopMenuTexts();
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "检查(&J)"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "作业扫描识别(&Y)"), texts.end());
    EXPECT_EQ(texts.size(), 8u);
    EXPECT_TRUE(frame.HasMenuCommand(32846));

    Capture();
    frame.ChooseMenuCommand(32858);
    ASSERT_EQ(Failures().size(), 1u);
    EXPECT_NE(Failures()[0].find("not in the menu"), std::string::npos);
}

TEST_F(UiFrameTest, AcceleratorKeysBecomeRoutedCommandsAfterTheViewsKeyHook) {
    OpenBoth();
    QWidget* editB = viewB->GetDlgItem(1001).Widget();
    QWidget* mdi = frame.Widget()->centralWidget();
    QTest::keyClick(editB, Qt::Key_F10); // table: 1004, handled by the active view
    QTest::keyClick(editB, Qt::Key_F9);  // the view's hook takes it first
    QTest::keyClick(mdi, Qt::Key_F9);    // outside the views the table runs 1276 in the main frame
    QTest::keyClick(editB, Qt::Key_F11);
    QTest::keyClick(mdi, Qt::Key_F11);
    QTest::keyClick(editB, Qt::Key_F10, Qt::ControlModifier); // modifiers must match
    EXPECT_EQ(log, (Log{"B 1004", "B key " + std::to_string(VK_F9), "frame 1276",
                        "B key " + std::to_string(VK_F11), "frame 32843"}));

    // A dialog's own table runs the dialog's commands; the frame's keys stay out of it.
    struct AccelDlg : UiDialog {
        explicit AccelDlg(Log& log) : UiDialog(9101), log_(log) {}
        bool OnInitDialog() override {
            OnButton(1010, [this] { log_.push_back("dialog 1010"); });
            EXPECT_TRUE(UiAccelerators::Apply(*this, 9101));
            return UiDialog::OnInitDialog();
        }
        Log& log_;
    } dlg(log);
    log.clear();
    UiTestDriver::Instance().ExpectDialog(9101, [](UiDialog& d) {
        QWidget* edit = d.GetDlgItem(1001).Widget();
        QTest::keyClick(edit, Qt::Key_F10);
        QTest::keyClick(edit, Qt::Key_F2);
        QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier); // IDOK
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(log, Log{"dialog 1010"});
}

// The active view's key hook sees a key wherever in its child frame the focus is: in a control,
// on the bare form after a click there or on a caption, on the frame itself. A key that a control
// lets pass to its parents reaches the hook once.
TEST_F(UiFrameTest, KeysReachTheActiveViewWhereverItsFrameHasTheFocus) {
    frame.Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.Widget()));
    OpenBoth();
    QWidget* form = viewB->Widget();
    QWidget* caption = nullptr;
    for (auto* label : form->findChildren<QLabel*>())
        if (label->text() == "考生号:")
            caption = label;
    ASSERT_NE(caption, nullptr);
    const std::string seen = "B key " + std::to_string(VK_F9);
    const std::vector<std::pair<std::string, std::function<void()>>> places = {
        {"as the frame opened", [] {}},
        {"in an edit", [this] { UiTestInput::MoveFocus(viewB->GetDlgItem(1001)); }},
        {"a click on the bare form",
         [form] { UiTestInput::ClickWidget(form, QPoint(form->width() - 5, form->height() - 5)); }},
        {"a click on a caption", [caption] { UiTestInput::ClickWidget(caption); }},
        {"the frame itself", [this] { childB->Widget()->setFocus(); }},
    };
    for (const auto& [where, put] : places) {
        log.clear();
        put();
        UiTestInput::PressKey(VK_F9);
        EXPECT_EQ(log, Log{seen}) << where;
    }
    // The other frame's view hears nothing until its frame is the active one.
    childA->MDIActivate();
    log.clear();
    UiTestInput::PressKey(VK_F9);
    EXPECT_EQ(log, Log{"A key " + std::to_string(VK_F9)});
}

// Three frames cascaded in a small client area: each one title bar below and right of the one
// before, inside the area, the active one in front, no title bar under another frame.
TEST_F(UiFrameTest, CascadeKeepsEveryTitleBarInSight) {
    OpenBoth();
    auto c = std::make_unique<FormView>(9102, "C", log);
    UiChildFrame* childC = frame.OpenChild(std::move(c), "考场扫描识别");
    ASSERT_NE(childC, nullptr);
    childA->MDIActivate();
    for (QSize size : {QSize(1024, 768), QSize(420, 300)}) {
        frame.Widget()->showNormal();
        frame.Widget()->resize(size);
        UiApp::PumpMessages();
        frame.ChooseMenuCommand(ID_WINDOW_CASCADE);
        auto* mdi = qobject_cast<QMdiArea*>(frame.Widget()->centralWidget());
        const QRect area = mdi->viewport()->rect();
        const auto stack = mdi->subWindowList(QMdiArea::StackingOrder); // bottom to top
        ASSERT_EQ(stack.size(), 3);
        EXPECT_EQ(stack.back(), childA->Widget()) << "the active frame is in front";
        EXPECT_EQ(frame.MDIGetActive(), childA);
        for (int i = 0; i < stack.size(); ++i) {
            const QRect place = stack[i]->geometry();
            // The title bar: the frame's strip above its form.
            const QRect title(place.topLeft(), QSize(place.width(), stack[i]->widget()->geometry().top()));
            const std::string which = std::to_string(size.width()) + " frame " + std::to_string(i);
            EXPECT_FALSE(stack[i]->isMaximized()) << which;
            EXPECT_GE(title.height(), 16) << which;
            EXPECT_TRUE(area.contains(place)) << which;
            for (int j = i + 1; j < stack.size(); ++j)
                EXPECT_FALSE(stack[j]->geometry().intersects(title)) << which << " under " << j;
            if (i > 0) {
                const QPoint step = place.topLeft() - stack[i - 1]->geometry().topLeft();
                EXPECT_EQ(step.x(), step.y()) << which;
                EXPECT_GT(step.y(), 0) << which;
            }
        }
    }
    UiScreenshot::Save(frame.Widget(), "frame-cascaded");
}

TEST_F(UiFrameTest, ChildFrameClosesOnlyWhenItsViewAgrees) {
    OpenBoth();
    viewA->allowClose = false;
    EXPECT_FALSE(childA->SendClose());
    childA->Widget()->close(); // the close box asks the same
    EXPECT_TRUE(childA->IsWindow());
    EXPECT_EQ(frame.Children().size(), 2u);
    viewA->allowClose = true;
    childA->Widget()->close();
    EXPECT_EQ(frame.Children(), std::vector<UiChildFrame*>{childB});
    EXPECT_EQ(frame.MDIGetActive(), childB);
    EXPECT_EQ(log, (Log{"A asked", "A asked", "A asked", "A destroyed"}));
    UiApp::PumpMessages(); // the closed frame is deleted now

    // A view may close its own frame from its command handler.
    auto own = std::make_unique<FormView>(9102, "C", log);
    FormView* viewC = own.get();
    UiChildFrame* childC = frame.OpenChild(std::move(own));
    ASSERT_NE(childC, nullptr);
    EXPECT_EQ(childC->GetWindowText(), "第二表单"); // no title given: the layout's caption
    viewC->OnButton(32777, [childC] { EXPECT_TRUE(childC->SendClose()); });
    frame.ChooseMenuCommand(32777);
    EXPECT_EQ(frame.Children(), std::vector<UiChildFrame*>{childB});
    UiApp::PumpMessages();

    // The program's exit asks the person, then destroys the children without asking them.
    log.clear();
    UiTestDriver::Instance().ExpectMessageBox(IDNO, "退出");
    frame.ChooseMenuCommand(ID_APP_EXIT);
    EXPECT_TRUE(frame.IsWindow());
    UiTestDriver::Instance().ExpectMessageBox(IDYES);
    EXPECT_TRUE(frame.SendClose());
    EXPECT_FALSE(frame.IsWindow());
    EXPECT_EQ(log, (Log{"B destroyed", "frame destroyed"}));
    UiApp::PumpMessages();
}

TEST_F(UiFrameTest, WindowsFontNamesAreDrawnWithTheCjkFont) {
    const std::vector<std::pair<const char*, const char*>> aliases = {
        {"宋体", "Noto Sans CJK SC"},          {"新宋体", "Noto Sans CJK SC"},
        {"黑体", "Noto Sans CJK SC"},          {"System", "Noto Sans CJK SC"},
        {"MS Sans Serif", "Noto Sans CJK SC"}, {"MS Shell Dlg", "Noto Sans CJK SC"},
        {"sans-serif", "Noto Sans CJK SC"},
    };
    for (auto [name, family] : aliases)
        EXPECT_EQ(QFontInfo(QFont(name, 9)).family().toStdString(), family) << name;

    OpenBoth();
    // The layouts' fonts: ["System", 10] and ["宋体", 9].
    EXPECT_EQ(viewA->Widget()->font().family().toStdString(), "System");
    EXPECT_EQ(viewA->Widget()->font().pointSize(), 10);
    EXPECT_EQ(QFontInfo(viewB->GetDlgItem(1004).Widget()->font()).family().toStdString(), "Noto Sans CJK SC");

    // Every character of the menu bar is in the menu's own font: nothing falls back.
    QFont menuFont = frame.MenuBar()->font();
    EXPECT_EQ(QFontInfo(menuFont).family().toStdString(), "Noto Sans CJK SC");
    QRawFont raw = QRawFont::fromFont(menuFont, QFontDatabase::SimplifiedChinese);
    for (QAction* a : frame.MenuBar()->actions())
        for (QChar c : a->text())
            EXPECT_TRUE(raw.supportsCharacter(c)) << a->text().toStdString();

    // The frame's picture: into TESSAL_SHOTS when the run names one, else into a folder of the test.
    const bool own = UiScreenshot::Folder().empty();
    const auto folder = std::filesystem::temp_directory_path() / "ui_frame_shots";
    if (own)
        setenv("TESSAL_SHOTS", folder.c_str(), 1);
    frame.StatusBar().SetPaneText(150, "登录用户:admin(管理员)");
    const auto path = UiScreenshot::Save(9128, "frame-9128");
    const auto viewPath = UiScreenshot::Save(9102);
    if (own)
        unsetenv("TESSAL_SHOTS");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(viewPath.filename(), "9102.png");
    QImage image(QString::fromStdString(path.string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), frame.Widget()->size());
    if (own) {
        EXPECT_TRUE(UiScreenshot::Save(9128).empty()); // no folder named: nothing written
    }
}

} // namespace
