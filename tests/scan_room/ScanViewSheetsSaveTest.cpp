// Saving rooms of rendered sheets: save-and-continue from the end of a scan run, and rooms handed
// out for batch recognition walked, saved or stashed through the recognition dialog.
#include "RoomSaveChecks.h"
#include "ScanViewSheetsFixture.h"

#include "platform/ui/UiApp.h"
#include "platform/ui/UiIds.h"
#include "scan_room/COmrProgressDlg.h"
#include "tests/peers/server/ServletReplies.h"
#include "tests/peers/server/ServletScripts.h"

namespace {

using Texts = std::vector<std::string>;

class ScanViewSheetsSaveTest : public ScanViewSheetsTest {
protected:
    void SetUp() override {
        ScanViewSheetsTest::SetUp();
        savedDtk = CParam::SAVEDTK.get();
        for (const char* servlet : {"/scansave", "/TmpScanSave", "/batchScanSS", "/sbatchfinish"})
            server->Script(servlet, peers::Reply().Int(1).Text(std::string(servlet) + " 成功"));
    }
    void TearDown() override {
        ScanViewSheetsTest::TearDown();
        CParam::SCANTYPE = 0;
        CParam::SAVEDTK = savedDtk;
    }
    std::vector<std::string> Servlets() const { return ServletsSeen(*server); }
    // The flag and room of the i-th "/sbatchfinish" as flag * 1000 + room.
    int FinishFlag(std::size_t i) const {
        std::string room;
        const int flag = FinishedFlag(*server, i, &room);
        return flag * 1000 + std::stoi(room);
    }
    // The run of five examinees, two pages each; extra pages after them.
    void FeedRoomOfFive(const std::vector<cv::Mat>& extra = {}) {
        const auto examinees = FiveExaminees();
        AnswerRoom12(examinees);
        std::vector<cv::Mat> pages;
        for (const Examinee& e : examinees) {
            pages.push_back(Page(0, e.shown));
            pages.push_back(Page(1, e.shown));
        }
        pages.insert(pages.end(), extra.begin(), extra.end());
        Feed(pages);
    }
    int savedDtk = 0;
};

// Choice 1 of the end-of-run dialog on a complete room: batch-scanned, saved, finished with 1,
// the screen empty, and the next run starts at once.
TEST_F(ScanViewSheetsSaveTest, SaveAndContinueAfterARunOfFive) {
    FeedRoomOfFive();
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    ExpectRunEnd(1024, [this] { Feed({}); }); // "保存后扫描-F4"
    ExpectRunEnd(1033);                       // the next run, back to the screen
    view->PressButton(1002);
    EXPECT_EQ(Servlets(), (Texts{"/batchScanSS", "/scansave", "/sbatchfinish"}));
    const auto save = peers::ParseSaveRequest(server->Requests("/scansave").at(0));
    ASSERT_EQ(save.rows.size(), 5u);
    EXPECT_EQ(save.rows[0][0], "900001");
    EXPECT_EQ(save.results.size(), 5u);
    EXPECT_EQ(FinishFlag(0), 1012);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
    EXPECT_EQ(view->GetRoomNoText(), "");
}

// With one error image the room is stashed after the operator's Yes and finished with 0.
TEST_F(ScanViewSheetsSaveTest, SaveAndContinueStashesARoomWithAnErrorImage) {
    FeedRoomOfFive({Page(0, "")}); // the last page has no examinee number: an error image
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    ExpectRunEnd(1024, [&] {
        Feed({});
        ASSERT_EQ(Names(RoomDir("error")).size(), 2u) << "the image and its side file";
        EXPECT_EQ(view->ErrorList().GetItemCount(), 1);
    });
    // The end-of-run dialog asks first: one error image and no page missing.
    driver.ExpectMessageBox(ui::IDYES, "确实要保存吗");
    driver.ExpectMessageBox(ui::IDYES, "有未识别学生，要先暂存继续扫描下一试室吗");
    ExpectRunEnd(1033);
    view->PressButton(1002);
    EXPECT_EQ(Servlets(), (Texts{"/batchScanSS", "/TmpScanSave", "/sbatchfinish"}));
    EXPECT_EQ(peers::ParseSaveRequest(server->Requests("/TmpScanSave").at(0)).rows.size(), 5u);
    EXPECT_EQ(FinishFlag(0), 12);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
}

// Batch recognition of rooms 3 and 4 handed out by the server: room 3 complete is saved and
// finished with 1, room 4 (one page that fails) stashed and finished with 0; the screen is empty
// after each.
TEST_F(ScanViewSheetsSaveTest, BatchRecognitionSavesACompleteRoomAndStashesAnother) {
    // zwh, ksh, xm, abcard, zkzh, scanflag, qkflag, kganswer, ssh: two examinees per room.
    server->AnswerQuery(peers::known::ExamineeList(false, true, peers::known::ExamineeFilter::None),
                        [](const peers::Statement& s) {
                            const std::string room = s.values.at(2);
                            peers::QueryRows rows;
                            for (int k = 1; k <= 2; ++k)
                                rows.push_back({std::to_string(k), "9" + room + std::to_string(k), "考生",
                                                "A", "202600" + room + std::to_string(k), "0", "0", "",
                                                room});
                            return rows;
                        });
    for (const std::string room : {"3", "4"}) {
        const std::string scan = CParam::GetRoomScanDir(2026, "01", std::stoi(room));
        int n = 1001;
        for (int k = 1; k <= 2; ++k)
            for (int page = 0; page < 2; ++page) {
                // Room 4's last page carries no examinee number: it fails.
                const bool fails = room == "4" && k == 2 && page == 1;
                const std::string number = fails ? "" : "202600" + room + std::to_string(k);
                ASSERT_TRUE(cv::imwrite(fmt::format("{}/{}_{}_5.jpg", scan, n, n), Page(page, number)));
                ++n;
            }
    }
    user.rights = "0000010100";
    server->ScriptSequence("/sbatchgetss",
                           {peers::MakeRoomReply(3), peers::MakeRoomReply(4), peers::MakeRoomReply(0)});
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    // The walk goes over the unrecognised list as its refresh reads the room's "scan" folder.
    view->SetDlgItemText(1049, "3");
    view->UpdateData(true);
    view->RefreshUnrecognisedList();
    const bool listed = view->GetUnrecognisedList().GetItemCount() == 4;
    view->SetDlgItemText(1049, "");
    view->UpdateData(true);
    ASSERT_TRUE(listed) << "room 3's four images";
    driver.ExpectDialog(COmrProgressDlg::IDD, [&](ui::UiDialog& d) {
        ASSERT_TRUE(WaitForWalkEnd(d, [&] { return server->Requests("/sbatchgetss").size() >= 3; }));
        d.PressButton(ui::IDOK);
    });
    view->PressButton(1247);
    EXPECT_EQ(Servlets(), (Texts{"/sbatchgetss", "/scansave", "/sbatchfinish", "/sbatchgetss", "/TmpScanSave",
                                 "/sbatchfinish", "/sbatchgetss"}));
    EXPECT_EQ(FinishFlag(0), 1003);
    EXPECT_EQ(FinishFlag(1), 4);
    const auto stash = peers::ParseSaveRequest(server->Requests("/TmpScanSave").at(0));
    ASSERT_EQ(stash.rows.size(), 2u);
    EXPECT_EQ(stash.rows[1][7], "10") << "examinee 42's progress";
    EXPECT_EQ(Names(RoomDir("scan", 3)), Texts{});
    EXPECT_EQ(Names(RoomDir("error", 4)).size(), 2u);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
    EXPECT_EQ(view->GetRoomNoText(), "");
}

} // namespace
