#include "ScanViewSheetsFixture.h"

#include "tests/app/ReadOnlyFolder.h"

#include <sys/stat.h>

namespace {

// Refusals of sheets against the operator and the loaded room, each with the text the operator
// reads, and the row a normalised seat finds.
TEST_F(ScanViewSheetsTest, SheetsAreRefusedWithTheirTexts) {
    auto examinees = FiveExaminees();
    for (int seat : {6, 7})
        examinees.push_back({seat, fmt::format("2026000{}", seat), fmt::format("90000{}", seat)});
    AnswerRoom12(examinees);
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Refusal(*view, Sheet("", "3")), "学生没有考号信息，确定不了试室");
    EXPECT_EQ(view->GetRoomNoText(), "");
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);

    // Seat "07" finds the row of seat 7 and takes its numbers.
    OMR seven = Sheet("", "07");
    seven.ssh = "012";
    ASSERT_EQ(view->AcceptSheet(seven, 1), 1);
    EXPECT_EQ(view->GetRoomNoText(), "12");
    EXPECT_EQ(seven.zwh, "7");
    EXPECT_EQ(seven.ksh, "20260007");
    EXPECT_EQ(seven.ksh2, "900007");
    EXPECT_EQ(view->ExamineeList().GetItemText(6, CScanView::kColProgress), "10");

    OMR otherSubject = Sheet("20260001", "");
    otherSubject.kmh = "02";
    OMR otherRoom = Sheet("20260001", "");
    otherRoom.ssh = "13";
    const std::pair<OMR, std::string> cases[] = {
        {Sheet("", ""), "座位号和考生号都为空,请检查答题卡!"},
        {Sheet("20260001", "", ""), "无法识别答题卡的页码!"},
        {otherSubject, "科目号与登录操作员负责的科目号不一样,请检查扫描的试卷包是否正确!\n应负责的科目是:"
                       "01\n识别出来的科目号是:02"},
        {otherRoom, "答题卡上的试室号与正在扫的试室号不一致!\n正在扫的试室号是:12\n答题卡上的试室号是:13"},
        {Sheet("", "9"), "座位号不存在,请确认考生座位号填涂是否正确!\n考生的座位号是:9"},
        {Sheet("20260001", "2"),
         "考生号检验失败,请确认考生号是否正确!\n考生号应为:20260002\n识别出来的考生号为: 20260001"},
        {Sheet("20269999", ""), "考生不存在当前试室,请确认考生号填涂是否正确!\n考生号是:20269999"},
        {Sheet("20260001", "", "3"), "页码非法,必须在0到2间"},
        {Sheet("", "7"), "考号 20260007  座位 7  姓名 考生7  页码 1 已扫描"},
        {Sheet("../x", ""), "考生号\"../x\"不能用作文件或文件夹名:含有\".\"或\"..\""},
    };
    for (const auto& [record, text] : cases)
        EXPECT_EQ(Refusal(*view, record), text) << text;
    // Nothing was made outside the picture root, and the rows are as the accepted sheet left them.
    EXPECT_FALSE(fs::exists(home.file("x")));
    EXPECT_FALSE(fs::exists(home.file("pic/2026/x")));
    EXPECT_EQ(view->ExamineeList().GetItemText(0, CScanView::kColProgress), "00");
}

// A room scanned before is loaded by the re-scan kinds only.
TEST_F(ScanViewSheetsTest, RoomScannedBeforeByScanKind) {
    AnswerRoom12(FiveExaminees(), true);
    for (int kind = 1; kind <= 5; ++kind) {
        SCOPED_TRACE(kind);
        user.lb = kind;
        CScanView* view = OpenScreen();
        ASSERT_NE(view, nullptr);
        const bool rescan = kind >= 2 && kind <= 4;
        EXPECT_EQ(Refusal(*view, Sheet("20260001", "")), rescan ? "" : "试室12已扫描，您没有权限重扫");
        EXPECT_EQ(view->GetRoomNoText(), rescan ? "12" : "");
        if (rescan) {
            driver.ExpectMessageBox(ui::IDYES, "考生数据扫描数据还未保存");
            frame->ScreenFrame(Screen::RoomScan)->SendClose();
        } else {
            CloseScreen();
        }
    }
}

// An examinee re-scan reads sheets by seat alone: the fetched examinee is found in the list by
// its shown number, so both pages land in the one row, present.
TEST_F(ScanViewSheetsTest, SeatOnlyRescanPagesShareTheirRow) {
    user.lb = 5;
    AnswerRoom12(FiveExaminees());
    // zwh, ksh, xm, abcard, zkzh, scanflag, qkflag, kganswer, ssh, omrstr
    server->AnswerQuery(peers::known::FindExaminee(true, true, false),
                        {{"3", "900003", "考生3", "A", "20260003", "0", "0", "", "12", ""}});
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    for (const char* page : {"1", "2"}) {
        OMR sheet = Sheet("", "3", page);
        sheet.ssh = "12";
        ASSERT_EQ(view->AcceptSheet(sheet, 1), 1) << page;
        EXPECT_EQ(sheet.ksh2, "900003");
    }
    const CSortListCtrl& list = view->ExamineeList();
    ASSERT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(list.GetItemText(2, CScanView::kColProgress), "11");
    EXPECT_EQ(list.GetItemText(2, CScanView::kColState), "已完成");
    EXPECT_EQ(list.GetItemText(2, CScanView::kColAbsent), "0");
}

// Crop definition files: a good one loads, a damaged line leaves none, a legacy one is read as GB18030.
TEST_F(ScanViewSheetsTest, CropDefinitionFiles) {
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    const struct {
        std::string text;
        std::size_t count;
    } cases[] = {
        {"1 1 1 100 300 500 600 0 jpg 0\r\n2 1 2 10 20 30 40 1 PNG 7\r\n", 2},
        {"1 1 1 100 300 500 600 0 jpg 0\n2 1 2 10 20 30 40 1 png 7\n3 1 2 10 20 30 40 png 7\n", 0},
        {"1 1 1 100 300 500 600 0 jpg 0\n" + std::string(40, 'q') + " 1 2 10 20 30 40 1 png 7\n", 0},
        {"\xCC\xE2"
         "1 1 1 100 300 500 600 0 jpg 0\n",
         1},
    };
    for (const auto& c : cases) {
        WriteCropFile(c.text);
        view->LoadCropDefinition();
        EXPECT_EQ(view->CropDefinitions().size(), c.count) << c.text;
    }
    EXPECT_EQ(view->CropDefinitions()[0].dth, "题1");
    EXPECT_EQ(view->CropDefinitions()[0].testh, 2026);
    WriteCropFile(cases[0].text);
    view->LoadCropDefinition();
    EXPECT_EQ(view->CropDefinitions()[1].fntype, ".png");
    EXPECT_EQ(view->CropDefinitions()[1].spareInt, 7);
}

// ".tif" pages are recognised as their kept TIFF gives them without a file of their own: a
// temporary folder that cannot be written changes nothing. The backup copy and the whole page
// are one and the same file.
TEST_F(ScanViewSheetsTest, TifPagesNeedNoTemporaryFile) {
    AnswerRoom12(FiveExaminees());
    CParam::TYPE = std::string(".tif");
    const std::string locked = home.file("locked");
    fs::create_directories(locked);
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    const char* before = getenv("TMPDIR");
    const std::string saved = before ? before : "";
    setenv("TMPDIR", locked.c_str(), 1);
    const cv::Mat first = Page(0, "20260001");
    Feed({first, Page(0, "20260002")});
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    ExpectRunEnd(1033);
    {
        NoPermissionOverride asUser;
        view->PressButton(1002);
    }
    before ? setenv("TMPDIR", saved.c_str(), 1) : unsetenv("TMPDIR");
    chmod(locked.c_str(), 0755);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(view->ExamineeList().GetItemText(0, CScanView::kColProgress), "10");
    EXPECT_EQ(view->ExamineeList().GetItemText(1, CScanView::kColProgress), "10");
    const auto backups = Names(RoomDir("backup"));
    ASSERT_EQ(backups.size(), 2u);
    EXPECT_TRUE(fs::is_empty(locked));
    const cv::Mat kept = cv::imread(RoomDir("backup") + "/" + backups[0], cv::IMREAD_UNCHANGED);
    EXPECT_EQ(Bytes(CUtils::MakeImagePath(CParam::PICDIR.get(), ".tif", 2026, "01", "900001", "1")),
              Bytes(RoomDir("backup") + "/" + backups[0]));
    EXPECT_EQ(kept.type(), CV_8UC1);
    EXPECT_EQ(kept.size(), first.size());
}

} // namespace

namespace {

// The checks the review dialogs run through the screen before they take typed values.
TEST_F(ScanViewSheetsTest, ChecksOfTypedValues) {
    AnswerRoom12(FiveExaminees());
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->AcceptSheet(*std::make_unique<OMR>(Sheet("20260003", "")), 1), 1);
    const std::tuple<std::string, std::string, std::string> examinees[] = {
        {"", "", "考生号跟座位号必须有一个不为空!"},
        {"20260003", "", ""},
        {"20260003", "03", ""},
        {"20260003", "003", ""},
        {"20260003", "4", "座位号输入错误,该考生的座位号应该是3"},
        {"20269999", "", "考生号不存在!"},
        {"", "05", ""},
        {"", "6", "座位号不存在!"},
    };
    for (const auto& [number, seat, text] : examinees)
        EXPECT_EQ(view->ValidateExaminee(number, seat), text) << number << "/" << seat;
    for (const char* page : {"0", "3", "x"})
        EXPECT_EQ(view->ValidatePageNo(page), "页码非法,必须在0到2间") << page;
    for (const char* page : {"1", "2"})
        EXPECT_EQ(view->ValidatePageNo(page), "") << page;
    EXPECT_EQ(view->ValidateRoomNo(""), "");
    EXPECT_EQ(view->ValidateRoomNo("12"), "");
    EXPECT_EQ(view->ValidateRoomNo("13"), "试室号必须为12");
    EXPECT_EQ(view->BlankPageImagePath(), CParam::GetAppDir() + "/A4_150.jpg");
    CParam::WIDTH = 200.0f;
    EXPECT_EQ(view->BlankPageImagePath(), CParam::GetAppDir() + "/A4_200.jpg");
}

// The answer-key scan takes one page, keeps it as the key image and shows its result.
TEST_F(ScanViewSheetsTest, AnswerKeyScanShowsThePagesResult) {
    Feed({Page(0, "20260001"), Page(1, "20260001")});
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    driver.ExpectDialog(172, [](ui::UiDialog& d) { d.PressButton(ui::IDCANCEL); });
    view->PressButton(1277);
    EXPECT_TRUE(fs::exists(CParam::GetTestDir() + "/kgda.jpg"));
    EXPECT_TRUE(Names(RoomDir("backup", 0)).empty());
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
}

} // namespace
