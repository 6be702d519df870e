// The program's main window: menu 128 with the commands that open the work screens, a hidden
// toolbar, the status panes (CMyStatusBar) and one child frame per screen, re-activated when the
// screen is chosen again. Its scanner part (CTwain) holds the data source manager open for the
// whole run and lets the operator choose the scanner of the scanning screens. It also installs a
// template or cut-definition file chosen on disk as the subject's local copy.
//
// Screens plug their views in with SetViewFactory; a screen without one opens an empty form with
// its title. A screen's child frame is found by asking the frame's list of children, so a closed
// screen leaves no stale pointer behind.
#pragma once

#include "app/CMyStatusBar.h"
#include "app/CTwain.h"
#include "app/ScreenTable.h"
#include "common/CUser.h"
#include "platform/ui/UiMainFrame.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class UiChildFrame;
class UiDialog;
} // namespace ui

class CMainFrame : public ui::UiMainFrame, public CTwain {
public:
    using ViewFactory = std::function<std::unique_ptr<ui::UiDialog>()>;
    static constexpr int IDR_MAINFRAME = 128;
    // The layout of the empty form of a screen whose view is not plugged in.
    static constexpr int kEmptyForm = 29001;

    // user: the application's logged-in user, read whenever a screen opens or a file is installed.
    explicit CMainFrame(const CUser& user);
    ~CMainFrame() override;

    // Makes the window with its bars and opens the data source manager; false when the frame
    // cannot be loaded. Not shown yet.
    bool OnCreate();

    static void SetViewFactory(Screen screen, ViewFactory factory);

    // Opens the screen, or brings its open frame to the front. Null when its frame cannot be made.
    ui::UiChildFrame* OpenScreen(Screen screen);
    // The open frame of the screen; null when it is not open.
    ui::UiChildFrame* ScreenFrame(Screen screen) const;
    void OpenRoomScanView() { OpenScreen(Screen::RoomScan); }
    void OpenScanSetupView() { OpenScreen(Screen::ScanSetup); }
    void OpenBlankScanView() { OpenScreen(Screen::BlankScan); }
    void OpenRoomBatchScanView() { OpenScreen(Screen::RoomBatchScan); }
    void OpenTemplateView() { OpenScreen(Screen::Template); }
    void OpenSiteScanView() { OpenScreen(Screen::SiteScan); }
    void OpenHomeworkScanView() { OpenScreen(Screen::HomeworkScan); }
    void OpenCheckView() { OpenScreen(Screen::Check); }
    void OpenBatchRecognizeView() { OpenScreen(Screen::BatchRecognize); }
    // The screen of the start mode (CParam::startMode).
    void OpenStartView();

    void OnSelectScanner();
    // The chosen source becomes the frame's and that of every open scanning screen.
    void SetScannerIdentity(const TW_IDENTITY& identity);

    void OnLoadTemplate();
    void OnLoadCutDefinition();
    // 1 when installed; the open screens that read the file then reload it.
    int InstallTemplateFile(const std::string& path);
    int InstallCutDefinitionFile(const std::string& path);

    void OnChangePassword();

    void SetUserText(const std::string& text) { status_.SetUserText(text); }
    void SetTitleText(const std::string& text) { status_.SetTitleText(text); }
    void ShowLoginTime() { status_.ShowLoginTime(); }
    void UpdateModeText();
    CMyStatusBar& MyStatusBar() { return status_; }

    // The frame never acquires: its scanner part only opens the manager and chooses sources.
    int BeforeAcquire() override { return 1; }
    void OnImageReceived(int, HGLOBAL, const TW_IMAGEINFO&) override {}

protected:
    bool OnClose() override;
    void OnDestroy() override;
    bool CanCloseChild(ui::UiChildFrame& child) override;

private:
    template <class Hook> void TellScreens(Hook hook);
    void LoadChosenFile(const char* filter, const char* pattern, const char* extension,
                        int (CMainFrame::*install)(const std::string&), const char* note);

    const CUser& user_;
    CMyStatusBar status_;
    mutable std::array<ui::UiChildFrame*, 9> screens_{};
};
