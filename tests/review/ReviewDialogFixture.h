// Set-up of the review dialog tests: the application with the program's layouts, a fresh
// marking-server double, a logged-in user and a failure handler for the test driver.
#pragma once

#include "platform/ui/UiApp.h"
#include "platform/ui/UiTestDriver.h"
#include "tests/data/http/ServerFixture.h"

#include <cstdlib>

class ReviewDialogTest : public ServerTest {
protected:
    static void SetUpTestSuite() {
        setenv("TESSAL_RES", REVIEW_RES, 1);
        ui::UiApp::Ensure();
    }
    void SetUp() override {
        ServerTest::SetUp();
        ui::UiTestDriver::Instance().SetFailureHandler(
            [](const std::string& text) { ADD_FAILURE() << text; });
        user.userid = "scan01";
        user.km.testh = 2026;
        user.km.kmh = "03";
        user.km.dtkface = 1;
    }
    void TearDown() override {
        ui::UiTestDriver::Instance().VerifyAndReset();
        ui::UiTestDriver::Instance().SetFailureHandler({});
        ServerTest::TearDown();
    }

    CUser user;
};
