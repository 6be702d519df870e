// Set-up of the scan-room dialog tests: the application with the program's layouts, a fresh
// marking-server double, a logged-in user and a failure handler for the test driver.
#pragma once

#include "platform/ui/UiApp.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiScreenshot.h"
#include "platform/ui/UiTestDriver.h"
#include "tests/data/http/ServerFixture.h"

#include <QCoreApplication>

#include <cstdlib>

class ScanRoomDialogTest : public ServerTest {
public:
    // Lets the commands a key posted run inside the dialog's loop.
    static void RunPosted() {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

protected:
    static void SetUpTestSuite() {
        setenv("TESSAL_RES", SCAN_ROOM_RES, 1);
        ui::UiApp::Ensure();
    }
    void SetUp() override {
        ServerTest::SetUp();
        driver.SetFailureHandler([](const std::string& text) { ADD_FAILURE() << text; });
        user.userid = "scan01";
        user.lb = 1;
        user.km.testh = 2026;
        user.km.kmh = "03";
        user.km.dtkface = 2;
    }
    void TearDown() override {
        driver.VerifyAndReset();
        driver.SetFailureHandler({});
        ServerTest::TearDown();
    }
    // The dialog's picture for looking at, when the run names a folder in TESSAL_SHOTS.
    static void Shoot(ui::UiDialog& d, const std::string& name) {
        if (!ui::UiScreenshot::Folder().empty()) {
            EXPECT_FALSE(ui::UiScreenshot::Save(d.Widget(), name).empty());
        }
    }

    ui::UiTestDriver& driver = ui::UiTestDriver::Instance();
    CUser user;
};
