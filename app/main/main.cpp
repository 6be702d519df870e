// The workstation program: the application's start-up, then the event loop until the main frame
// is closed.
#include "app/CMainFrame.h"
#include "app/CTessalApp.h"
#include "app/RegisterComServer.h"
#include "homework/CZyScanView.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/UiTestDriver.h"
#include "review/CKsOmrCheckView.h"
#include "review/CKsOmrPanel.h"
#include "scan_room/CScanModelView.h"
#include "scan_room/CScanSSView.h"
#include "scan_room/CScanSetupView.h"
#include "scan_room/CScanView.h"
#include "scan_site/CScanKcView.h"
#include "template_editor/CMbView.h"

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    // A fault of the window layer (a missing layout) is printed; the program goes on without
    // that window instead of ending.
    ui::UiTestDriver::Instance().SetFailureHandler(
        [](const std::string& text) { std::fprintf(stderr, "tessal: %s\n", text.c_str()); });
    ui::UiApp::Ensure();
    // The work screens plug their views in here as they are built (CMainFrame::SetViewFactory);
    // until then their commands open an empty form with the screen's title.
    CTessalApp app;
    CMainFrame::SetViewFactory(
        Screen::ScanSetup, [&app] { return std::make_unique<CScanSetupView>(app.m_user, app.MainFrame()); });
    CMainFrame::SetViewFactory(
        Screen::BlankScan, [&app] { return std::make_unique<CScanModelView>(app.m_user, app.MainFrame()); });
    CMainFrame::SetViewFactory(Screen::RoomScan,
                               [&app] { return std::make_unique<CScanView>(app.m_user, app.MainFrame()); });
    CMainFrame::SetViewFactory(Screen::RoomBatchScan,
                               [&app] { return std::make_unique<CScanSSView>(app.m_user, app.MainFrame()); });
    CMainFrame::SetViewFactory(Screen::Template,
                               [&app] { return std::make_unique<CMbView>(app.m_user, app.MainFrame()); });
    CMainFrame::SetViewFactory(Screen::Check,
                               [&app] { return std::make_unique<CKsOmrCheckView>(app.m_user); });
    CMainFrame::SetViewFactory(Screen::BatchRecognize,
                               [&app] { return std::make_unique<CKsOmrPanel>(app.m_user); });
    CMainFrame::SetViewFactory(Screen::SiteScan,
                               [&app] { return std::make_unique<CScanKcView>(app.m_user, app.MainFrame()); });
    CMainFrame::SetViewFactory(Screen::HomeworkScan,
                               [&app] { return std::make_unique<CZyScanView>(app.m_user, app.MainFrame()); });
    if (!app.InitInstance(CommandLineText(argc, argv)))
        return app.ExitInstance();
    ui::UiApp::Run();
    return app.ExitInstance();
}
