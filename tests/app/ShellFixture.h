// Set-up of the shell tests: the window layer (AppTest), a program folder of its own, every
// setting at its default, server mode pointed at a fresh marking-server double, and the texts the
// lower layers meant for the operator.
#pragma once

#include "AppTestFixture.h"

#include "common/CMessage.h"
#include "common/CParam.h"
#include "data/WSClient.h"
#include "tests/common/TestFiles.h"
#include "tests/peers/server/MarkingServer.h"
#include "tests/peers/server/ServletReplies.h"

#include <memory>
#include <string>
#include <vector>

class ShellTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        CParam::RestoreDefaults();
        CParam::appDir = home.str();
        CParam::PICDIR = home.file("pic");
        PointAt(*server);
        CParam::usehttp = 1;
        previous = CMessage::SetHandler([this](const std::string& text) { messages.push_back(text); });
    }
    void TearDown() override {
        CMessage::SetHandler(previous);
        CParam::RestoreDefaults();
        WSClient::SetSessionId("");
        AppTest::TearDown();
    }
    static void PointAt(const peers::MarkingServer& s) {
        CParam::servername = "127.0.0.1";
        CParam::port = s.port();
        CParam::appname = s.appname();
        CParam::scheme = "http";
        CParam::readtimeout = 30;
        WSClient::SetSessionId("");
    }
    std::string ReadScanIni() const { return ReadBytes(home.file("scan.ini")); }

    TempDir home;
    std::unique_ptr<peers::MarkingServer> server = std::make_unique<peers::MarkingServer>();
    std::vector<std::string> messages;
    CMessage::Handler previous;
};
