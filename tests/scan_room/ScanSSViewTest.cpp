/*
 * Tests batch scanning by exam room, from the rules for page turns, counters and read fields up to
 * the screen that stores a room's pages and reports them to the server. A room is either chosen in
 * the room dialog or found from the first sheet's examinee number; pages then go to that room's
 * folder, and each run ends in a confirmation dialog whose counts are checked. Expected dialogs
 * and message boxes are queued before the button that raises them, since these run inside the
 * press. The server double supplies the query answers and keeps the requests and statements for
 * checking.
 */
#include "ScanScreenFixture.h"

#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TemplateXml.h"
#include "scan_room/CBatscanSsConfirmDlg.h"
#include "scan_room/CScanSSView.h"
#include "scan_room/CSelectSSDLG.h"
#include "scan_room/RoomBatchRules.h"
#include "tests/app/ReadOnlyFolder.h"
#include "tests/peers/server/KnownStatements.h"
#include "tests/peers/server/ServletScripts.h"
#include "tests/support/SheetRenderer.h"

#include <QTest>

#include <sys/stat.h>

#include <algorithm>
#include <regex>

namespace {

using namespace RoomBatchRules;

TEST(RoomBatchRules, TurnsOfFrontAndBackPages) {
    struct Case {
        TurnSettings s;
        int counter;
        std::vector<double> turns;
    };
    // The members are, in order, whether to rotate, whether scanning is two-sided, whether backs
    // are upside down, and the angle.
    const TurnSettings plain{}, upsideBack{false, true, true, 0}, rotate{true, false, true, 90},
        rotateTwoSided{true, true, false, 90}, rotateTwoSidedUpside{true, true, true, 90};
    // An odd counter is a front and an even one a back. A two-sided back turns by the opposite
    // angle, 90 becoming -90, and an upside-down back gets 180 after that. One-sided scanning
    // ignores the upside-down setting, so counter 1002 turns by 90 alone.
    for (const Case& c : {Case{plain, 1002, {}}, Case{upsideBack, 1001, {}}, Case{upsideBack, 1002, {180}},
                          Case{rotate, 1002, {90}}, Case{rotateTwoSided, 1001, {90}},
                          Case{rotateTwoSided, 1002, {-90}}, Case{rotateTwoSidedUpside, 1002, {-90, 180}}})
        EXPECT_EQ(PageTurns(c.s, c.counter), c.turns) << c.counter << c.s.needRotate << c.s.twoSided;
}

TEST(RoomBatchRules, SpeedNamesCodesAndReadFields) {
    // An elapsed time of zero or less gives 0, which avoids a division by zero; otherwise 30 pages
    // in 60000 ms are 30 a minute.
    EXPECT_EQ(PagesPerMinute(4, 0), 0);
    EXPECT_EQ(PagesPerMinute(4, -5), 0);
    EXPECT_EQ(PagesPerMinute(30, 60000), 30);
    // The room counter is the number before the first underscore. A name that does not start with
    // one gives 0.
    for (auto [name, counter] : {std::pair{"1001_1001_5.tif", 1001}, std::pair{"1002_1002_5.tif", 1002},
                                 std::pair{"_1001.tif", 0}, std::pair{"x.tif", 0}})
        EXPECT_EQ(RoomCounterOf(name), counter) << name;
    // Codes are compared as text without regard to case, not as numbers, so 03 and 3 differ.
    EXPECT_TRUE(SameSubjectCode("ab03", "AB03"));
    EXPECT_FALSE(SameSubjectCode("ab03", "ab3"));

    OMR record;
    TakeAnswer(record, {"KSH", 2, 0, "20123456", ""});
    // The code -2222 does not fail the page: the text is kept and the status stays 0, unlike -1
    // further down.
    TakeAnswer(record, {"SSH", 3, -2222, "12", ""});
    TakeAnswer(record, {"KM", 9, 0, "03", ""});
    EXPECT_EQ(record.ksh, "20123456");
    EXPECT_EQ(record.ssh, "12");
    EXPECT_EQ(record.kmh, "03");
    EXPECT_EQ(record.status, 0);
    // An unmarked number field is no number; a failed group fails the page.
    TakeAnswer(record, {"SSH", 3, 0, "   ", ""});
    TakeAnswer(record, {"S#1-5", 5, -1, "", "涂多了"});
    // The blank reading replaces the 12 taken earlier, so no old room number is left in the
    // record.
    EXPECT_EQ(record.ssh, "");
    EXPECT_EQ(record.msg, "识别S#1-5失败:涂多了");
    EXPECT_EQ(record.status, 5);
}

class ScanSSViewTest : public ScanScreenTest {
protected:
    // Room 12 has 30 examinees and the subject has 2 card faces, so the screen expects 60 images.
    // The run-end checks and the save question below rest on that number.
    void SetUp() override {
        ScanScreenTest::SetUp();
        user.rights = "0001000000";
        CParam::TYPE = std::string(".tif");
        CParam::SCANTYPE = 1;
        CParam::SHOWUI = 0;
        CParam::NEED_ROTATE = 0;
        CParam::BMERROR = 0;
        CParam::IsDemo = 0;
        CParam::IsDc = 0;
        server->AnswerQuery("select kmh, mc, dtkface from tkm where testh=?", {{"03", "数学", "2"}});
        // kch, ssh, xxh, xxmc, sjnum0, isscaned, ssmc, sswz, scantime, status, lockflag
        server->AnswerQuery(peers::known::UserRooms(false),
                            {{"1", "12", "5", "第一中学", "30", "0", "第12试室", "教学楼101", "", "", ""}});
    }
    CScanSSView* OpenScreen() { return Open<CScanSSView>(Screen::RoomBatchScan, kCmdRoomBatchScan); }
    // Room 12 taken in the room dialog, as the operator takes it.
    void ChooseRoom12(CScanSSView& view) {
        // The handler is queued first because button 1039 does not return until the room dialog
        // has closed.
        driver.ExpectDialog(CSelectSSDLG::IDD, [](ui::UiDialog& d) {
            d.SetDlgItemText(1049, "12");
            QTest::keyClick(d.GetDlgItem(1049).Widget(), Qt::Key_Return);
        });
        view.PressButton(1039);
        ASSERT_EQ(view.ChosenRoom(), 12);
    }
    // The end-of-run dialog: its counts are checked, then the button of choice is pressed.
    void ExpectRunEnd(int images, int total, int room, int button) {
        // The counts are captured by value, because the handler runs when the dialog opens, after
        // this function has returned.
        driver.ExpectDialog(CBatscanSsConfirmDlg::IDD, [=](ui::UiDialog& d) {
            auto& dlg = static_cast<CBatscanSsConfirmDlg&>(d);
            EXPECT_EQ(dlg.m_nImages, images);
            EXPECT_EQ(dlg.m_nTotal, total);
            EXPECT_EQ(dlg.m_nRoom, room);
            // Without a known room there is no expected image count, so the dialog must get 0.
            EXPECT_EQ(dlg.m_nRoomImages, room == 0 ? 0 : 60);
            d.PressButton(button);
        });
    }
    static std::string ScanDir(int room) { return CParam::GetRoomScanDir(2026, "03", room); }
    // Names in the room's scan folder with the run stamp taken out.
    static std::vector<std::string> Stored(int room) {
        std::vector<std::string> names;
        // The stamp differs from run to run, so only the last number is replaced: 1001_1001_5.tif
        // becomes 1001_1001_t.tif. The names are then sorted, as a directory is listed in no fixed
        // order.
        for (const auto& e : fs::directory_iterator(ScanDir(room)))
            names.push_back(
                std::regex_replace(e.path().filename().string(), std::regex("_[0-9]+\\.tif$"), "_t.tif"));
        std::sort(names.begin(), names.end());
        return names;
    }
    // Files anywhere under the picture root.
    long FilesUnderPictures() {
        return std::count_if(fs::recursive_directory_iterator(home.file("pic")), {},
                             [](const fs::directory_entry& e) { return e.is_regular_file(); });
    }
    // The statement is taken from the double's own list, so the answer is registered under exactly
    // the text found there.
    static std::string RoomOfExamineeStatement() {
        const auto& all = peers::FixedStatements();
        return *std::find_if(all.begin(), all.end(),
                             [](const std::string& s) { return s.find("from tsssm m, tkssj k") != s.npos; });
    }
    // Page 1 of the blank-card template with only its examinee number filled, or nothing.
    void RenderExamineePage(const std::string& ksh) {
        // The template is copied to the path the program builds for this subject and scanner, so
        // the sheet is drawn from the same template that is there for reading it.
        const std::string path = CParam::MakeTemplatePath(2026, "03", "SC01");
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file(supportTemplatePath("sheet1.mb"), path, fs::copy_options::overwrite_existing);
        auto tpl = loadTemplateFile(path);
        ASSERT_TRUE(tpl);
        RenderOptions o;
        if (!ksh.empty())
            o.fills = SheetRenderer::fillsForText(*tpl->page(0)->findGroup("KSH"), ksh);
        // Sheets left from an earlier rendering are removed, so the run is fed this one page only.
        fs::remove_all(sheets());
        fs::create_directories(sheets());
        ASSERT_TRUE(cv::imwrite(sheets() + "/sheet-1.png", SheetRenderer::render(*tpl, 0, o)));
    }
};

// Pages land in the room's folder under both counters; the room counter runs on across runs,
// the run counter restarts; the save tells the server the room's image count.
TEST_F(ScanSSViewTest, RoomRunsStoreEveryPageAndSaveTellsTheServer) {
    CScanSSView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDlgItemText(1012), "03.数学");
    EXPECT_EQ(view->GetDlgItemText(1015), "2");
    ChooseRoom12(*view);
    EXPECT_EQ(view->GetDlgItemText(1014), "30");
    EXPECT_EQ(view->GetDlgItemText(1335), "第一中学");
    RenderSheets(4);

    // This run brings 4 images and the room holds 4.
    ExpectRunEnd(4, 4, 12, 1033); // "返回扫描-F8"
    view->PressButton(1002);
    EXPECT_EQ(Stored(12), (std::vector<std::string>{"1001_1001_t.tif", "1002_1002_t.tif", "1003_1003_t.tif",
                                                    "1004_1004_t.tif"}));
    // Row i of the list must hold the sheet of width 200 + i, which shows that pages are stored
    // and listed in feeding order.
    for (int i = 0; i < 4; ++i) {
        const cv::Mat page =
            cv::imread(ScanDir(12) + "/" + view->ImageList().GetItemText(i, 0), cv::IMREAD_UNCHANGED);
        EXPECT_EQ(page.cols, 200 + i) << i;
    }
    EXPECT_EQ(view->GetDlgItemText(1336), "4");
    // Front and back of the last sheet are shown.
    ASSERT_NE(view->FrontView().GetImage(), nullptr);
    ASSERT_NE(view->BackView().GetImage(), nullptr);
    EXPECT_EQ(view->FrontView().GetImage()->getWidth(), 202);
    EXPECT_EQ(view->BackView().GetImage()->getWidth(), 203);
    Shoot(*view, "room-batch-154");
    ExpectTextsFit(view->Widget());

    RenderSheets(2);
    // The dialog counts 2 images for this run but 6 for the room. The new names show the same
    // split: the room counter goes on at 1005 while the run counter starts again at 1001.
    ExpectRunEnd(2, 6, 12, 1033);
    view->PressButton(1002);
    EXPECT_EQ(Stored(12).size(), 6u);
    EXPECT_EQ(Stored(12)[4], "1005_1001_t.tif");
    EXPECT_EQ(Stored(12)[5], "1006_1002_t.tif");

    // Keep the first run's four pages only, then save with F4.
    for (int row = 5; row >= 4; --row) {
        // Rows are deleted from the bottom up, because removing row 4 first would move row 5 into
        // its place.
        view->ImageList().SelectRow(row);
        driver.ExpectMessageBox(ui::IDYES, "确定要删除该图片吗?");
        view->PressButton(1227);
    }
    ASSERT_EQ(view->ImageList().GetItemCount(), 4);
    server->Script("/batchScanSS", peers::MakeRoomReply(1));
    // Only 4 of the 60 expected images are left, so saving must ask first, and Yes lets the
    // request go out.
    driver.ExpectMessageBox(ui::IDYES, "本试室的图片数应为60,\n但您扫的图片数为4.\n确实要保存吗?");
    QTest::keyClick(view->Widget(), Qt::Key_F4);
    ASSERT_EQ(server->Requests("/batchScanSS").size(), 1u);
    EXPECT_EQ(server->Requests("/batchScanSS")[0].fields()->Texts(),
              (std::vector<std::string>{"2026", "03", "12", "SC01", "4", "图片数:4", "scan01"}));
    // A successful save releases the room, so the next one has to be chosen afresh.
    EXPECT_EQ(view->ChosenRoom(), 0);
    EXPECT_EQ(view->GetDlgItemText(1049), "0");
}

TEST_F(ScanSSViewTest, ShortRoomIsQuestionedWithItsCounts) {
    CScanSSView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    ChooseRoom12(*view);
    // The 59 files are one short of the 60 expected. Their content is no image, since only their
    // number matters here.
    for (int i = 1; i <= 59; ++i)
        std::ofstream(ScanDir(12) + "/" + std::to_string(1000 + i) + "_" + std::to_string(1000 + i) +
                      "_7.tif")
            << i;
    // The files were written without the view's part, so this press has to come after them and
    // before the save that counts them.
    view->PressButton(1180);
    driver.ExpectMessageBox(ui::IDNO, "本试室的图片数应为60,\n但您扫的图片数为59.\n确实要保存吗?");
    // No makes the save return 0 with nothing sent and the room still chosen, which is why closing
    // the screen then asks again.
    EXPECT_EQ(view->OnSaveRoom(), 0);
    EXPECT_TRUE(server->Requests("/batchScanSS").empty());
    EXPECT_EQ(view->ChosenRoom(), 12);
    // Closing asks about the unsaved room; No keeps the screen.
    driver.ExpectMessageBox(ui::IDNO, "试室数据还未保存,\n确实要退出吗?");
    frame->ScreenFrame(Screen::RoomBatchScan)->SendClose();
    EXPECT_NE(frame->ScreenFrame(Screen::RoomBatchScan), nullptr);
}

TEST_F(ScanSSViewTest, AnUnwritablePageEndsTheRun) {
    CScanSSView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    ChooseRoom12(*view);
    RenderSheets(3);
    ASSERT_EQ(chmod(ScanDir(12).c_str(), 0555), 0);
    // The expected path stops before the run stamp, which the test cannot know.
    driver.ExpectMessageBox(ui::IDOK, "保存图片失败,文件路径:\n" + ScanDir(12) + "/1001_1001_");
    // The run counts the one sheet it took but none stored, and the other two waiting sheets are
    // not taken.
    ExpectRunEnd(1, 0, 12, 1033);
    {
        NoPermissionOverride asUser;
        view->PressButton(1002);
    }
    chmod(ScanDir(12).c_str(), 0755);
    EXPECT_TRUE(Stored(12).empty());
}

// Without a chosen room the first sheet decides it by its examinee number.
TEST_F(ScanSSViewTest, FirstSheetFindsTheRoomByItsExamineeNumber) {
    // The answer puts the examinee in room 12 and has to be registered before the scan sends the
    // query.
    server->AnswerQuery(RoomOfExamineeStatement(), {{"12", "0", "30", "第一中学"}});
    CScanSSView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    RenderExamineePage("20123456");
    ExpectRunEnd(1, 1, 12, 1033);
    view->PressButton(1002);
    EXPECT_EQ(view->ChosenRoom(), 12);
    EXPECT_EQ(view->GetDlgItemText(1049), "12");
    EXPECT_EQ(Stored(12), (std::vector<std::string>{"1001_1001_t.tif"}));
    const auto statements = server->Statements();
    ASSERT_FALSE(statements.empty());
    // The last statement sent must be the room lookup, carrying the number read from the sheet.
    EXPECT_EQ(statements.back().values, (std::vector<std::string>{"2026", "03", "20123456"}));
}

// A subject with barcodes is read by its barcode alone: a sheet without one, even with its
// examinee number marked, cannot tell its room and is not stored.
TEST_F(ScanSSViewTest, BarcodeSubjectSheetWithoutBarcodeStoresNothing) {
    // The flag is set before the screen opens, because the view is constructed from user at that
    // point.
    user.km.barcodeFlag = 1;
    // The lookup would find room 12 if it were asked, so a room of 0 at the end shows that the
    // marked number was not used.
    server->AnswerQuery(RoomOfExamineeStatement(), {{"12", "0", "30", "第一中学"}});
    CScanSSView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    RenderExamineePage("20123456");
    driver.ExpectMessageBox(ui::IDOK, "答题卡确定不了试室号");
    // One sheet was taken, none stored and no room found, hence 1, 0 and 0; the message about the
    // room comes before this dialog.
    ExpectRunEnd(1, 0, 0, 1033);
    view->PressButton(1002);
    EXPECT_EQ(view->ChosenRoom(), 0);
    EXPECT_EQ(FilesUnderPictures(), 0);
}

TEST_F(ScanSSViewTest, SheetWithoutRoomOrExamineeStoresNothing) {
    CScanSSView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    // An empty number leaves the card without any fills, so there is nothing to look a room up by.
    RenderExamineePage("");
    driver.ExpectMessageBox(ui::IDOK, "答题卡确定不了试室号");
    ExpectRunEnd(1, 0, 0, 1033);
    view->PressButton(1002);
    EXPECT_EQ(view->ChosenRoom(), 0);
    // The whole picture root is searched, so a page filed under a wrong room or under room 0 would
    // be noticed too.
    EXPECT_EQ(FilesUnderPictures(), 0);
}

} // namespace
