// Shared set-up of the window-layer tests: the application, the test resources and a failure
// handler that fails the running test, or collects the failures a test provokes on purpose.
#pragma once

#include "platform/ui/UiApp.h"
#include "platform/ui/UiTestDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

class UiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("TESSAL_RES", UI_TEST_RES, 1);
        ui::UiApp::Ensure();
    }
    void SetUp() override {
        ui::UiTestDriver::Instance().SetFailureHandler([this](const std::string& text) {
            std::lock_guard lock(mutex_);
            if (capture_)
                failures_.push_back(text);
            else
                ADD_FAILURE() << text;
        });
    }
    void TearDown() override {
        ui::UiTestDriver::Instance().VerifyAndReset();
        ui::UiTestDriver::Instance().SetFailureHandler({});
    }
    void Capture() {
        std::lock_guard lock(mutex_);
        capture_ = true;
    }
    std::vector<std::string> Failures() {
        std::lock_guard lock(mutex_);
        return failures_;
    }

private:
    std::mutex mutex_;
    bool capture_ = false;
    std::vector<std::string> failures_;
};
