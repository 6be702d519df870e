// The program's start as the operator meets it: the password login opens the exam-room screen,
// plugged in as the program plugs it, inside the main frame.
#include "ScanViewSheetsFixture.h"

#include "app/CTessalApp.h"
#include "platform/ui/UiScreenshot.h"
#include "tests/peers/server/ServletReplies.h"

#include <QMainWindow>

namespace {

TEST_F(ScanViewSheetsTest, ThePasswordLoginOpensTheRoomScreenInTheMainFrame) {
    // The program's own main frame takes the place of the fixture's.
    frame->DestroyWindow();
    frame.reset();
    peers::LoginData login;
    login.userid = "U1";
    login.scannerId = "SC01";
    const std::string templ = Bytes(supportTemplatePath("sheet3_200.mb"));
    login.files = {{"SC01.mb", HttpBytes(templ.begin(), templ.end())}};
    server->Script("/slogin", peers::MakeLoginReply(login));
    server->Script("/slogout", peers::Reply().Int(1));
    server->AnswerQuery("select fitem,fvalue from tsysparam where fsysid='qy' and fsection='bm'",
                        {{"securityImage", "0"}});
    server->AnswerQuery("select jc from ttest where testh=?", {{"期末考试"}});
    ASSERT_EQ(CParam::SaveConfig(), 1);

    CTessalApp app;
    CMainFrame::SetViewFactory(Screen::RoomScan,
                               [&app] { return std::make_unique<CScanView>(app.m_user, app.MainFrame()); });
    driver.ExpectDialog(140, [](ui::UiDialog& d) {
        d.SetDlgItemText(1042, "U1");
        d.SetDlgItemText(1043, "pw");
        d.PressButton(ui::IDOK);
    });
    const bool started = app.InitInstance("");
    CMainFrame::SetViewFactory(Screen::RoomScan, nullptr);
    ASSERT_TRUE(started);
    CMainFrame* main = app.MainFrame();
    ASSERT_NE(main, nullptr);
    ui::UiChildFrame* child = main->ScreenFrame(Screen::RoomScan);
    ASSERT_NE(child, nullptr);
    auto* view = dynamic_cast<CScanView*>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDlgItem(1012).GetWindowText(), "01.语文");

    // Pictured at a common screen size once the screen is laid out in it.
    main->Widget()->showNormal();
    main->Widget()->resize(1280, 800);
    ui::UiApp::PumpMessages();
    EXPECT_GT(view->Widget()->width(), 1000);
    ui::UiScreenshot::Save(main->Widget(), "mainframe-after-login");

    driver.ExpectMessageBox(ui::IDYES, "确实要退出系统吗?");
    main->ChooseMenuCommand(ui::ID_APP_EXIT);
    app.ExitInstance();
}

} // namespace
