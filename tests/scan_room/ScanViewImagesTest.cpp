#include "ScanViewRoomFixture.h"

#include "platform/ui/UiIds.h"
#include "platform/ui/UiTestDriver.h"
#include "tests/app/ReadOnlyFolder.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMainWindow>
#include <QTreeWidget>

#include <regex>

namespace {

class ScanViewImages : public ScanViewRoomTest {};

// The error list as a table: number and message from each image's side file, the error colours
// for an odd room page number or a missing side file, only images of TYPE, in path order.
TEST_F(ScanViewImages, ErrorRowsComeFromTheSideFiles) {
    fs::create_directories(Error());
    WriteImage(Error() + "/1005_1003_36000000.jpg");
    WriteSideFile(Error(), "1005_1003_36000000", 1005, 1003, "背面识别出错!");
    WriteImage(Error() + "/1004_1002_36000000.jpg");
    WriteSideFile(Error(), "1004_1002_36000000", 1004, 1002, "无法识别答题卡的页码!");
    WriteImage(Error() + "/1001_1001_36000000.jpg");
    WriteImage(Error() + "/1007_1007_36000000.bmp");
    WriteSideFile(Error(), "1007_1007_36000000", 1007, 1007, "not an image of the type");
    ASSERT_NE(OpenRoom(), nullptr);
    CSortListCtrl& list = view->ErrorList();

    struct Row {
        std::string number, message, name;
        bool alarm;
    };
    const std::vector<Row> expected = {
        {"", "", "1001_1001_36000000.jpg", true},
        {"1004:1002", "无法识别答题卡的页码!", "1004_1002_36000000.jpg", false},
        {"1005:1003", "背面识别出错!", "1005_1003_36000000.jpg", true},
    };
    ASSERT_EQ(list.GetItemCount(), static_cast<int>(expected.size()));
    for (int r = 0; r < list.GetItemCount(); ++r) {
        SCOPED_TRACE(expected[r].name);
        EXPECT_EQ(list.GetItemText(r, 0), expected[r].number);
        EXPECT_EQ(list.GetItemText(r, 1), expected[r].message);
        EXPECT_EQ(list.GetItemText(r, 2), expected[r].name);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(list.CellTextColor(r, c), expected[r].alarm ? ui::UiRgb(37, 40, 23) : list.m_textColor);
            EXPECT_EQ(list.CellBackColor(r, c), expected[r].alarm ? ui::UiRgb(255, 0, 0) : list.m_backColor);
        }
    }
    ui::UiScreenshot::Save(view->Widget(), "scan_view_error_list");

    // In a window 1280 pixels wide the list is wide enough to read a message beside its number.
    frame->Widget()->showNormal();
    frame->Widget()->resize(1280, 800);
    ui::UiApp::PumpMessages();
    const int shown = list.Widget()->viewport()->width() - list.Widget()->header()->sectionSize(0);
    EXPECT_GE(shown, QFontMetrics(list.Widget()->font()).horizontalAdvance("无法识别答题卡的页码!"));
    ui::UiScreenshot::Save(frame->Widget(), "scan_view_error_list_1280");
}

// Name order and numeric order differ for 999 and 1000: the shared-folder setting sorts both lists
// on their first column by its numbered parts, otherwise they keep the folder's name order.
TEST_F(ScanViewImages, SharedFolderSettingSortsBothListsOnTheirFirstColumn) {
    fs::create_directories(Error());
    fs::create_directories(Scan());
    for (const char* base : {"1000_1000_5", "999_999_5"}) {
        WriteImage(Error() + "/" + base + ".jpg");
        const int n = std::atoi(base);
        WriteSideFile(Error(), base, n, n, "x");
        WriteImage(Scan() + "/" + base + ".jpg");
    }
    WriteImage(Scan() + "/999_999_5.png");
    std::ofstream(Scan() + "/1000_1000_5.ini") << "[MSG]\n";
    for (int share : {0, 1}) {
        SCOPED_TRACE(share);
        CParam::IMAGE_SHARE = share;
        if (view == nullptr)
            ASSERT_NE(OpenRoom(), nullptr);
        view->PressButton(1180);
        view->PressButton(1232);
        const std::vector<std::string> byName = {"1000_1000_5.jpg", "999_999_5.jpg"};
        const std::vector<std::string> byNumber = {"999_999_5.jpg", "1000_1000_5.jpg"};
        EXPECT_EQ(Column(view->ErrorList(), 2), share ? byNumber : byName);
        EXPECT_EQ(Column(view->GetUnrecognisedList(), 0), share ? byNumber : byName);
    }
}

// "移到备份" and "从备份恢复" give back the same images, replacing a backup image of the same name
// and leaving what is not an image of TYPE; both report success also for an empty folder.
TEST_F(ScanViewImages, BackupAndRestoreKeepTheSameSetOfImages) {
    ASSERT_NE(OpenRoom(), nullptr);
    const Names images = {"1001_1001_7.jpg", "1002_1002_7.jpg"};
    for (const std::string& name : images)
        WriteImage(Scan() + "/" + name, 90);
    std::ofstream(Scan() + "/notes.ini") << "x";
    WriteImage(Backup() + "/1001_1001_7.jpg", 250);
    view->PressButton(1232);
    ASSERT_EQ(view->GetUnrecognisedList().GetItemCount(), 2);

    driver.ExpectMessageBox(ui::IDYES, "确实要将备份当前试室图片吗?");
    driver.ExpectMessageBox(ui::IDOK, "备份图片成功");
    view->SendCommand(32804);
    EXPECT_EQ(NamesIn(Backup()), images);
    EXPECT_EQ(GreyOf(Backup() + "/1001_1001_7.jpg"), 90) << "the older backup image was replaced";
    EXPECT_EQ(NamesIn(Scan()), Names{"notes.ini"});
    EXPECT_EQ(view->GetUnrecognisedList().GetItemCount(), 0);

    driver.ExpectMessageBox(ui::IDYES, "确实要从试室备份恢复图片吗?");
    driver.ExpectMessageBox(ui::IDOK, "恢复成功!");
    view->SendCommand(32802);
    EXPECT_EQ(NamesIn(Scan()), (Names{"1001_1001_7.jpg", "1002_1002_7.jpg", "notes.ini"}));
    EXPECT_TRUE(NamesIn(Backup()).empty());
    EXPECT_EQ(Column(view->GetUnrecognisedList(), 0),
              (std::vector<std::string>{"1001_1001_7.jpg", "1002_1002_7.jpg"}));

    // The batch walk's restore neither asks nor tells.
    fs::rename(Scan() + "/1002_1002_7.jpg", Backup() + "/1002_1002_7.jpg");
    view->RestoreFromBackup(0);
    EXPECT_EQ(NamesIn(Scan()).count("1002_1002_7.jpg"), 1u);

    driver.ExpectMessageBox(ui::IDYES, "确实要清除试室备份图片吗?");
    driver.ExpectMessageBox(ui::IDOK, "清除备份图片成功!");
    view->SendCommand(32803);
    driver.ExpectMessageBox(ui::IDYES);
    driver.ExpectMessageBox(ui::IDOK, "恢复成功!");
    view->SendCommand(32802);
}

// A move that fails is named to the operator, in the ask and the walk forms alike, and the image
// stays where it was.
TEST_F(ScanViewImages, ImagesThatCannotMoveAreReportedAndStay) {
    ASSERT_NE(OpenRoom(), nullptr);
    WriteImage(Scan() + "/1001_1001_7.jpg");
    NoPermissionOverride asUser;
    fs::permissions(Backup(), fs::perms::owner_read | fs::perms::owner_exec);
    ASSERT_FALSE(Writable(Backup()));
    driver.ExpectMessageBox(ui::IDYES);
    driver.ExpectMessageBox(ui::IDOK, "以下图片未能移到备份:\n1001_1001_7.jpg");
    view->SendCommand(32804);
    EXPECT_EQ(NamesIn(Scan()), Names{"1001_1001_7.jpg"});
    EXPECT_EQ(view->GetUnrecognisedList().GetItemCount(), 1);
    fs::permissions(Backup(), fs::perms::owner_all);

    fs::rename(Scan() + "/1001_1001_7.jpg", Backup() + "/1001_1001_7.jpg");
    fs::permissions(Scan(), fs::perms::owner_read | fs::perms::owner_exec);
    driver.ExpectMessageBox(ui::IDOK, "以下图片未能从备份恢复:\n1001_1001_7.jpg");
    view->RestoreFromBackup(0);
    fs::permissions(Scan(), fs::perms::owner_all);
    EXPECT_EQ(NamesIn(Backup()), Names{"1001_1001_7.jpg"});
}

// A handled error image goes to "backup" and takes exactly its side file with it, also under a
// picture root whose path holds a "."; an image that cannot move keeps its side file.
TEST_F(ScanViewImages, MoveToBackupRemovesExactlyTheSideFile) {
    fs::create_directories(home.file("pics.v2"));
    CParam::PICDIR = home.file("pics.v2");
    ASSERT_NE(OpenRoom(), nullptr);
    const std::string image = Error() + "/1005_1003_36000000.jpg";
    WriteImage(image);
    WriteSideFile(Error(), "1005_1003_36000000", 1005, 1003, "x");
    // What the old cut at the first "." of the whole path would have named.
    std::ofstream(home.file("pics.ini")) << "keep";
    WriteImage(Error() + "/1006_1004_36000000.jpg");
    WriteSideFile(Error(), "1006_1004_36000000", 1006, 1004, "y");

    EXPECT_TRUE(view->MoveToBackup(image));
    EXPECT_EQ(NamesIn(Backup()), Names{"1005_1003_36000000.jpg"});
    EXPECT_EQ(NamesIn(Error()), (Names{"1006_1004_36000000.jpg", "1006_1004_36000000.ini"}));
    EXPECT_TRUE(fs::exists(home.file("pics.ini")));

    NoPermissionOverride asUser;
    fs::permissions(Backup(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(view->MoveToBackup(Error() + "/1006_1004_36000000.jpg"));
    fs::permissions(Backup(), fs::perms::owner_all);
    EXPECT_EQ(NamesIn(Error()), (Names{"1006_1004_36000000.jpg", "1006_1004_36000000.ini"}));
}

// Deleting error images takes each image and its side file; an image without a side file stops
// the command at the side file with the file error, and the list is left as it was.
TEST_F(ScanViewImages, DeletingErrorImagesTakesTheirSideFiles) {
    fs::create_directories(Error());
    for (const char* base : {"1001_1001_5", "1003_1003_5", "1005_1005_5"}) {
        WriteImage(Error() + "/" + base + ".jpg");
        WriteSideFile(Error(), base, std::atoi(base), std::atoi(base), "m");
    }
    WriteImage(Error() + "/1007_1007_5.jpg");
    ASSERT_NE(OpenRoom(), nullptr);
    CSortListCtrl& list = view->ErrorList();
    ASSERT_EQ(list.GetItemCount(), 4);

    driver.ExpectMessageBox(ui::IDOK, "请选择要删除的图片!");
    view->PressButton(1182);
    Select(list, 0);
    list.SelectRow(2);
    driver.ExpectMessageBox(ui::IDNO, "确定要删除该图片吗?");
    view->PressButton(1182);
    EXPECT_EQ(list.GetItemCount(), 4);
    driver.ExpectMessageBox(ui::IDYES, "确定要删除该图片吗?");
    view->PressButton(1182);
    EXPECT_EQ(NamesIn(Error()), (Names{"1003_1003_5.jpg", "1003_1003_5.ini", "1007_1007_5.jpg"}));
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"1003_1003_5.jpg", "1007_1007_5.jpg"}));

    driver.ExpectMessageBox(ui::IDYES, "确定要删除所有图片吗?");
    driver.ExpectMessageBox(ui::IDOK, "删除文件失败:\n" + Error() + "/1007_1007_5.ini");
    view->PressButton(1209);
    EXPECT_TRUE(NamesIn(Error()).empty());
    EXPECT_EQ(list.GetItemCount(), 2) << "not refreshed after the failure";
    view->PressButton(1180);
    driver.ExpectMessageBox(ui::IDOK, "没有图片需要删除!");
    view->PressButton(1209);
}

TEST_F(ScanViewImages, DeletingUnrecognisedImages) {
    ASSERT_NE(OpenRoom(), nullptr);
    for (const char* name : {"1001_1001_5.jpg", "1002_1002_5.jpg", "1003_1003_5.jpg"})
        WriteImage(Scan() + "/" + name);
    view->PressButton(1232);
    CSortListCtrl& list = view->GetUnrecognisedList();
    driver.ExpectMessageBox(ui::IDOK, "请选择要删除的图片!");
    view->SendCommand(32807);
    Select(list, 1);
    driver.ExpectMessageBox(ui::IDYES, "确实要删除所选图片吗?");
    driver.ExpectMessageBox(ui::IDOK, "删除成功");
    view->SendCommand(32807);
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"1001_1001_5.jpg", "1003_1003_5.jpg"}));
    driver.ExpectMessageBox(ui::IDYES, "确实要删除所有图片吗?");
    driver.ExpectMessageBox(ui::IDOK, "删除成功");
    view->SendCommand(32810);
    EXPECT_TRUE(NamesIn(Scan()).empty());
    EXPECT_EQ(list.GetItemCount(), 0);
    driver.ExpectMessageBox(ui::IDOK, "没有图片需要删除!");
    view->SendCommand(32810);
}

// Without a room the lists stay empty and the unrecognised list's commands ask for a room.
TEST_F(ScanViewImages, WithoutARoomListsStayEmptyAndCommandsAskForOne) {
    view = OpenScreen();
    ASSERT_NE(view, nullptr);
    view->PressButton(1180);
    view->PressButton(1232);
    EXPECT_EQ(view->ErrorList().GetItemCount(), 0);
    EXPECT_EQ(view->GetUnrecognisedList().GetItemCount(), 0);
    for (int command : {32804, 32803, 32802, 32807, 32810}) {
        driver.ExpectMessageBox(ui::IDOK, "试室不存在,请先选择试室");
        view->SendCommand(command);
    }
    EXPECT_FALSE(fs::exists(CParam::GetRoomDir(2026, "01", 0) + "/scan"));
}

// The stored pages of an examinee are copied into "scan" under 9000 + page; a missing page is
// skipped, and the copy is selected as the last row.
TEST_F(ScanViewImages, ExtractionCopiesTheStoredPagesIntoScan) {
    ASSERT_NE(OpenRoom(), nullptr);
    WriteImage(Scan() + "/1001_1001_5.jpg");
    AddRow(1, "20260001", "张三", "已完成", "11");
    WriteImage(StoredPage("20260001", 1), 60);

    driver.ExpectMessageBox(ui::IDOK, "请选择考生!");
    view->SendCommand(32806);
    Select(view->ExamineeList(), 0);
    driver.ExpectMessageBox(ui::IDNO, "确实要提取考生:20260001的图片重新识别吗?");
    view->SendCommand(32806);
    EXPECT_EQ(NamesIn(Scan()).size(), 1u);

    driver.ExpectMessageBox(ui::IDYES);
    driver.ExpectMessageBox(ui::IDOK, "提取成功,图片文件名为:\n9001_1_");
    view->SendCommand(32806);
    const std::vector<std::string> texts = driver.TakeShownTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_TRUE(std::regex_match(texts.back(), std::regex("提取成功,图片文件名为:\n9001_1_[0-9]+\\.jpg\n"
                                                          "请在未识别试卷选择这些文件重新识别!")))
        << texts.back();
    CSortListCtrl& list = view->GetUnrecognisedList();
    ASSERT_EQ(list.GetItemCount(), 2);
    const std::string copy = list.GetItemText(1, 0);
    EXPECT_EQ(copy.rfind("9001_1_", 0), 0u);
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{1});
    EXPECT_EQ(GreyOf(Scan() + "/" + copy), 60);
    EXPECT_TRUE(fs::exists(StoredPage("20260001", 1))) << "the stored page stays";

    // Nothing stored: nothing extracted.
    AddRow(2, "20260002", "李四", "未扫描", "00");
    Select(view->ExamineeList(), 1);
    driver.ExpectMessageBox(ui::IDYES);
    driver.ExpectMessageBox(ui::IDOK, "没有图片被提取!");
    view->SendCommand(32806);
}

// A copy that fails is reported with the stored page's path and not listed as extracted.
TEST_F(ScanViewImages, ExtractionReportsACopyThatFailed) {
    ASSERT_NE(OpenRoom(), nullptr);
    AddRow(1, "20260001", "张三", "已完成", "11");
    WriteImage(StoredPage("20260001", 2));
    Select(view->ExamineeList(), 0);
    NoPermissionOverride asUser;
    fs::permissions(Scan(), fs::perms::owner_read | fs::perms::owner_exec);
    driver.ExpectMessageBox(ui::IDYES);
    driver.ExpectMessageBox(ui::IDOK,
                            "没有图片被提取!\n以下图片未能复制到未识别试卷:\n" + StoredPage("20260001", 2));
    view->SendCommand(32806);
    fs::permissions(Scan(), fs::perms::owner_all);
    EXPECT_TRUE(NamesIn(Scan()).empty());
    EXPECT_EQ(view->GetUnrecognisedList().GetItemCount(), 0);
}

// Clearing the scan data empties the examinee list and the status line; the demonstration room
// stays loaded, and an empty list asks nothing.
TEST_F(ScanViewImages, ClearingScanData) {
    ASSERT_NE(OpenRoom(), nullptr);
    view->SetStatusText("正在处理图片");
    view->SendCommand(1004);
    EXPECT_EQ(view->GetDlgItemText(1092), "");
    AddRow(1, "20260001", "张三", "未扫描", "00");
    driver.ExpectMessageBox(ui::IDNO, "确实要清空扫描数据吗?");
    view->SendCommand(32787);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 1);
    driver.ExpectMessageBox(ui::IDYES, "确实要清空扫描数据吗?");
    view->SendCommand(32787);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
    EXPECT_EQ(view->GetRoomNoText(), "9999");
}

} // namespace
