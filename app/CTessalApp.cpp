#include "app/CTessalApp.h"

#include "app/CLoginDlg.h"
#include "app/CMainFrame.h"
#include "app/CMyStatusBar.h"
#include "app/CSecrurityLoginDlg.h"
#include "app/LoginSupport.h"
#include "app/MenuPruning.h"
#include "app/RegisterComServer.h"
#include "app/SsoRightsText.h"
#include "common/CParam.h"
#include "common/CUtils.h"
#include "data/CHttpUtils.h"
#include "data/WSClient.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiWaitCursor.h"

#include <QMainWindow>
#include <QMenuBar>

#include <csignal>
#include <filesystem>
#include <vector>

namespace {

CTessalApp* theApp = nullptr;

void Show(const std::string& text, QWidget* owner = nullptr) {
    ui::UiCommonDialogs::MessageBox(text, {}, ui::MB_OK, owner);
}

} // namespace

CTessalApp::CTessalApp() {
    theApp = this;
    MapCommand(kCmdRelogin, [this] { OnRelogin(); });
    MapCommand(kCmdAbout, [this] { OnAbout(); });
}

CTessalApp::~CTessalApp() {
    if (frame_ && frame_->IsWindow())
        frame_->DestroyWindow();
    frame_.reset();
    RestoreMessageHandler();
    if (theApp == this)
        theApp = nullptr;
}

CTessalApp* CTessalApp::Instance() {
    return theApp;
}

bool CTessalApp::InitInstance(const std::string& commandLine) {
    // A write beyond the file-size limit then fails like a full disk, and is reported as such,
    // instead of ending the program with its temporary files left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    if (RegisterComServer(commandLine) == 0)
        return false;
    // Every server call of the UI thread shows the wait cursor while it runs.
    CHttpUtils::SetRequestHook(ui::UiWaitCursor::Hook);
    // The lower layers' messages reach the operator as message boxes from here on.
    // A worker's message waits for the UI thread instead of touching a widget itself.
    previousHandler_ = CMessage::SetHandler([](const std::string& text) {
        if (ui::UiApp::IsUiThread())
            Show(text);
        else
            ui::UiApp::PostToUi([text] { Show(text); });
    });
    handlerInstalled_ = true;

    CParam::LoadAppConfig();
    CParam::LoadSso();
    {
        // With every missing level: the default root lies in a data folder a fresh account may
        // not have yet. One that cannot be made shows up when a screen uses it.
        std::error_code ec;
        const std::string root = CParam::PICDIR;
        if (!std::filesystem::is_directory(root, ec))
            std::filesystem::create_directories(root, ec);
    }

    if (!LoginAtStartup())
        return false;
    if (!LoadServerParams())
        return false;
    std::string error;
    WSClient::GetServiceCentre(error, m_user.km.testh, m_user.center); // a failure keeps the record

    frame_ = std::make_unique<CMainFrame>(m_user);
    if (!frame_->OnCreate()) {
        frame_.reset();
        return false;
    }
    frame_->SetApplication(this);
    frame_->ShowWindow(true);
    Prune();
    frame_->OpenStartView();
    ShowStatusTexts();
    return true;
}

bool CTessalApp::LoginAtStartup() {
    const std::string ticket = CParam::ssoId;
    if (!ticket.empty()) {
        std::string error;
        CUser user;
        Km km;
        std::vector<Sosfile> files;
        OMRFormMap forms;
        if (WSClient::LoginWithSso(error, ticket, user, km, files, forms) == 1) {
            user.kmh = km.kmh;
            std::string ignored; // the templates of the last login serve when these cannot be stored
            StoreLoginFiles(ignored, user, km, std::move(files));
            std::string startMode = CParam::startMode;
            ApplySsoRightsText(user, startMode);
            CParam::startMode = startMode;
            m_user = std::move(user);
            m_forms = std::move(forms);
            return true;
        }
        Show("自动登录失败:\n" + error + "\n请使用用户名密码登录");
        return RunLoginDialog(m_user, m_forms);
    }
    if (!RunLoginDialog(m_user, m_forms))
        return false;
    const bool passwordLogin = !(CParam::usehttp && CParam::security);
    if (passwordLogin && m_user.km.testh == 0)
        CParam::startMode = "zy";
    return true;
}

namespace {

// Runs one login dialog; its user and field definitions replace the caller's after a login.
template <class Dialog> bool TakeLogin(QWidget* owner, CUser& user, OMRFormMap& forms) {
    Dialog dlg(owner);
    dlg.DoModal();
    if (dlg.m_logged == 0)
        return false;
    user = dlg.m_user;
    forms = dlg.m_forms;
    return true;
}

} // namespace

bool CTessalApp::RunLoginDialog(CUser& user, OMRFormMap& forms) {
    QWidget* owner = frame_ ? frame_->Widget() : nullptr;
    if (CParam::usehttp && CParam::security)
        return TakeLogin<CSecrurityLoginDlg>(owner, user, forms);
    return TakeLogin<CLoginDlg>(owner, user, forms);
}

bool CTessalApp::LoadServerParams() {
    std::string error;
    int useBmDb = 0;
    std::string bmHost;
    std::string bmPath;
    int bmPort = -1;
    std::string bmUser;
    int securityImage = 0;
    std::string key;
    if (WSClient::GetSystemParams(error, useBmDb, bmHost, bmPath, bmPort, bmUser, securityImage, key) != 1) {
        Show(error);
        WSClient::Logout();
        return false;
    }
    CParam::bmHost = bmHost.empty() ? CParam::servername.get() : bmHost;
    CParam::bmPath = bmPath.empty() ? CParam::appname.get() + "bm" : bmPath;
    CParam::bmPort = bmPort == -1 ? CParam::port.get() : bmPort;
    CParam::bmUser = bmUser;
    // No screen of this program takes the confidential-number path, whatever the server says.
    CParam::useBmDb = 0;
    CParam::securityImage = securityImage;
    if (securityImage == 1) {
        key.erase(key.find_last_not_of(' ') + 1);
        if (key.empty()) {
            Show("系统启用加密图片,\n但没有设置加密key,\n请联系系统管理员!");
            WSClient::Logout();
            return false;
        }
        CParam::securityKey = key;
    }
    return true;
}

void CTessalApp::Prune() {
    std::vector<int> bar;
    for (QAction* action : frame_->MenuBar()->actions()) {
        const QVariant id = action->data();
        bar.push_back(action->menu() == nullptr && id.isValid() ? id.toInt() : 0);
    }
    const MenuPruning pruning =
        MenuPruning::Decide(bar, m_user.km.testh, CParam::ssoId, m_user.param.mk, CParam::startMode);
    for (int id : pruning.removed)
        frame_->RemoveMenuCommand(id);
    CParam::startMode = pruning.startMode;
}

void CTessalApp::ShowStatusTexts() {
    frame_->UpdateModeText();
    frame_->SetUserText(CMyStatusBar::UserText(m_user.userid, m_user.xm));
    frame_->ShowLoginTime();
    std::string error;
    std::string shortName;
    const bool known = WSClient::GetExamShortName(error, m_user.km.testh, shortName) == 1;
    frame_->SetTitleText(
        CMyStatusBar::ExamText(known, m_user.km.testh, shortName, m_user.km.kmh, m_user.km.mc));
}

void CTessalApp::OnRelogin() {
    QWidget* owner = frame_ ? frame_->Widget() : nullptr;
    if (ui::UiCommonDialogs::MessageBox("确实要重新登录吗?\n注意,Session为NULL时才需要重新登录!", {},
                                        ui::MB_YESNO | ui::MB_ICONQUESTION, owner) != ui::IDYES)
        return;
    if (CParam::usehttp)
        WSClient::Logout();
    CUser user;
    OMRFormMap forms;
    if (!RunLoginDialog(user, forms))
        return;
    // The exam-room screen holds the sheets of the user who scanned them.
    if (frame_ && frame_->ScreenFrame(Screen::RoomScan) != nullptr && user.userid != m_user.userid) {
        if (CParam::usehttp)
            WSClient::Logout();
        Show("请用原来的用户登录!", owner);
        return;
    }
    m_user = std::move(user);
    m_forms = std::move(forms);
    if (frame_) {
        frame_->SetUserText(CMyStatusBar::UserText(m_user.userid, m_user.xm));
        frame_->ShowLoginTime();
    }
}

void CTessalApp::OnAbout() {
    ui::UiDialog about(IDD_ABOUTBOX, frame_ ? frame_->Widget() : nullptr);
    about.DoModal();
}

void CTessalApp::RestoreMessageHandler() {
    if (handlerInstalled_)
        CMessage::SetHandler(std::move(previousHandler_));
    handlerInstalled_ = false;
    previousHandler_ = nullptr;
}

int CTessalApp::ExitInstance() {
    RestoreMessageHandler();
    return 0;
}
