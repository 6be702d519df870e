// The run command's demo (scripts/demo): its data folder served by the double as
// tessal_demo_server serves it, its scan.ini, and the demo user's login up to the main window.
#include "ShellFixture.h"

#include "app/CMainFrame.h"
#include "app/CMyStatusBar.h"
#include "app/CTessalApp.h"
#include "common/Km.h"
#include "common/SS.h"
#include "data/WSClient.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiScreenshot.h"
#include "tests/peers/server/DemoFolder.h"

#include <QMainWindow>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using ui::UiDialog;
using ui::UiTestDriver;

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DemoRunTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The data folder as run.sh lays it out: the committed files and the test template.
        const fs::path demo = TESSAL_DEMO_DIR;
        fs::copy(demo / "server", data.str(), fs::copy_options::recursive);
        fs::copy_file(fs::path(TESSAL_TEMPLATES_DIR) / "sheet3_200.mb", data.file("files/2026_01/S01.mb"));
        std::string error;
        ASSERT_TRUE(folder.Load(data.str(), error)) << error;
        peers::ServerOptions options;
        options.appname = folder.appname();
        server = std::make_unique<peers::MarkingServer>(options);
        folder.Install(*server);

        // The committed settings with the port and the demo folder filled in, as run.sh does.
        std::string ini = ReadText(demo / "scan.ini");
        ReplaceAll(ini, "@PORT@", std::to_string(server->port()));
        ReplaceAll(ini, "@DEMO@", home.str());
        std::ofstream(home.file("scan.ini"), std::ios::binary) << ini;
        CParam::usehttp = 0; // the file, not the fixture, must turn server mode on
        CParam::port = 1;
    }

    // The login dialog answered with the demo password for user.
    static void ExpectLogin(const std::string& user) {
        UiTestDriver::Instance().ExpectDialog(140, [user](UiDialog& d) {
            d.SetDlgItemText(1042, user);
            d.SetDlgItemText(1043, "demo2026");
            d.PressButton(ui::IDOK);
        });
    }

    TempDir data;
    peers::DemoFolder folder;
};

TEST_F(DemoRunTest, TheDemoUserLogsInToTheMainWindowOfItsExam) {
    CTessalApp app;
    ExpectLogin("DEMO");
    ASSERT_TRUE(app.InitInstance(""));
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);

    // Room scanning is the start screen; the site and homework screens are pruned.
    EXPECT_NE(frame->ScreenFrame(Screen::RoomScan), nullptr);
    EXPECT_FALSE(frame->HasMenuCommand(kCmdSiteScan));
    EXPECT_FALSE(frame->HasMenuCommand(kCmdHomeworkScan));
    EXPECT_TRUE(frame->HasMenuCommand(kCmdRoomBatchScan));
    const auto pane = [&](int id) { return frame->StatusBar().GetPaneText(id); };
    EXPECT_EQ(pane(CMyStatusBar::kUserPane), "登录用户:DEMO(演示扫描员)");
    EXPECT_EQ(pane(CMyStatusBar::kExamPane), "2026.春季期末考试, 01.语文");
    EXPECT_EQ(pane(CMyStatusBar::kModePane), "[双面扫] [" + home.file("pic") + "]");
    EXPECT_EQ(server->Requests("/syxxcenter").size(), 1u);

    // The subject's template and cut-definition files came with the login.
    EXPECT_EQ(ReadText(home.file("2026/01/S01.mb")), ReadText(data.file("files/2026_01/S01.mb")));
    EXPECT_EQ(ReadText(home.file("2026/01/S01.cq")), ReadText(data.file("files/2026_01/S01.cq")));

    frame->Widget()->showNormal();
    frame->Widget()->resize(1280, 800);
    ui::UiApp::PumpMessages();
    ui::UiScreenshot::Save(frame->Widget(), "demo-mainframe");

    UiTestDriver::Instance().ExpectMessageBox(ui::IDYES, "确实要退出系统吗?");
    frame->ChooseMenuCommand(ui::ID_APP_EXIT);
    EXPECT_EQ(server->Requests("/slogout").size(), 1u);
    app.ExitInstance();
}

// User BATCH, who has every room right, gets the subjects of the exam as the batch-room and
// blank-sheet screens ask for them (with their page counts) and the rooms of the demo site.
TEST_F(DemoRunTest, TheBatchUserGetsTheSubjectsAndTheRoomsOfItsExam) {
    CTessalApp app;
    ExpectLogin("BATCH");
    ASSERT_TRUE(app.InitInstance(""));
    std::string error;
    std::vector<Km> subjects;
    ASSERT_EQ(WSClient::GetSubjects(error, 2026, subjects), 1) << error;
    ASSERT_EQ(subjects.size(), 2u);
    EXPECT_EQ(subjects[0].mc, "语文");
    EXPECT_EQ(subjects[0].dtkface, 2);
    std::vector<SS> rooms;
    ASSERT_EQ(WSClient::GetUserRooms(error, "BATCH", 2026, "01", rooms, "all"), 1) << error;
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0].ssh, 1);
    EXPECT_EQ(rooms[1].ssh, 2);

    UiTestDriver::Instance().ExpectMessageBox(ui::IDYES, "确实要退出系统吗?");
    app.MainFrame()->ChooseMenuCommand(ui::ID_APP_EXIT);
    app.ExitInstance();
}

// The sheets run.sh renders are those of the examinees the demo server lists as not scanned yet,
// room by room (a room to check lists examinees scanned before).
TEST_F(DemoRunTest, TheSheetListNamesTheExamineesOfTheRooms) {
    std::set<std::string> listed, sheets;
    // The examinee number is the second cell of an examinee row, the scan flag the sixth.
    for (const auto& entry : fs::directory_iterator(data.file("queries"))) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("sql: select k.zwh, k.ksh", 0) == 0)
                for (std::string row; std::getline(in, row);)
                    if (row.rfind("row: ", 0) == 0) {
                        std::vector<std::string> cells;
                        std::stringstream rest(row.substr(5));
                        for (std::string cell; std::getline(rest, cell, '\t');)
                            cells.push_back(cell);
                        if (cells.size() > 5 && cells[5] == "0")
                            listed.insert(cells[1]);
                    }
    }
    std::ifstream list(fs::path(TESSAL_DEMO_DIR) / "examinees.txt");
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#')
            sheets.insert(line.substr(0, line.find(' ')));
    EXPECT_EQ(listed.size(), 6u);
    EXPECT_EQ(sheets, listed);
}

} // namespace
