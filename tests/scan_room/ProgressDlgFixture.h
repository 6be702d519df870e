// Set-up of the progress dialog tests: the program's layouts, a marking-server double, a private
// picture root with room 12 of exam 2026 subject 03, the test owner, and a dialog that records
// what its room and status lines showed.
#pragma once

#include "WalkTestOwner.h"
#include "platform/ui/UiIds.h"
#include "platform/ui/UiTestDriver.h"
#include "scan_room/COmrProgressDlg.h"
#include "tests/data/http/ServerFixture.h"

#include <unistd.h>

using Texts = std::vector<std::string>;
using Processed = WalkTestOwner::Processed;

const std::string S = "36000000"; // the run's stamp in every image name
inline std::string Img(int a, int b) {
    return std::to_string(a) + "_" + std::to_string(b) + "_" + S + ".jpg";
}

// Records what the room line and the status line showed, in order.
class RecordingDlg : public COmrProgressDlg {
public:
    Texts roomTexts, statusTexts;
    std::function<void(int, const std::string&)> onText;

protected:
    void OnTextShown(int id, const std::string& text) override {
        (id == IDC_ROOM ? roomTexts : statusTexts).push_back(text);
        if (onText)
            onText(id, text);
    }
};

class OmrProgress : public ServerTest {
protected:
    static void SetUpTestSuite() {
        setenv("TESSAL_RES", SCAN_ROOM_RES, 1);
        ui::UiApp::Ensure();
    }
    void SetUp() override {
        ServerTest::SetUp();
        driver.SetFailureHandler([](const std::string& text) { ADD_FAILURE() << text; });
        root = fs::temp_directory_path() / ("omrwalk_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        CParam::PICDIR = root.string();
        CParam::TYPE = ".jpg";
        owner.roomNo = "12";
        owner.dialog = &dlg;
        dlg.m_user.userid = "scan01";
        dlg.m_user.km.testh = 2026;
        dlg.m_user.km.kmh = "03";
    }
    void TearDown() override {
        driver.VerifyAndReset();
        driver.SetFailureHandler({});
        fs::remove_all(root);
        ServerTest::TearDown();
    }

    // Runs the dialog; during() runs inside its modal loop; then waits until the walk has
    // ended (the button reads "退出" and is enabled) and closes the dialog with it.
    void Run(const std::function<void(ui::UiDialog&)>& during = {},
             const std::function<void(ui::UiDialog&)>& atEnd = {}) {
        driver.ExpectDialog(COmrProgressDlg::IDD, [&](ui::UiDialog& d) {
            EXPECT_EQ(d.Caption(), "识别进度");
            if (during)
                during(d);
            ASSERT_TRUE(ui::UiApp::PumpUntil(
                [&] {
                    return d.GetDlgItem(ui::IDOK).GetWindowText() == "退出" &&
                           d.GetDlgItem(ui::IDOK).IsWindowEnabled();
                },
                60000))
                << "the walk did not end";
            if (atEnd)
                atEnd(d);
            d.PressButton(ui::IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    }
    static Texts Names(const fs::path& dir) {
        Texts names;
        if (fs::exists(dir))
            for (const auto& e : fs::directory_iterator(dir))
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ui::UiTestDriver& driver = ui::UiTestDriver::Instance();
    fs::path root;
    WalkTestOwner owner;
    RecordingDlg dlg;
};
