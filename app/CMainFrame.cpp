/*
 * Runs the main window: menu commands open work screens as MDI children, each built by the factory
 * registered for its Screen value or, without one, as an empty form. screens_ remembers the frame
 * of each screen so that a second request activates it instead of opening another. Scanner choices
 * and newly installed definition files are passed on to the open views that can use them.
 * Factories must be registered before their screen is opened, and OnCreate must have made the
 * window before the source manager is opened on it.
 */
#include "app/CMainFrame.h"

#include "app/CChangePwdDLG.h"
#include "app/CChildFrame.h"
#include "app/CInstalledFiles.h"
#include "app/TemplateInstall.h"
#include "common/CParam.h"
#include "data/WSClient.h"
#include "platform/ui/UiChildFrame.h"

#include <QMdiSubWindow>

#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiLayout.h"

#include <QMainWindow>

#include <algorithm>
#include <map>

namespace {

// The map is built on first use, so a factory can be registered even during static initialisation,
// whatever the order of the source files.
std::map<Screen, CMainFrame::ViewFactory>& Factories() {
    static std::map<Screen, CMainFrame::ViewFactory> factories;
    return factories;
}

std::size_t Index(Screen screen) {
    return static_cast<std::size_t>(screen);
}

// The scanning screens, whose views carry a scanner part of their own.
constexpr Screen kScanningScreens[] = {Screen::RoomScan, Screen::RoomBatchScan, Screen::BlankScan,
                                       Screen::SiteScan, Screen::HomeworkScan};

// An empty form still needs a title the operator can tell apart where the screen sets none.
std::string EmptyFormTitle(Screen screen) {
    switch (screen) {
    case Screen::ScanSetup:
        return "扫描设置";
    case Screen::Template:
        return "模板制作";
    default:
        return {};
    }
}

} // namespace

CMainFrame::CMainFrame(const CUser& user) : user_(user), status_(StatusBar()) {
    MapCommand(kCmdRoomScan, [this] { OpenRoomScanView(); });
    MapCommand(kCmdScanSetup, [this] { OpenScanSetupView(); });
    MapCommand(kCmdBlankScan, [this] { OpenBlankScanView(); });
    MapCommand(kCmdRoomBatchScan, [this] { OpenRoomBatchScanView(); });
    MapCommand(kCmdTemplate, [this] { OpenTemplateView(); });
    // Both template commands lead to the same screen, and so to the same frame.
    MapCommand(kCmdTemplate2, [this] { OpenTemplateView(); });
    MapCommand(kCmdSiteScan, [this] { OpenSiteScanView(); });
    MapCommand(kCmdHomeworkScan, [this] { OpenHomeworkScanView(); });
    MapCommand(kCmdCheck, [this] { OpenCheckView(); });
    MapCommand(kCmdBatchRecognize, [this] { OpenBatchRecognizeView(); });
    MapCommand(32805, [this] { OnChangePassword(); });
    MapCommand(32832, [this] { OnSelectScanner(); });
    MapCommand(32835, [this] { OnLoadTemplate(); });
    MapCommand(32836, [this] { OnLoadCutDefinition(); });
}

CMainFrame::~CMainFrame() {
    // OnDestroy makes this call as well, so CloseSourceManager has to cope with being called
    // twice.
    CloseSourceManager();
}

bool CMainFrame::OnCreate() {
    if (!LoadFrame(IDR_MAINFRAME, ui::UiLayout::LoadString(IDR_MAINFRAME)))
        return false;
    OpenSourceManager(ui::UiWnd(Widget()));
    return true;
}

void CMainFrame::SetViewFactory(Screen screen, ViewFactory factory) {
    Factories()[screen] = std::move(factory);
}

// Returns the live frame of a screen or null, and clears a remembered pointer whose frame has
// gone, so that the next OpenScreen builds a new one.
ui::UiChildFrame* CMainFrame::ScreenFrame(Screen screen) const {
    ui::UiChildFrame*& frame = screens_[Index(screen)];
    if (frame != nullptr) {
        const auto children = Children();
        // The order matters: the remembered pointer may refer to a destroyed frame, so it is only
        // compared with the current children first, and IsWindow is called on it only once it has
        // been found there.
        if (std::find(children.begin(), children.end(), frame) == children.end() || !frame->IsWindow())
            frame = nullptr;
    }
    return frame;
}

ui::UiChildFrame* CMainFrame::OpenScreen(Screen screen) {
    if (ui::UiChildFrame* open = ScreenFrame(screen)) {
        open->MDIActivate();
        return open;
    }
    std::unique_ptr<ui::UiDialog> view;
    std::optional<std::string> title = ScreenTable::Title(screen, user_.lb);
    // An empty function registered for a screen counts as no factory and leads to the empty form.
    if (auto it = Factories().find(screen); it != Factories().end() && it->second) {
        view = it->second();
    } else {
        view = std::make_unique<ui::UiDialog>(kEmptyForm);
        // Only the empty form gets this substitute; a real view without a table title is opened
        // with an empty one.
        if (!title)
            title = EmptyFormTitle(screen);
    }
    // A factory may return null. No child is opened then, null is remembered, and the next request
    // tries again.
    ui::UiChildFrame* frame = view ? OpenChild(std::move(view), title.value_or("")) : nullptr;
    screens_[Index(screen)] = frame;
    if (frame == nullptr && ScreenTable::Entry(screen).reportLoadFailure)
        ui::UiCommonDialogs::MessageBox("装载窗体失败!", {}, ui::MB_OK, Widget());
    return frame;
}

void CMainFrame::OpenStartView() {
    OpenScreen(ScreenTable::StartScreen(CParam::startMode));
}

void CMainFrame::OnSelectScanner() {
    // Any result other than 1 leaves the identity of the frame and of the open screens as it was.
    if (SelectSource() == 1)
        SetScannerIdentity(SourceIdentity());
}

void CMainFrame::SetScannerIdentity(const TW_IDENTITY& identity) {
    const TW_IDENTITY copy = identity; // identity may be this frame's own
    SetSourceIdentity(copy);
    // Views that are already open hold an identity of their own and would otherwise keep the
    // former scanner.
    for (Screen screen : kScanningScreens) {
        ui::UiChildFrame* frame = ScreenFrame(screen);
        if (frame == nullptr)
            continue;
        // A scanning screen may be showing the empty form, which is no CTwain; the cast then gives
        // null and the screen is passed over.
        if (auto* scanner = dynamic_cast<CTwain*>(frame->GetActiveView()))
            scanner->SetSourceIdentity(copy);
    }
}

// Goes through all children rather than screens_ and picks the receivers by interface, so a new
// screen is told as soon as its view derives from CInstalledFiles.
template <class Hook> void CMainFrame::TellScreens(Hook hook) {
    for (ui::UiChildFrame* frame : Children()) {
        if (auto* reader = dynamic_cast<CInstalledFiles*>(frame->GetActiveView()))
            hook(*reader);
    }
}

int CMainFrame::InstallTemplateFile(const std::string& path) {
    // The leading :: is required: inside the class the plain name finds this member, which hides
    // the free function.
    const int rc = ::InstallTemplateFile(user_, path);
    if (rc == 1)
        TellScreens([](CInstalledFiles& screen) { screen.TemplateInstalled(); });
    return rc;
}

int CMainFrame::InstallCutDefinitionFile(const std::string& path) {
    const int rc = ::InstallCutDefinitionFile(user_, path);
    // Screens are told only after a successful install, because they reload the file at once.
    if (rc == 1)
        TellScreens([](CInstalledFiles& screen) { screen.CutDefinitionInstalled(); });
    return rc;
}

// The note that the file lasts until the next login is shown only after an install that
// worked: a failure has already been shown with its reason.
void CMainFrame::LoadChosenFile(const char* filter, const char* pattern, const char* extension,
                                int (CMainFrame::*install)(const std::string&), const char* note) {
    // A cancelled file dialog returns no path, and then nothing is installed or shown.
    auto path = ui::UiCommonDialogs::ChooseOpenFile({}, {{filter, pattern}}, extension, {}, Widget());
    if (path && (this->*install)(*path) == 1)
        ui::UiCommonDialogs::MessageBox(note, {}, ui::MB_OK, Widget());
}

void CMainFrame::OnLoadTemplate() {
    LoadChosenFile("模板文件(*.mb)", "*.mb", "mb", &CMainFrame::InstallTemplateFile,
                   "载入模板成功。\n注意：载入的模板只对当前生效,\n重新登录后将使用服务器上的模板文件");
}

void CMainFrame::OnLoadCutDefinition() {
    LoadChosenFile("裁切定义文件(*.cq)", "*.cq", "cq", &CMainFrame::InstallCutDefinitionFile,
                   "载入裁切定义成功。\n注意：载入的定义只对当前生效,\n重新登录后将使用服务器上的定义文件");
}

void CMainFrame::OnChangePassword() {
    CChangePwdDLG dlg(user_.userid, Widget());
    dlg.DoModal();
}

void CMainFrame::UpdateModeText() {
    // The text is a snapshot of the CParam settings, so this must be called again after one of
    // them changes.
    status_.SetModeText(
        CMyStatusBar::ModeText(CParam::SCANTYPE == 1, CParam::securityImage == 1, CParam::PICDIR));
}

bool CMainFrame::OnClose() {
    // Anything but Yes, including closing the question, returns false and keeps the program
    // running with nothing yet shut down.
    if (ui::UiCommonDialogs::MessageBox("确实要退出系统吗?", {}, ui::MB_YESNO | ui::MB_ICONQUESTION,
                                        Widget()) != ui::IDYES)
        return false;
    // The exam-site screen asks about its pending uploads and stops its thread; its answer does
    // not stop the exit.
    if (ui::UiChildFrame* site = ScreenFrame(Screen::SiteScan))
        site->SendClose();
    // Only the servlet connection has a logout; it comes after the exam-site screen has been told
    // to close.
    if (CParam::usehttp)
        WSClient::Logout();
    return true;
}

void CMainFrame::OnDestroy() {
    CloseSourceManager();
}

bool CMainFrame::CanCloseChild(ui::UiChildFrame& child) {
    return CChildFrame::OnClose(child);
}
