// Set-up of the scanning screen tests: a main frame over a program folder of its own, server mode
// pointed at the double, the texts the lower layers meant for the operator, and the screens
// plugged in as the program plugs them.
#pragma once

#include "ScanRoomDialogFixture.h"

#include "app/CMainFrame.h"
#include "common/CMessage.h"
#include "platform/ui/UiChildFrame.h"
#include "tests/common/TestFiles.h"

#include <QMdiSubWindow>

#include <memory>
#include <string>
#include <vector>

class ScanScreenTest : public ScanRoomDialogTest {
protected:
    void SetUp() override {
        ScanRoomDialogTest::SetUp();
        CParam::appDir = home.str();
        CParam::PICDIR = home.file("pic");
        CParam::usehttp = 1;
        CParam::appname = server->appname();
        user.mbname = "SC01";
        user.rights = "1100000000";
        previous = CMessage::SetHandler([this](const std::string& text) { messages.push_back(text); });
        frame = std::make_unique<CMainFrame>(user);
        ASSERT_TRUE(frame->OnCreate());
        frame->ShowWindow(true);
    }
    void TearDown() override {
        if (frame && frame->IsWindow())
            frame->DestroyWindow();
        frame.reset();
        CMessage::SetHandler(previous);
        ScanRoomDialogTest::TearDown();
    }
    // The screen's view, opened by its menu command as the operator opens it.
    template <class View> View* Open(Screen screen, int command) {
        CMainFrame::SetViewFactory(screen, [this] { return std::make_unique<View>(user, frame.get()); });
        frame->ChooseMenuCommand(command);
        CMainFrame::SetViewFactory(screen, nullptr);
        ui::UiChildFrame* child = frame->ScreenFrame(screen);
        return child ? dynamic_cast<View*>(child->GetActiveView()) : nullptr;
    }

    TempDir home;
    std::vector<std::string> messages;
    CMessage::Handler previous;
    std::unique_ptr<CMainFrame> frame;
};
