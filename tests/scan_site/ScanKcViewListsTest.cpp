// The site screen's examinee list commands, listings and downloads, the image lists over the batches
// of the site, and the uploads, exports and extractions, driven against the double and prepared
// batch folders of site 1001.
#include "ScanKcViewFixture.h"

#include "common/CUtils.h"
#include "platform/ui/UiApp.h"
#include "scan_room/COmrProgressDlg.h"
#include "tests/app/ReadOnlyFolder.h"
#include "tests/peers/server/DemoFolder.h"
#include "tests/peers/server/ServletScripts.h"
#include "tests/support/XlrdReadBack.h"

#include <QTest>

#include <fstream>

namespace {

using F = peers::known::ExamineeFilter;

class SiteLists : public ScanKcViewTest {
protected:
    void SetUp() override {
        ScanKcViewTest::SetUp();
        AnswerSites(1);
    }
    // Chooses a batch of the list as the operator does (0: the totals row).
    void ChooseBatch(CScanKcView& view, int batch) {
        const int row = batch > 0 ? view.FindBatchRow(batch) : 0;
        ASSERT_GE(row, 0);
        view.OnBatchListClick(row);
    }
    // One examinee row of the site list: zwh, ksh, xm, abcard, zkzh, scanflag, qkflag, kganswer, ssh.
    void ServeListing(F filter, peers::QueryRows rows) {
        server->AnswerQuery(peers::known::ExamineeList(true, false, filter),
                            [this, rows](const peers::Statement& s) {
                                asked.push_back(s.values);
                                return rows;
                            });
    }
    static std::string PagePath(const std::string& storage, int page) {
        return CUtils::MakeImagePath(CParam::PICDIR.get(), ".jpg", 2026, "01", storage, std::to_string(page));
    }
    // The progress dialog, left with "退出" once its walk has ended.
    void ExpectWalk() {
        driver.ExpectDialog(COmrProgressDlg::IDD, [](ui::UiDialog& d) {
            ASSERT_TRUE(ui::UiApp::PumpUntil([&] { return d.GetDlgItem(ui::IDOK).GetWindowText() == "退出"; },
                                             60000));
            d.PressButton(ui::IDOK);
        });
    }

    std::vector<std::vector<std::string>> asked;
};

// "qk" lists the site's absent examinees whether scanned or not, each with its own room; the
// unscanned listing marks its rows "0" in column 13; deleting the unscanned rows keeps the rows
// with every page; Down on the last row shows the first row's page.
TEST_F(SiteLists, ListingsOverEveryRoomOfTheSite) {
    ServeListing(F::Absent, {{"3", "900003", "考生3", "A", "20260003", "1", "1", "", "1"},
                             {"4", "900004", "考生4", "A", "20260004", "0", "1", "", "2"}});
    ServeListing(F::Unscanned, {{"1", "900001", "考生1", "A", "20260001", "0", "0", "", "1"},
                                {"5", "900005", "考生5", "A", "20260005", "0", "0", "", "2"}});
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    view->SendCommand(32853);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (std::vector<std::string>{"2026", "01", "1001"}));
    CSortListCtrl& list = view->ExamineeList();
    EXPECT_EQ(Column(list, CScanKcView::kColExamineeNo), (std::vector<std::string>{"20260003", "20260004"}));
    EXPECT_EQ(Column(list, CScanKcView::kColRoom), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Column(list, CScanKcView::kColRescan), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(Column(list, CScanKcView::kColState), (std::vector<std::string>{"已完成", "未扫描"}));
    Shoot(*view, "site-scan-188-listing");

    driver.ExpectMessageBox(ui::IDYES, "当前数据还没保存,确实要请掉当前的数据吗？?");
    view->SendCommand(32852);
    EXPECT_EQ(Column(list, CScanKcView::kColRescan), (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(view->RecognitionStrings().count("900005"), 1u);

    list.SetItemText(0, CScanKcView::kColProgress, "11");
    list.SetItemText(1, CScanKcView::kColProgress, "10");
    driver.ExpectMessageBox(ui::IDYES, "确实要删除未扫描的考生吗?");
    view->SendCommand(32878);
    EXPECT_EQ(Column(list, CScanKcView::kColExamineeNo), (std::vector<std::string>{"20260001"}));

    // Down on the last row: the first row's page, no message, the selection kept.
    driver.ExpectMessageBox(ui::IDYES);
    view->SendCommand(32852);
    WriteImage(PagePath("900001", 1), 222);
    Select(list, 1);
    view->OnExamineeListKeyDown(ui::VK_DOWN);
    ASSERT_NE(view->ImageView().GetImage(), nullptr);
    EXPECT_EQ(view->ImageView().GetImage()->getWidth(), 222);
    EXPECT_EQ(list.GetFirstSelectedRow(), 1);

    // Without a site the listing asks for one and leaves the list as it was.
    view->GetDlgItem(1370).SetCurSel(0);
    view->OnSiteChanged();
    driver.ExpectMessageBox(ui::IDOK, "请选择考场");
    view->SendCommand(32853);
    EXPECT_EQ(asked.size(), 3u);
}

// A download of three files writes pages 1 to 3 of the storage number and shows the row's page; a
// page that cannot be written stops the download and keeps the pages before it.
TEST_F(SiteLists, DownloadWritesPagesInOrder) {
    ServeListing(F::Unscanned, {{"1", "900001", "考生1", "A", "20260001", "0", "0", "", "1"},
                                {"2", "../x", "考生2", "A", "20260002", "0", "0", "", "1"}});
    std::vector<HttpBytes> pages;
    for (int width : {101, 102, 103}) {
        std::vector<uchar> jpg;
        cv::imencode(".jpg", cv::Mat(50, width, CV_8UC1, cv::Scalar(255)), jpg);
        pages.emplace_back(jpg.begin(), jpg.end());
    }
    server->Script("/syxxcenter",
                   peers::Reply().Int(1).Text("").Int(3).File(pages[0]).File(pages[1]).File(pages[2]));
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    view->SendCommand(32852);
    driver.ExpectMessageBox(ui::IDOK, "请选择考生!");
    view->SendCommand(32880);

    Select(view->ExamineeList(), 0);
    driver.ExpectMessageBox(ui::IDYES, "确实要从服务器下载考生:20260001的图片到本地吗?");
    driver.ExpectMessageBox(ui::IDOK, "下载成功");
    view->SendCommand(32880);
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(Bytes(PagePath("900001", page)),
                  std::string(pages[page - 1].begin(), pages[page - 1].end()));
    EXPECT_EQ(server->Requests("/syxxcenter").back().fields()->Texts(),
              (std::vector<std::string>{"4", "2026", "01", "900001"}));
    ASSERT_NE(view->ImageView().GetImage(), nullptr);
    EXPECT_EQ(view->ImageView().GetImage()->getWidth(), 101);

    // Page 2's path is a folder: page 1 is written again, page 3 never.
    fs::remove(PagePath("900001", 1));
    fs::remove(PagePath("900001", 3));
    fs::remove(PagePath("900001", 2));
    fs::create_directories(PagePath("900001", 2));
    driver.ExpectMessageBox(ui::IDYES);
    driver.ExpectMessageBox(ui::IDOK, "保存图片失败:");
    view->SendCommand(32880);
    EXPECT_TRUE(fs::exists(PagePath("900001", 1)));
    EXPECT_FALSE(fs::exists(PagePath("900001", 3)));

    // A storage number that cannot name a folder is refused before the server is asked.
    const std::size_t before = server->Requests("/syxxcenter").size();
    Select(view->ExamineeList(), 1);
    driver.ExpectMessageBox(ui::IDYES);
    driver.ExpectMessageBox(ui::IDOK, "考生号不能用作文件名:../x");
    view->SendCommand(32880);
    EXPECT_EQ(server->Requests("/syxxcenter").size(), before);
}

// With no batch chosen the error list shows batch 1's images, then batch 2's, each in path order;
// batch 2 chosen shows its own only. A deleted error image goes from the folder it was listed from
// and every batch row is counted again.
TEST_F(SiteLists, ErrorListOverTheBatches) {
    MakeBatches(2);
    WriteError(2, "1002_102002_5");
    WriteError(2, "1001_102001_5");
    WriteError(1, "1009_101009_5");
    WriteError(1, "1003_101003_5");
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetBatchesToShow(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Column(view->ErrorList(), 2),
              (std::vector<std::string>{"1003_101003_5.jpg", "1009_101009_5.jpg", "1001_102001_5.jpg",
                                        "1002_102002_5.jpg"}));
    Shoot(*view, "site-scan-188-error-list");
    ChooseBatch(*view, 2);
    EXPECT_EQ(Column(view->ErrorList(), 2),
              (std::vector<std::string>{"1001_102001_5.jpg", "1002_102002_5.jpg"}));
    view->BatchList().SelectRow(view->FindBatchRow(2));
    Shoot(*view, "site-scan-188-error-list-batch-2");
    ChooseBatch(*view, 0);
    ASSERT_EQ(view->ErrorList().GetItemCount(), 4);

    Select(view->ErrorList(), 2);
    driver.ExpectMessageBox(ui::IDYES, "确定要删除该图片吗?");
    view->SendCommand(32849);
    EXPECT_EQ(Names(Batch(2, "error")), (std::vector<std::string>{"1002_102002_5.ini", "1002_102002_5.jpg"}));
    EXPECT_EQ(Names(Batch(1, "error")).size(), 4u);
    const int row1 = view->FindBatchRow(1), row2 = view->FindBatchRow(2);
    EXPECT_EQ(view->BatchList().GetItemText(row1, 2), "2");
    EXPECT_EQ(view->BatchList().GetItemText(row2, 2), "1");
    EXPECT_EQ(view->BatchList().GetItemText(0, 2), "3");
    CPc stored;
    stored.Init(2026, "01", 1001, 2);
    ASSERT_EQ(stored.Load(), 1);
    EXPECT_EQ(stored.cws, 1);
    EXPECT_EQ(view->ErrorList().GetItemCount(), 3);
}

// Page 1 of an examinee extracted into batch 3, which counts 40 images, is named 9041_103001_<t>;
// the batch's row is counted again. Without any batch there is no batch to extract into.
TEST_F(SiteLists, ExtractionIntoTheLastBatch) {
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    ServeListing(F::Unscanned, {{"1", "900001", "考生1", "A", "20260001", "0", "0", "", "1"}});
    view->SendCommand(32852);
    Select(view->ExamineeList(), 0);
    driver.ExpectMessageBox(ui::IDYES);
    driver.ExpectMessageBox(ui::IDOK, "没办法确定批次号");
    view->SendCommand(32806);

    MakeBatches(3);
    for (int i = 0; i < 40; ++i)
        WriteImage(Batch(3, "backup") + fmt::format("/{}_1030{:02}_5.jpg", 1000 + i, i));
    WriteImage(PagePath("900001", 1));
    view->ReloadBatches();
    Select(view->ExamineeList(), 0);
    driver.ExpectMessageBox(ui::IDYES, "确实要提取考生:20260001的图片重新识别吗?");
    driver.ExpectMessageBox(ui::IDOK, "提取成功");
    view->SendCommand(32806);
    const std::vector<std::string> scan = Names(Batch(3, "scan"));
    ASSERT_EQ(scan.size(), 1u);
    EXPECT_EQ(scan[0].rfind("9041_103001_", 0), 0u) << scan[0];
    EXPECT_EQ(view->BatchList().GetItemText(view->FindBatchRow(3), 1), "41");
    CSortListCtrl& listed = view->GetUnrecognisedList();
    ASSERT_GE(listed.GetFirstSelectedRow(), 0);
    EXPECT_EQ(listed.GetItemText(listed.GetFirstSelectedRow(), 0), scan[0]);
}

// An "over" copy extracted into batch 2 carries no batch in its name: it is listed, recognised
// through the progress dialog and moved into batch 2's "backup", and deleted from batch 2's "scan".
// The extraction with no batch chosen copies each batch's own copies and reports one total.
TEST_F(SiteLists, OverCopiesBelongToTheBatchTheyWereListedFrom) {
    MakeBatches(2);
    cv::Mat page = Page(0, examinees[0].shown);
    fs::create_directories(Batch(2, "over/900001"));
    fs::create_directories(Batch(1, "over/900002"));
    const std::string a = "over-1001-2026-01-900001-1-new-5.jpg";
    const std::string b = "over-1001-2026-01-900001-1-old-6.jpg";
    const std::string c = "over-1001-2026-01-900002-1-new-7.jpg";
    ASSERT_TRUE(cv::imwrite(Batch(2, "over/900001/") + a, page));
    ASSERT_TRUE(cv::imwrite(Batch(2, "over/900001/") + b, page));
    ASSERT_TRUE(cv::imwrite(Batch(1, "over/900002/") + c, Page(0, examinees[1].shown)));
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    driver.ExpectMessageBox(ui::IDOK, "从覆盖日志提取图片成功!\n复制图片数:3");
    view->SendCommand(32813);
    EXPECT_EQ(Names(Batch(2, "scan")), (std::vector<std::string>{a, b}));
    EXPECT_EQ(Names(Batch(1, "scan")), (std::vector<std::string>{c}));
    ASSERT_EQ(Column(view->GetUnrecognisedList(), 0), (std::vector<std::string>{c, a, b}));

    // Shown on a double click, recognised by "识别选定" from batch 2's folders.
    Select(view->GetUnrecognisedList(), 1);
    view->ImageView().ReleaseImage();
    view->OnUnrecognisedListDblClk();
    EXPECT_NE(view->ImageView().GetImage(), nullptr);
    ExpectWalk();
    view->PressButton(1230);
    EXPECT_EQ(Names(Batch(2, "backup")), (std::vector<std::string>{a}));
    EXPECT_EQ(Names(Batch(2, "scan")), (std::vector<std::string>{b}));
    EXPECT_FALSE(fs::exists(SiteDir("pc_-1")));
    EXPECT_EQ(view->BatchList().GetItemText(view->FindBatchRow(2), 1), "2");

    // Deleted from batch 2's "scan" like any image of the batch.
    const int row = view->GetUnrecognisedList().GetItemText(0, 0) == b ? 0 : 1;
    Select(view->GetUnrecognisedList(), row);
    driver.ExpectMessageBox(ui::IDYES, "确实要删除所选图片吗?");
    driver.ExpectMessageBox(ui::IDOK, "删除成功");
    view->SendCommand(32807);
    EXPECT_TRUE(Names(Batch(2, "scan")).empty());
    EXPECT_EQ(Column(view->GetUnrecognisedList(), 0), (std::vector<std::string>{c}));

    // "识别全部-F8" with batch 1 chosen walks batch 1's images only.
    ASSERT_TRUE(cv::imwrite(Batch(2, "scan/") + b, page));
    ChooseBatch(*view, 1);
    ASSERT_EQ(Column(view->GetUnrecognisedList(), 0), (std::vector<std::string>{c}));
    driver.ExpectMessageBox(ui::IDYES, "确定要处理所有图片吗?");
    ExpectWalk();
    QTest::keyClick(view->Widget(), Qt::Key_F8);
    EXPECT_TRUE(Names(Batch(1, "scan")).empty());
    EXPECT_EQ(Names(Batch(1, "backup")), (std::vector<std::string>{c}));
    EXPECT_EQ(Names(Batch(2, "scan")), (std::vector<std::string>{b}));
}

// Backup, clear and restore work on every batch of the set; without a site they ask for one.
TEST_F(SiteLists, BackupAndRestorePerBatch) {
    MakeBatches(2);
    WriteImage(Batch(1, "scan") + "/1001_101001_5.jpg");
    WriteImage(Batch(2, "scan") + "/1001_102001_5.jpg");
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    driver.ExpectMessageBox(ui::IDYES, "确实要将备份当前考场图片吗?");
    driver.ExpectMessageBox(ui::IDOK, "备份图片成功");
    view->SendCommand(32804);
    EXPECT_EQ(Names(Batch(1, "backup")), (std::vector<std::string>{"1001_101001_5.jpg"}));
    EXPECT_EQ(Names(Batch(2, "backup")), (std::vector<std::string>{"1001_102001_5.jpg"}));
    EXPECT_EQ(view->GetUnrecognisedList().GetItemCount(), 0);

    ChooseBatch(*view, 2);
    driver.ExpectMessageBox(ui::IDYES, "确实要从考场备份恢复图片吗?");
    driver.ExpectMessageBox(ui::IDOK, "恢复成功!");
    view->SendCommand(32802);
    EXPECT_EQ(Names(Batch(2, "scan")), (std::vector<std::string>{"1001_102001_5.jpg"}));
    EXPECT_TRUE(Names(Batch(1, "scan")).empty());
    driver.ExpectMessageBox(ui::IDYES, "确实要清除考场备份图片吗?");
    driver.ExpectMessageBox(ui::IDOK, "清除备份图片成功!");
    view->SendCommand(32803);
    EXPECT_EQ(Names(Batch(1, "backup")).size(), 1u);

    view->GetDlgItem(1370).SetCurSel(0);
    view->OnSiteChanged();
    EXPECT_EQ(view->GetUnrecognisedList().GetItemCount(), 0);
    for (int command : {32804, 32803, 32802, 32807, 32810, 32812}) {
        driver.ExpectMessageBox(ui::IDOK, "考场不存在,请先选择考场");
        view->SendCommand(command);
    }
}

// F6 sends the selected examinee's pages, then the blocks, as the room screen does; the exports
// write what xlrd reads back and show the export's own failure; F11 and F12 without the check
// right give their texts.
TEST_F(SiteLists, UploadExportsAndChecks) {
    WriteCropFile("1 1 1 100 300 500 600 0 jpg 0\n");
    ServeListing(F::Scanned, {{"1", "900001", "考生1", "A", "20260001", "1", "0", "A,B", "1"}});
    server->Script("/suploadksdtk", peers::Reply().Int(1).Text(""));
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    view->SendCommand(32854);
    WriteImage(PagePath("900001", 1));
    WriteImage(PagePath("900001", 2));
    const std::string block =
        CUtils::MakeCardImageFilePath(CParam::PICDIR.get(), ".jpg", 2026, "01", "900001", "1", 1);
    WriteImage(block);
    Select(view->ExamineeList(), 0);
    driver.ExpectMessageBox(ui::IDYES, "确实要保存直接上传所选考生:20260001的答题卡吗?");
    driver.ExpectMessageBox(ui::IDOK, "直接上传考生图片成功,上传的考生图片数:3");
    QTest::keyClick(view->ExamineeList().Widget(), Qt::Key_F6);
    const auto sent = server->Requests("/suploadksdtk");
    ASSERT_EQ(sent.size(), 1u);
    auto in = sent[0].fields();
    EXPECT_EQ(in->Int(), 2026);
    EXPECT_EQ(in->Text(), "01");
    EXPECT_EQ(in->Text(), "900001");
    std::vector<std::size_t> sizes;
    for (const auto& [name, bytes] : peers::ReadNamedFiles(*in))
        sizes.push_back(bytes.size());
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[0], fs::file_size(PagePath("900001", 1)));
    EXPECT_EQ(sizes[2], fs::file_size(block));

    view->ExamineeList().SetItemText(0, CScanKcView::kColAnswers, "{1}S#1-2:A,B{1}");
    view->ExamineeList().SetItemText(0, CScanKcView::kColAnswerCodes, "A,B");
    driver.ExpectSaveFile(home.file("all.xls"));
    driver.ExpectMessageBox(ui::IDOK, "导出成功");
    view->SendCommand(32815);
    EXPECT_EQ(xlrdcheck::Dump(home.file("all.xls")),
              xlrdcheck::Expected({{"扫描结果", {{"考生号", "选择1", "选择2"}, {"20260001", "A", "B"}}}}));
    fs::create_directories(home.file("ro"));
    fs::permissions(home.file("ro"), fs::perms(0555));
    {
        NoPermissionOverride asUser;
        driver.ExpectSaveFile(home.file("ro/all.xls"));
        driver.ExpectMessageBox(ui::IDOK);
        view->SendCommand(32815);
    }
    fs::permissions(home.file("ro"), fs::perms::owner_all);
    const auto shown = driver.TakeShownTexts();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back(), "导出成功");
}

TEST_F(SiteLists, CheckingNeedsTheCheckRight) {
    user.rights = "1111111110";
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    driver.ExpectMessageBox(ui::IDOK, "您没有权限执行本功能");
    QTest::keyClick(view->ExamineeList().Widget(), Qt::Key_F11);
    driver.ExpectMessageBox(ui::IDOK, "您好没有权限执行本功能");
    QTest::keyClick(view->ExamineeList().Widget(), Qt::Key_F12);
    EXPECT_TRUE(server->Requests("/sgetcheckss").empty());
}

// F9 asks for a stashed room of the subject key before the "." of the site text; each stashed
// record gives a row with its own room in column 10 and "0" in column 13.
TEST_F(SiteLists, F9TakesAStashedRoomWithItsOwnRooms) {
    const auto statement = [](const std::string& part) {
        const auto& all = peers::FixedStatements();
        return *std::find_if(all.begin(), all.end(),
                             [&](const std::string& s) { return s.find(part) != s.npos; });
    };
    // zwh, ksh, xm, ab, kgstr, qkflag, scanstatus, scanschedule, kgstr1248, msg, bh, ksh2
    server->AnswerQuery(
        statement("from TTmpScanData t, tkscj j"),
        {{"1", "20260001", "考生1", "A", "{1}A{1}", "0", "已完成", "11", "A", "", "3", "900001"},
         {"2", "20260002", "考生2", "A", "", "0", "正在扫描", "10", "", "", "5", "900002"}});
    server->AnswerQuery(statement("from TTMPSCANABNORMITYLOG"), peers::QueryRows{});
    server->AnswerQuery(statement("from TTmpScanOmrData"), peers::QueryRows{});
    server->Script("/sgettmpscanss", peers::MakeRoomReply(3));
    MakeBatches(1);
    WriteImage(Batch(1, "scan") + "/1001_101001_5.jpg");
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    view->GetUnrecognisedList().DeleteAllItems();
    QTest::keyClick(view->ExamineeList().Widget(), Qt::Key_F9);
    EXPECT_EQ(server->Requests("/sgettmpscanss").at(0).fields()->Texts(),
              (std::vector<std::string>{user.userid, "2026", "01"}));
    CSortListCtrl& list = view->ExamineeList();
    EXPECT_EQ(Column(list, CScanKcView::kColRoom), (std::vector<std::string>{"3", "5"}));
    EXPECT_EQ(Column(list, CScanKcView::kColRescan), (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(Column(list, CScanKcView::kColStorageNo), (std::vector<std::string>{"900001", "900002"}));
    // The site's lists are shown again.
    EXPECT_EQ(view->GetUnrecognisedList().GetItemCount(), 1);
}

// The site demo's data: the listings of site 1001 over its two rooms, the download of a stored
// examinee's pages, F6 on the downloaded pages and F11 on the demo's check room.
TEST_F(ScanViewSheetsTest, SiteListsAgainstTheDemoServersData) {
    TempDir data;
    std::string error;
    ASSERT_TRUE(
        peers::DemoFolder::InstallCopy(fs::path(TESSAL_DEMO_DIR) / "server", data.str(), *server, error))
        << error;
    // The double reads the stored files at each request.
    const fs::path stored = fs::path(data.str()) / "files" / "pictures" / "2026_01_26010202";
    fs::create_directories(stored);
    for (int page : {1, 2})
        ASSERT_TRUE(cv::imwrite((stored / fmt::format("26010202_{}.png", page)).string(),
                                cv::Mat(60, 130 + page, CV_8UC1, cv::Scalar(255))));
    user.mbname = "S01";
    CScanKcView* view = Open<CScanKcView>(Screen::SiteScan, kCmdSiteScan);
    ASSERT_NE(view, nullptr);
    CSortListCtrl& list = view->ExamineeList();
    const auto column = [&](int c) { return Column(list, c); };
    view->SendCommand(32853);
    EXPECT_EQ(column(CScanKcView::kColExamineeNo), (std::vector<std::string>{"26010103", "26010203"}));
    EXPECT_EQ(column(CScanKcView::kColRoom), (std::vector<std::string>{"1", "2"}));
    driver.ExpectMessageBox(ui::IDYES);
    view->SendCommand(32852);
    EXPECT_EQ(column(CScanKcView::kColRescan), (std::vector<std::string>(4, "0")));
    driver.ExpectMessageBox(ui::IDYES);
    view->SendCommand(32854);
    ASSERT_EQ(column(CScanKcView::kColExamineeNo), (std::vector<std::string>{"26010202", "26010103"}));

    list.SelectRow(0);
    driver.ExpectMessageBox(ui::IDYES);
    driver.ExpectMessageBox(ui::IDOK, "下载成功");
    view->SendCommand(32880);
    ASSERT_NE(view->ImageView().GetImage(), nullptr);
    EXPECT_EQ(view->ImageView().GetImage()->getWidth(), 131);
    Shoot(*view, "site-scan-188-demo-download");
    driver.ExpectMessageBox(ui::IDYES);
    driver.ExpectMessageBox(ui::IDOK, "直接上传考生图片成功,上传的考生图片数:2");
    view->SendCommand(32818);
    EXPECT_EQ(server->Requests("/suploadksdtk").size(), 1u);

    driver.ExpectMessageBox(ui::IDYES, "当前还有考生在检查");
    QTest::keyClick(list.Widget(), Qt::Key_F11);
    EXPECT_EQ(column(CScanKcView::kColRoom), (std::vector<std::string>(3, "9")));
    EXPECT_EQ(column(CScanKcView::kColRescan), (std::vector<std::string>(3, "1")));
}

} // namespace
