// Set-up of the control tests: the application, the resources (the test layouts first, then
// the program's own res/) and a failure handler that fails the running test.
#pragma once

#include "platform/ui/UiApp.h"
#include "platform/ui/UiTestDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class AppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("TESSAL_RES", APP_TEST_RES, 1);
        ui::UiApp::Ensure();
    }
    void SetUp() override {
        ui::UiTestDriver::Instance().SetFailureHandler(
            [](const std::string& text) { ADD_FAILURE() << text; });
    }
    void TearDown() override {
        ui::UiTestDriver::Instance().VerifyAndReset();
        ui::UiTestDriver::Instance().SetFailureHandler({});
    }
};
