/*
 * Checks the exam-room scan at two levels. The rule tests call RoomScanRules directly with literal
 * values and need neither screen nor server. The sheet tests push rendered pages through the real
 * screen: server answers, template and crop file are put in place first, the pages are fed, the
 * screen is opened, and the dialogs that end a run are queued before button 1002 starts it. When
 * the press returns, the run is over, and the tests read its outcome from the examinee rows, the
 * image folders and the recorded server statements.
 */
#include "ScanViewSheetsFixture.h"

#include "scan_room/RoomScanRules.h"
#include "tests/app/ReadOnlyFolder.h"
#include "tests/peers/server/DemoFolder.h"

#include <sys/stat.h>

namespace {

using RoomScanRules::AdvanceNumberText;

// The count goes up by one and keeps its width through leading zeros, growing only on a carry.
// Text that is no number counts as zero, so "abc" gives 1 padded to three characters.
TEST(ScanViewRules, CountingModeValues) {
    const std::pair<const char*, const char*> cases[] = {
        {"0099", "0100"},
        {"999", "1000"},
        {"", "1"},
        {"abc", "001"},
        {"20260000001", "20260000002"},   // 11 characters: the last 9 count
        {"20999999999", "201000000000"},  // a carry out of the last 9 adds a character
        {"123456789012", "123456789013"}, // 12 characters
        {"9999999999", "10000000000"},
    };
    for (const auto& [value, next] : cases)
        EXPECT_EQ(AdvanceNumberText(value), next) << value;
}

// Live pages recognise without the recognition flag; the answer-key page with it when
// "checktype" is 1.
TEST(ScanViewRules, RecognitionOptionsFromTheSettings) {
    using RoomScanRules::RecognitionOptions;
    // The first and fourth values pass through from the arguments and the second is -1 in both
    // cases. The third and fifth change between the two calls, but so do the second argument and
    // the last, so this pair alone does not show which argument drives which value.
    EXPECT_EQ(RecognitionOptions(2, 0, 160, false), (std::array<int, 5>{2, -1, 1, 160, 0}));
    EXPECT_EQ(RecognitionOptions(-1, 1, 128, true), (std::array<int, 5>{-1, -1, 0, 128, 1}));
}

// A crop line has ten fields separated by blanks; the file type is stored in lower case with a dot
// in front, so JPG becomes .jpg.
TEST(ScanViewRules, CropLines) {
    CClips clip;
    ASSERT_TRUE(RoomScanRules::ParseCropLine("21 2 1 10 20 110 220 1 JPG 0", clip));
    EXPECT_EQ(clip.dth, "21");
    EXPECT_EQ(std::make_tuple(clip.kno, clip.pageno, clip.x1, clip.y1, clip.x2, clip.y2, clip.xlen),
              std::make_tuple(2, 1, 10, 20, 110, 220, 1));
    EXPECT_EQ(clip.fntype, ".jpg");
    // 31 characters is the longest first field shown to be accepted; the refusals below use 40.
    const std::string longest(31, 'q');
    EXPECT_TRUE(RoomScanRules::ParseCropLine(longest + " 1 1 0 0 9 9 0 jpg 0", clip));
    // Refused in turn: nine fields instead of ten, an overlong first field, a 32-character file
    // type, a letter where a number belongs, dots as the first field, an empty line, and a valid
    // line made too long by trailing blanks alone.
    for (const std::string& line :
         {std::string("21 2 1 10 20 110 220 1 jpg"), std::string(40, 'q') + " 1 1 0 0 9 9 0 jpg 0",
          std::string("21 2 1 10 20 110 220 1 ") + std::string(32, 'j') + " 0",
          std::string("21 2 x 1 1 1 1 1 jpg 0"), std::string(".. 1 1 0 0 9 9 0 jpg 0"), std::string(""),
          std::string("21 2 1 10 20 110 220 1 jpg 0 ") + std::string(500, ' ')})
        EXPECT_FALSE(RoomScanRules::ParseCropLine(line, clip)) << line.substr(0, 40);
}

// The room is taken from the first sheet, every page lands in its examinee's row, images and
// backups are on disk, and "继续扫描-F2" starts the next run.
TEST_F(ScanViewSheetsTest, RunOfFiveExamineesFillsTheRoomFromTheFirstSheet) {
    const auto examinees = FiveExaminees();
    AnswerRoom12(examinees);
    // Must be written before the screen opens, as the definitions are expected right after that.
    // Two blocks lie on page 1 and one on page 2, the last as png, so both the page and the file
    // type of a line are put to use.
    WriteCropFile(
        "1 1 1 100 300 500 600 0 jpg 0\n1 2 1 100 700 500 900 1 jpg 0\n2 1 2 100 300 500 600 0 png 0\n");
    std::vector<cv::Mat> pages;
    for (const Examinee& e : examinees) {
        pages.push_back(Page(0, e.shown));
        pages.push_back(Page(1, e.shown));
    }
    Feed(pages);
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->CropDefinitions().size(), 3u);
    EXPECT_EQ(view->GetRoomNoText(), "");

    // The first end dialog starts another run, which finds no page and leads to the second dialog.
    // That is why the final status counts 10 pages for the room but 0 for the last run.
    ExpectRunEnd(1002, [this] { Feed({}); }); // "继续扫描-F2", with the feeder empty afterwards
    ExpectRunEnd(1033);                       // "返回扫描-F8"
    view->PressButton(1002);

    EXPECT_EQ(view->GetRoomNoText(), "12");
    EXPECT_EQ(view->GetDlgItemText(1049), "12");
    const auto statements = server->Statements();
    ASSERT_GE(statements.size(), 2u);
    // The number read from the first sheet has to reach the server as the last bound value; the
    // room's examinees are then asked for by room number.
    EXPECT_TRUE(std::any_of(statements.begin(), statements.end(), [](const auto& s) {
        return s.sql.find("c.zkzh=?") != std::string::npos && s.values.back() == "20260001";
    }));
    EXPECT_TRUE(std::any_of(statements.begin(), statements.end(),
                            [](const auto& s) { return s.sql.find("k.ssh=?") != std::string::npos; }));
    CSortListCtrl& list = view->ExamineeList();
    ASSERT_EQ(list.GetItemCount(), 5);
    // The last sheet's row is the one selected.
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{4});
    list.SelectRow(4, false);
    for (int r = 0; r < 5; ++r) {
        const Examinee& e = examinees[r];
        EXPECT_EQ(list.GetItemText(r, CScanView::kColState), "已完成") << r;
        EXPECT_EQ(list.GetItemText(r, CScanView::kColProgress), "11") << r;
        // Each page's answers stand between a pair of its page number in braces, with groups
        // parted by "|". The unanswered questions 6 to 8 keep a blank apiece, so positions do not
        // shift.
        EXPECT_EQ(list.GetItemText(r, CScanView::kColAnswers),
                  "{1}S#1-5:A,B,C,D,A|M#6-8: , , {1}{2}S#9-13:A,B,C,D,A{2}")
            << r;
        EXPECT_EQ(list.GetItemText(r, CScanView::kColRecognition), "有") << r;
        EXPECT_EQ(list.CellBackColor(r, 0), ui::UiRgb(0xC5, 0xFE, 0xBA)) << r;
        for (const char* page : {"1", "2"})
            EXPECT_TRUE(
                fs::exists(CUtils::MakeImagePath(CParam::PICDIR.get(), ".jpg", 2026, "01", e.storage, page)))
                << e.storage << " page " << page;
        // Block images are filed under the storage number, not the number on the sheet, padded
        // with zeros to 12 digits: 900001 would appear as 000000900001.
        const std::string blocks = CUtils::GetCardImageFolder(CParam::PICDIR.get(), 2026, "01", e.storage, 0);
        EXPECT_EQ(Names(blocks), (std::vector<std::string>{
                                     fmt::format("2026-01-{:0>12}-1-1.jpg", e.storage),
                                     fmt::format("2026-01-{:0>12}-1-2.jpg", e.storage),
                                     fmt::format("2026-01-{:0>12}-2-1.png", e.storage),
                                 }))
            << e.storage;
    }
    EXPECT_EQ(Names(RoomDir("backup")).size(), 10u);
    EXPECT_TRUE(Names(RoomDir("error")).empty());
    EXPECT_EQ(view->GetDlgItemText(1092), "扫描结束!试室已扫页数:10,当次扫描页数:0");
    Shoot(*view, "room-scan-137-after-run");
    ExpectTextsFit(view->Widget());
}

} // namespace

namespace {

// The run command's demo data serves a room run: the first sheet finds its room through the
// server, and the pages of another room's examinee go to the error images.
TEST_F(ScanViewSheetsTest, RunAgainstTheDemoServersData) {
    TempDir data;
    const fs::path demo = TESSAL_DEMO_DIR;
    std::string error;
    ASSERT_TRUE(peers::DemoFolder::InstallCopy(demo / "server", data.str(), *server, error)) << error;
    user.mbname = "S01";
    user.rights = "1111";
    CParam::TYPE = std::string(".tif");
    CParam::SCANTYPE = 1;
    // The template and crop file must carry the name set in user.mbname and be there before the
    // screen opens.
    const std::string path = CParam::MakeTemplatePath(2026, "01", "S01");
    fs::copy_file(supportTemplatePath("sheet3_200.mb"), path, fs::copy_options::overwrite_existing);
    fs::copy_file(demo / "server/files/2026_01/S01.cq", CParam::MakeClipPath(2026, "01", "S01"),
                  fs::copy_options::overwrite_existing);
    std::vector<cv::Mat> pages;
    // The order matters: the first number settles room 1, so 26010201 arrives when the room is
    // already fixed and adds no row to the three listed.
    for (const char* number : {"26010101", "26010102", "26010103", "26010201"}) {
        pages.push_back(Page(0, number));
        pages.push_back(Page(1, number));
    }
    Feed(pages);
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->CropDefinitions().size(), 1u);
    ExpectRunEnd(1033);
    view->PressButton(1002);

    EXPECT_EQ(view->GetRoomNoText(), "1");
    CSortListCtrl& list = view->ExamineeList();
    ASSERT_EQ(list.GetItemCount(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(list.GetItemText(r, CScanView::kColProgress), "11") << r;
    EXPECT_EQ(list.GetItemText(0, CScanView::kColName), "李明");
    const std::string errors = fmt::format("{}/2026/01/ss_1/error", CParam::PICDIR.get());
    EXPECT_EQ(Names(errors).size(), 4u); // both pages of 26010201, each with its side file
    Shoot(*view, "room-scan-137-demo-run");
}

} // namespace
