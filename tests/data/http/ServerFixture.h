// Points the server settings at a fresh marking-server double for each test.
#pragma once

#include "common/CParam.h"
#include "data/WSClient.h"
#include "tests/peers/server/MarkingServer.h"
#include "tests/peers/server/ServletReplies.h"

#include <gtest/gtest.h>

#include <memory>

// The client settings are static and shared by all tests in the process, hence the restore in
// TearDown.
class ServerTest : public ::testing::Test {
protected:
    // The double is created with the fixture object, before SetUp runs, so its port is already
    // known here.
    void SetUp() override { PointAt(server->port()); }
    void TearDown() override { CParam::RestoreDefaults(); }

    static void PointAt(int port, const char* scheme = "http") {
        CParam::servername = "127.0.0.1";
        CParam::port = port;
        CParam::appname = "mark";
        CParam::scheme = scheme;
        CParam::readtimeout = 30;
        CParam::cafile = "";
        // Keeps a session id from an earlier test out of this one's requests.
        WSClient::SetSessionId("");
    }

    std::unique_ptr<peers::MarkingServer> server = std::make_unique<peers::MarkingServer>();
    std::string error;
};
