// Base of the settings tests: every test starts from the built-in defaults with the program folder in
// a fresh temporary folder, and collects the messages meant for the operator.
#pragma once

#include "common/CMessage.h"
#include "common/CParam.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        CParam::RestoreDefaults();
        CParam::appDir = dir.str();
        previous = CMessage::SetHandler([this](const std::string& text) { messages.push_back(text); });
    }
    void TearDown() override {
        CMessage::SetHandler(previous);
        CParam::RestoreDefaults();
    }

    TempDir dir;
    std::vector<std::string> messages;
    CMessage::Handler previous;
};
