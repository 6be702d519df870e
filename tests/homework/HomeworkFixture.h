// Set-up of the homework tests: a working tree (program folder and picture root of their own), the
// marking-server double, the application with the program's layouts, and a question set with its
// upload tasks.
#pragma once

#include "common/CUtils.h"
#include "homework/CZyUpload.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiScreenshot.h"
#include "platform/ui/UiTestDriver.h"
#include "tests/common/WorkTreeFixture.h"
#include "tests/data/http/ServerFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace fs = std::filesystem;

// The server settings of the server tests, for a fixture with a working tree of its own.
struct ServerSettings : ServerTest {
    using ServerTest::PointAt;
};

class HomeworkTest : public WorkTreeFixture {
protected:
    static void SetUpTestSuite() {
        setenv("TESSAL_RES", HOMEWORK_RES, 1);
        ui::UiApp::Ensure();
    }
    void SetUp() override {
        WorkTreeFixture::SetUp();
        ServerSettings::PointAt(server->port());
        driver.SetFailureHandler([](const std::string& text) { ADD_FAILURE() << text; });
    }
    void TearDown() override {
        driver.VerifyAndReset();
        driver.SetFailureHandler({});
        WorkTreeFixture::TearDown();
    }

    // Class 3 of grade 7, school 12, term 5, subject "02", question set "T01".
    static TT Set() {
        TT set;
        set.xdh = 5;
        set.sxh = 44;
        set.xxh = 12;
        set.njh = 7;
        set.bjh = 3;
        set.kmh = "02";
        set.tth = "T01";
        return set;
    }
    static CZyUpload Task(int pc, const std::string& ksh, const std::string& zwh) {
        CZyUpload task;
        task.tt = Set();
        task.pc = pc;
        task.ksh = ksh;
        task.zwh = zwh;
        task.zyknum = 2;
        task.savesj = "9:5:0 2026-6-7";
        return task;
    }
    static std::string Folder(int state) { return Task(1, "s", "1").GetFolder(state); }
    static std::vector<std::string> Files(int state) { return CUtils::ListFiles(Folder(state), ".ini"); }
    static std::string Text(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The dialog's picture for looking at, when the run names a folder in TESSAL_SHOTS.
    static void Shoot(ui::UiDialog& d, const std::string& name) {
        if (!ui::UiScreenshot::Folder().empty()) {
            EXPECT_FALSE(ui::UiScreenshot::Save(d.Widget(), name).empty());
        }
    }

    std::unique_ptr<peers::MarkingServer> server = std::make_unique<peers::MarkingServer>();
    ui::UiTestDriver& driver = ui::UiTestDriver::Instance();
};
