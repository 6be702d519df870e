/*
 * Runs the whole program start against the marking-server double and checks what the operator and
 * the server would see. A test first scripts the server's replies and queues the answers to
 * dialogs and message boxes, then calls InitInstance, which logs in, reads the system parameters,
 * prunes the menu and opens the first screen. The answers must be queued beforehand because the
 * boxes come up inside that call. Settings live in the static CParam, so the fixture writes them
 * to scan.ini before each test and resets them afterwards.
 */
#include "ShellFixture.h"

#include "app/CMainFrame.h"
#include "app/CMyStatusBar.h"
#include "app/CTessalApp.h"
#include "platform/ui/UiChildFrame.h"
#include "platform/ui/UiDialog.h"

#include <QMdiSubWindow>

#include "platform/ui/UiScreenshot.h"
#include "platform/ui/UiTestInput.h"
#include "platform/ui/UiWaitCursor.h"

#include <QMainWindow>

#include <sys/stat.h>

#include <atomic>
#include <csignal>

#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using ui::UiDialog;
using ui::UiTestDriver;

UiTestDriver& Driver() {
    return UiTestDriver::Instance();
}

// The double is given its answers under these SQL texts, so they have to agree with the queries
// the program sends.
const char* kSystemParams = "select fitem,fvalue from tsysparam where fsysid='qy' and fsection='bm'";
const char* kExamShortName = "select jc from ttest where testh=?";

// ScreenCommands looks for these ids only; a screen command missing here would go unnoticed by the
// tests.
constexpr int kScreenCommands[] = {kCmdRoomScan,     kCmdRoomBatchScan, kCmdBlankScan,     kCmdSiteScan,
                                   kCmdHomeworkScan, kCmdCheck,         kCmdBatchRecognize};

// The program started against the double: scan.ini of the program folder points at it.
class StartupTest : public ShellTest {
protected:
    // The base set-up comes first, since it resets CParam and points it at the double. Tests that
    // need another login change the login member and script "/slogin" themselves.
    void SetUp() override {
        ShellTest::SetUp();
        login.userid = "U1";
        login.xm = "张三";
        login.scannerId = "SC01";
        login.files = {{"SC01.mb", {'<', 'm', 'b', '>'}}};
        server->Script("/slogout", peers::Reply().Int(1));
        server->AnswerQuery(kSystemParams, {{"securityImage", "0"}});
        server->AnswerQuery(kExamShortName, {{"期末考试"}});
        CParam::PICDIR = home.file("data/pic"); // two levels missing
        // Saved last, so that the file holds the picture folder set just above. A failure here is
        // fatal and keeps the test body from running against wrong settings.
        ASSERT_EQ(CParam::SaveConfig(), 1);
    }
    // Start-up can change the static start mode, for example to "scan", and the next test must not
    // begin with that value.
    void TearDown() override {
        CParam::startMode = "scankc";
        ShellTest::TearDown();
    }
    // Only queues the answer; the dialog appears later, inside InitInstance or a new login. The
    // user is captured by value because the lambda runs after this method has returned.
    void ExpectPasswordLogin(const std::string& user) {
        Driver().ExpectDialog(140, [user](UiDialog& d) {
            d.SetDlgItemText(1042, user);
            d.SetDlgItemText(1043, "pw");
            d.PressButton(ui::IDOK);
        });
    }
    // The screen commands still on the menu bar.
    std::set<int> ScreenCommands(CMainFrame& frame) {
        std::set<int> left;
        for (int id : kScreenCommands)
            if (frame.HasMenuCommand(id))
                left.insert(id);
        return left;
    }
    std::string Pane(CMainFrame& frame, int id) { return frame.StatusBar().GetPaneText(id); }

    peers::LoginData login;
};

// Follows one session from login to exit: the first screen and its panes, messages of the lower
// layers, the About box, and the exit first declined and then confirmed.
TEST_F(StartupTest, PasswordLoginWithAnExamOpensTheRoomScreenWithPanesFilled) {
    server->Script("/slogin", peers::MakeLoginReply(login));
    CTessalApp app;
    ExpectPasswordLogin("U1");
    ASSERT_TRUE(app.InitInstance(""));
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(fs::is_directory(home.file("data/pic"))) << "the picture root is made";

    // The same outcome as in the pruning table for a password with an exam: site and homework
    // scanning are gone, and the default mode "scankc" has become "scan".
    EXPECT_EQ(ScreenCommands(*frame),
              (std::set<int>{kCmdRoomScan, kCmdRoomBatchScan, kCmdBlankScan, kCmdCheck, kCmdBatchRecognize}));
    EXPECT_EQ(CParam::startMode.get(), "scan");
    ASSERT_NE(frame->ScreenFrame(Screen::RoomScan), nullptr);
    EXPECT_EQ(frame->MDIGetActive()->GetWindowText(), "试室扫描识别");

    EXPECT_EQ(Pane(*frame, CMyStatusBar::kUserPane), "登录用户:U1(张三)");
    EXPECT_EQ(Pane(*frame, CMyStatusBar::kExamPane), "2026.期末考试, 01.语文");
    EXPECT_EQ(Pane(*frame, CMyStatusBar::kModePane).find("[" + home.file("data/pic") + "]") !=
                  std::string::npos,
              true);
    EXPECT_EQ(Pane(*frame, CMyStatusBar::kLoginTimePane).rfind("登录时间:", 0), 0u);
    EXPECT_EQ(Pane(*frame, CMyStatusBar::kMakerPane), "澄岚软件");
    EXPECT_EQ(server->Requests("/syxxcenter").size(), 1u);
    // (The picture of the main frame after login is taken where the real room screen is plugged
    // in: the scan_room tests' password login.)
    // The lower layers' messages reach the operator as message boxes.
    Driver().ExpectMessageBox(ui::IDOK, "保存文件失败");
    CMessage::Show("保存文件失败");
    // The join blocks the UI thread, so Show on a worker thread must return without waiting for
    // the operator. The box can come up only once PumpUntil runs the event loop, which is why its
    // answer may be queued after the join.
    std::thread([] { CMessage::Show("上传线程已停止"); }).join();
    Driver().ExpectMessageBox(ui::IDOK, "上传线程已停止");
    EXPECT_TRUE(ui::UiApp::PumpUntil([] { return Driver().Pending() == 0; }, 5000));
    // The fixture's own handler got nothing, so the program has put its handler in place of it.
    EXPECT_TRUE(messages.empty());

    // About box, then the exit: No keeps running and sends nothing; Yes ends the session.
    Driver().ExpectDialog(CTessalApp::IDD_ABOUTBOX, [](UiDialog& d) {
        ui::UiScreenshot::Save(CTessalApp::IDD_ABOUTBOX, "about-100");
        d.PressButton(ui::IDOK);
    });
    frame->ChooseMenuCommand(CTessalApp::kCmdAbout);
    // Counted before the question, so that a declined exit can be shown to send no request at all.
    const std::size_t sent = server->Requests().size();
    Driver().ExpectMessageBox(ui::IDNO, "确实要退出系统吗?");
    frame->ChooseMenuCommand(ui::ID_APP_EXIT);
    EXPECT_TRUE(frame->IsWindow());
    EXPECT_EQ(server->Requests().size(), sent);
    Driver().ExpectMessageBox(ui::IDYES, "确实要退出系统吗?");
    frame->ChooseMenuCommand(ui::ID_APP_EXIT);
    // The frame object is still used after its window has closed, so closing must not delete it.
    EXPECT_FALSE(frame->IsWindow());
    EXPECT_EQ(server->Requests("/slogout").size(), 1u);
    app.ExitInstance();
    // After ExitInstance the earlier handler is back, and the text lands in the fixture's list
    // instead of a message box.
    CMessage::Show("之后");
    EXPECT_EQ(messages, std::vector<std::string>{"之后"});
}

// With testh 0 the room, site and blank-sheet commands are removed, and the start mode moves from
// "scankc" to the homework screen.
TEST_F(StartupTest, AUserWithoutAnExamStartsInHomework) {
    login.testh = 0;
    login.subjectTesth = 0;
    server->Script("/slogin", peers::MakeLoginReply(login));
    CTessalApp app;
    ExpectPasswordLogin("U1");
    ASSERT_TRUE(app.InitInstance(""));
    EXPECT_EQ(ScreenCommands(*app.MainFrame()),
              (std::set<int>{kCmdHomeworkScan, kCmdCheck, kCmdBatchRecognize}));
    EXPECT_EQ(app.MainFrame()->MDIGetActive()->GetWindowText(), "作业扫描识别");
}

// No dialog answer is queued: the ticket in sso.ini has to be enough. The rights text of the reply
// sets mode "dtk", which leaves blank-sheet scanning as the only screen command.
TEST_F(StartupTest, ASingleSignOnTicketLogsInWithItsModeAndSite) {
    login.rights = "1111:{mk=dtk;sxh=3}";
    server->Script("/slogin", peers::MakeLoginReply(login));
    WriteBytes(home.file("sso.ini"), "[SSO]\nID=T-77\n");
    chmod(home.file("sso.ini").c_str(), 0600);
    CTessalApp app;
    ASSERT_TRUE(app.InitInstance(""));
    // The ticket file is gone after the login, so a later start does not find the same ticket
    // again.
    EXPECT_FALSE(fs::exists(home.file("sso.ini")));
    auto body = server->Requests("/slogin").at(0).fields();
    // Each Text call takes the next field of the request, so the order matters: first the word
    // "sso", then the ticket in the place after it.
    EXPECT_EQ(body->Text(), "sso");
    EXPECT_EQ(body->Text(), "T-77");
    EXPECT_EQ(app.m_user.rights, "1111");
    EXPECT_EQ(app.m_user.param.sxh, "3");
    EXPECT_EQ(app.m_user.kmh, "01");
    EXPECT_EQ(ScreenCommands(*app.MainFrame()), (std::set<int>{kCmdBlankScan}));
    EXPECT_EQ(app.MainFrame()->MDIGetActive()->GetWindowText(), "空白卷扫描");
    // The template file sent with the login reply is stored under the program folder by exam and
    // subject, here 2026 and 01.
    EXPECT_TRUE(fs::exists(home.file("2026/01/SC01.mb")));
}

// The first "/slogin" is refused and the second, from the dialog, succeeds. The ticket still
// counts for the menu: site scanning stays, which a plain password login with an exam would have
// removed.
TEST_F(StartupTest, AFailedTicketFallsBackToTheDialog) {
    server->ScriptSequence("/slogin", {peers::MakeFailure(-7, "票据已过期"), peers::MakeLoginReply(login)});
    WriteBytes(home.file("sso.ini"), "[SSO]\nID=T-78\n");
    chmod(home.file("sso.ini").c_str(), 0600);
    CTessalApp app;
    // Queued ahead of the login dialog, in the order in which the operator meets the two.
    Driver().ExpectMessageBox(ui::IDOK, "自动登录失败:\n票据已过期\n请使用用户名密码登录");
    ExpectPasswordLogin("U1");
    ASSERT_TRUE(app.InitInstance(""));
    // With the ticket but no mode only homework scanning goes.
    EXPECT_EQ(ScreenCommands(*app.MainFrame()), (std::set<int>{kCmdRoomScan, kCmdRoomBatchScan, kCmdBlankScan,
                                                               kCmdSiteScan, kCmdCheck, kCmdBatchRecognize}));
}

// Start-up ignores the file-size signal, so that a write beyond the limit fails like a full
// disk; a server call of the UI thread (the login, held by the double) shows the wait cursor.
TEST_F(StartupTest, FileSizeSignalIgnoredAndServerCallsShowTheWaitCursor) {
    // Set to the default first, so that finding the signal ignored at the end proves that start-up
    // did it.
    std::signal(SIGXFSZ, SIG_DFL);
    // Atomic, because the scripted reply may set it on another thread than the one that reads it.
    std::atomic<bool> waiting{false};
    server->Script("/slogin", [&](const peers::Request&) {
        waiting = ui::UiWaitCursor::Showing();
        return peers::MakeLoginReply(login);
    });
    CTessalApp app;
    ExpectPasswordLogin("U1");
    ASSERT_TRUE(app.InitInstance(""));
    EXPECT_TRUE(waiting.load());
    EXPECT_FALSE(ui::UiWaitCursor::Showing());
    struct sigaction action {};
    // With a null new action, sigaction only reads the current handling and changes nothing.
    ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_IGN);
    app.ExitInstance();
}

// Each way of ending early must leave no main frame, and a session already opened on the server
// must be closed again. The registration switch and the cancelled login therefore expect no
// logout, the blank key one.
TEST_F(StartupTest, StartUpEndsWithoutAWindow) {
    struct Case {
        const char* what;
        const char* commandLine;
        bool login;
        std::vector<std::vector<std::string>> params;
        const char* message; // empty: none
        std::size_t logouts;
    } cases[] = {
        {"registration switch", "/RegServer", false, {}, "", 0},
        {"login cancelled", "", false, {}, "", 0},
        {"encrypted images with a blank key",
         "/other",
         true,
         {{"securityImage", "1"}, {"securityKey", "   "}},
         "系统启用加密图片,\n但没有设置加密key,\n请联系系统管理员!",
         1},
    };
    for (const Case& c : cases) {
        // Clears the record so that the logout count of each row stands for that row alone.
        server->ClearRequests();
        server->Script("/slogin", peers::MakeLoginReply(login));
        server->AnswerQuery(kSystemParams, c.params);
        CTessalApp app;
        // Queues only what the row will show: a login, a cancelled login for the empty command
        // line, or no dialog at all for the registration switch, which ends the program before the
        // login.
        if (c.login)
            ExpectPasswordLogin("U1");
        else if (std::string(c.commandLine).empty())
            Driver().ExpectDialog(140, [](UiDialog& d) { d.PressButton(ui::IDCANCEL); });
        if (*c.message)
            Driver().ExpectMessageBox(ui::IDOK, c.message);
        EXPECT_FALSE(app.InitInstance(c.commandLine)) << c.what;
        EXPECT_EQ(app.MainFrame(), nullptr) << c.what;
        EXPECT_EQ(server->Requests("/slogout").size(), c.logouts) << c.what;
        app.ExitInstance();
    }

    server->FailQueries(-12, "参数表不存在");
    CTessalApp app;
    ExpectPasswordLogin("U1");
    Driver().ExpectMessageBox(ui::IDOK, "参数表不存在");
    EXPECT_FALSE(app.InitInstance(""));
    // The record was not cleared after the last row, so its one logout and the one of this failed
    // start make two.
    EXPECT_EQ(server->Requests("/slogout").size(), 2u);
}

// The replies are used in order: U1 at the start, U2 refused while the room screen is open, and U2
// accepted once it is closed.
TEST_F(StartupTest, ReloginKeepsTheUserOfAnOpenRoomScreen) {
    peers::LoginData other = login;
    other.userid = "U2";
    other.xm = "李四";
    server->ScriptSequence("/slogin", {peers::MakeLoginReply(login), peers::MakeLoginReply(other),
                                       peers::MakeLoginReply(other)});
    CTessalApp app;
    ExpectPasswordLogin("U1");
    ASSERT_TRUE(app.InitInstance(""));
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame->ScreenFrame(Screen::RoomScan), nullptr);

    Driver().ExpectMessageBox(ui::IDNO, "确实要重新登录吗?");
    frame->ChooseMenuCommand(CTessalApp::kCmdRelogin);
    // Declining the question leaves the session alone, so the two logouts counted further down
    // both belong to the refused attempt.
    EXPECT_TRUE(server->Requests("/slogout").empty());

    Driver().ExpectMessageBox(ui::IDYES, "确实要重新登录吗?");
    ExpectPasswordLogin("U2");
    Driver().ExpectMessageBox(ui::IDOK, "请用原来的用户登录!");
    frame->ChooseMenuCommand(CTessalApp::kCmdRelogin);
    // U2 was accepted by the server, yet the program keeps U1, whose room screen is still open.
    EXPECT_EQ(app.m_user.userid, "U1");
    EXPECT_EQ(server->Requests("/slogout").size(), 2u);

    // With the room screen closed another user may log in.
    ASSERT_TRUE(frame->ScreenFrame(Screen::RoomScan)->SendClose());
    Driver().ExpectMessageBox(ui::IDYES, "确实要重新登录吗?");
    ExpectPasswordLogin("U2");
    frame->ChooseMenuCommand(CTessalApp::kCmdRelogin);
    EXPECT_EQ(app.m_user.userid, "U2");
    // The pane must follow the new user as well, not only m_user.
    EXPECT_EQ(Pane(*frame, CMyStatusBar::kUserPane), "登录用户:U2(李四)");
}

} // namespace
