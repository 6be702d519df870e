// The application: start-up (registration switches, settings, login, server parameters, main
// frame, menu pruning, start screen, status panes), re-login, the About box and exit. Everything
// runs on the UI thread; the login, parameter and centre calls are synchronous.
//
// There is no object server, registry or recent-file list on this system: the registration
// switches end the program without a window (RegisterComServer), and nothing else is kept.
#pragma once

#include "common/CMessage.h"
#include "common/CUser.h"
#include "data/OMRForm.h"
#include "platform/ui/UiCmdTarget.h"

#include <memory>
#include <string>

class CMainFrame;

class CTessalApp : public ui::UiCmdTarget {
public:
    static constexpr int kCmdRelogin = 32788;
    static constexpr int kCmdAbout = 57664;
    static constexpr int IDD_ABOUTBOX = 100;

    CTessalApp();
    ~CTessalApp() override;

    // The application of this run; null before one is made.
    static CTessalApp* Instance();

    // commandLine: the arguments after the program's name (CommandLineText). True to run the
    // event loop, false to end the program (nothing is shown then but the login and messages).
    bool InitInstance(const std::string& commandLine);
    int ExitInstance();

    void OnRelogin();
    void OnAbout();

    CMainFrame* MainFrame() const { return frame_.get(); }

    CUser m_user;
    OMRFormMap m_forms;

private:
    bool LoginAtStartup();
    // The login dialog of the settings (certificate or password); false when it was left without a login.
    bool RunLoginDialog(CUser& user, OMRFormMap& forms);
    bool LoadServerParams();
    void ShowStatusTexts();
    void Prune();

    void RestoreMessageHandler();

    std::unique_ptr<CMainFrame> frame_;
    CMessage::Handler previousHandler_;
    bool handlerInstalled_ = false;
};
