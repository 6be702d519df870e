/*
 * Drives the site scanning screen from outside, by button presses, list clicks and fed sheet
 * images, and checks the result on three sides: the lists on screen, the batch folders and files
 * on disk, and the statements the test server received. A test sets up the server's answers and
 * the sheets before it opens the view, and queues the dialogs it expects before the call that
 * raises them. Images carry a counter in their names that ties them to a batch, so many checks
 * read the batch back from a file name. The totals row stands at index 0 of the batch list, so a
 * batch's row starts at 1.
 */
#include "ScanKcViewFixture.h"

#include "review/COverConfirmDLG.h"
#include "scan_site/SiteBatchRules.h"
#include "tests/app/ReadOnlyFolder.h"
#include "tests/peers/server/DemoFolder.h"
#include "tests/support/DeclaredSizeJpeg.h"

#include <QComboBox>

#include <sys/stat.h>

namespace {

// A batch file of site 1001 with its image and error counts.
void MakeBatch(int images, int errors) {
    std::string error;
    std::optional<CPc> batch = CPc::NewBatch(2026, "01", 1001, error);
    // A fatal assertion returns from this helper only. The calling test goes on, so a batch that
    // could not be created also shows up there as wrong row counts.
    ASSERT_TRUE(batch) << error;
    batch->tps = images;
    batch->cws = errors;
    ASSERT_EQ(batch->Save(1), 1);
}

} // namespace

TEST_F(ScanKcViewTest, TheOnlySiteOpensWithItsBatchesAndStatistics) {
    MakeBatch(5, 1);
    MakeBatch(7, 0);
    AnswerSites(1);
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    // The combo box has a prompt at index 0, so the only site sits at index 1 and is selected
    // without any action by the operator.
    EXPECT_EQ(ComboTexts(view->GetDlgItem(1370).Widget()),
              (std::vector<std::string>{"请选择考场", "1001.第一考场"}));
    EXPECT_EQ(view->GetDlgItem(1370).GetCurSel(), 1);
    EXPECT_EQ(view->GetSelectedSiteNo(), 1001);
    // The figures agree with the statistics rows below: 4 + 2 examinees make 6, and 2 + 0 scanned
    // make 2. 2 of 6 is 33.3%, shown as 33%.
    EXPECT_EQ(view->GetDlgItemText(1372), "考场号: 1001, 考生数: 6, 已扫描数: 2, 进度: 33%");
    CSortListCtrl& stats = view->StatisticsList();
    ASSERT_EQ(stats.GetItemCount(), 2);
    EXPECT_EQ(Row(stats, 0), (std::vector<std::string>{"1", "4", "2", "0", "0", "50%"}));
    EXPECT_EQ(Row(stats, 1), (std::vector<std::string>{"2", "2", "0", "0", "0", "0%"}));
    CSortListCtrl& batches = view->BatchList();
    // Two batches and the totals row. The totals are sums over the batches: 5 + 7 = 12 images and
    // 1 + 0 = 1 error.
    ASSERT_EQ(batches.GetItemCount(), 3);
    EXPECT_EQ(Row(batches, 0)[0], "合计");
    EXPECT_EQ(Row(batches, 1)[0], "1");
    EXPECT_EQ(Row(batches, 2)[0], "2");
    EXPECT_EQ(batches.GetItemText(0, 1), "12");
    EXPECT_EQ(batches.GetItemText(0, 2), "1");
    EXPECT_EQ(view->ExamineeList().GetColumnCount(), 14);
    ExpectTextsFit(view->Widget());
    Shoot(*view, "site-screen-open");

    // Nothing is selected yet, so the deletion must stop at a message instead of asking for
    // confirmation.
    driver.ExpectMessageBox(ui::IDOK, "请选择要删除的批次");
    view->OnDeleteSelectedBatch();
    batches.SelectRow(0);
    view->OnBatchListClick(0);
    // The totals row yields batch number 0, the same number as the batch for pages without a site.
    // Deletion has to refuse it with a message of its own.
    EXPECT_EQ(view->GetSelectedBatchNo(), 0);
    driver.ExpectMessageBox(ui::IDOK, "合计不能删除");
    view->OnDeleteSelectedBatch();

    // The totals row is deselected first, because the list can hold several selected rows and this
    // deletion is meant for batch 1 alone.
    batches.SelectRow(0, false);
    batches.SelectRow(1);
    view->OnBatchListClick(1);
    EXPECT_EQ(view->GetSelectedBatchNo(), 1);
    // The same question is answered twice. No must leave the batch file on disk, and only Yes
    // removes it.
    driver.ExpectMessageBox(ui::IDNO, "确实要删除选择的批次：1 吗？");
    view->OnDeleteSelectedBatch();
    EXPECT_TRUE(fs::exists(SiteDir("db/pc_1.ini")));
    driver.ExpectMessageBox(ui::IDYES, "确实要删除选择的批次：1 吗？");
    view->OnDeleteSelectedBatch();
    EXPECT_FALSE(fs::exists(SiteDir("db/pc_1.ini")));
    ASSERT_EQ(batches.GetItemCount(), 2);
    // The totals are worked out again after the deletion: 12 less the 5 images of batch 1 leaves
    // 7.
    EXPECT_EQ(batches.GetItemText(0, 1), "7");

    // A batch file already gone stops the deletion there and says so; the row stays.
    fs::remove(SiteDir("db/pc_2.ini"));
    driver.ExpectMessageBox(ui::IDYES, "确实要删除所有批次吗?");
    driver.ExpectMessageBox(ui::IDOK, "pc_2.ini");
    view->OnDeleteAllBatches();
    EXPECT_EQ(batches.GetItemCount(), 2);
    // Batch 2's row is still listed, so putting a file back under its name lets the second attempt
    // go through. A bare section header is content enough for that.
    std::ofstream(SiteDir("db/pc_2.ini")) << "[pc]\n";
    driver.ExpectMessageBox(ui::IDYES, "确实要删除所有批次吗?");
    view->OnDeleteAllBatches();
    ASSERT_EQ(batches.GetItemCount(), 1);
    // The totals row outlives the last batch, with zero counts and the remaining cells empty. The
    // next deletion therefore has to notice that no batch is left, although the list is not empty.
    EXPECT_EQ(Row(batches, 0), (std::vector<std::string>{"合计", "0", "0", "", "", ""}));
    driver.ExpectMessageBox(ui::IDOK, "没有数据需要删除");
    view->OnDeleteAllBatches();
}

TEST_F(ScanKcViewTest, FirstRunOfTheSiteIsBatchOne) {
    AnswerSites(1);
    const Examinee& first = examinees[0];
    // Five pages for four examinees: the first examinee gets both pages and is the one who can be
    // completed, the other three get only their first page.
    Feed({Page(0, first.shown), Page(1, first.shown), Page(0, examinees[1].shown),
          Page(0, examinees[3].shown), Page(0, examinees[4].shown)});
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    std::string summary;
    ExpectBatchEnd(1033, &summary); // "返回扫描-F8"
    view->PressButton(1002);

    // The summary joins the site's name and the number of pages taken by the run, here all five.
    EXPECT_EQ(summary, "第一考场|5");
    EXPECT_TRUE(fs::exists(SiteDir("db/pc.ini")));
    EXPECT_TRUE(fs::exists(SiteDir("db/pc_1.ini")));
    EXPECT_EQ(view->GetSelectedBatchNo(), 1);
    // The new batch is the last row, selected, below the totals row.
    CSortListCtrl& batches = view->BatchList();
    ASSERT_EQ(batches.GetItemCount(), 2);
    EXPECT_EQ(batches.GetSelectedRows(), std::vector<int>{1});
    EXPECT_EQ(batches.GetItemText(1, 0), "1");
    EXPECT_EQ(batches.GetItemText(1, 1), "5");
    EXPECT_EQ(batches.GetItemText(1, 2), "0");
    // This cell collects the rooms met in the batch, each one once: four examinees from two rooms
    // give "1,2".
    EXPECT_EQ(batches.GetItemText(1, 3), "1,2");
    EXPECT_FALSE(batches.GetItemText(1, 5).empty());
    EXPECT_EQ(batches.GetItemText(0, 1), "5");
    // A fresh object loaded from disk shows that the counts and the end time were saved, and not
    // just put into the list.
    CPc stored;
    stored.Init(2026, "01", 1001, 1);
    ASSERT_EQ(stored.Load(), 1);
    EXPECT_EQ(stored.tps, 5);
    EXPECT_EQ(stored.jssj, batches.GetItemText(1, 5));

    const std::vector<std::string> backups = Names(SiteDir("pc_1/backup"));
    ASSERT_EQ(backups.size(), 5u);
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(SiteBatchRules::BatchFromFileName(backups[n - 1]), 1) << backups[n - 1];
    std::vector<int> counters;
    // The text after the first underscore still has its tail, as in "101001_36000000.jpg". This
    // relies on ToInt reading the leading digits and stopping at the next underscore.
    for (const std::string& name : backups)
        counters.push_back(CUtils::ToInt(name.substr(name.find('_') + 1)));
    // Sorting makes the comparison independent of the order in which the file names come. The five
    // counters must then run without a gap from 101001, which is batch 1, page 1.
    std::sort(counters.begin(), counters.end());
    EXPECT_EQ(counters, (std::vector<int>{101001, 101002, 101003, 101004, 101005}));

    // The examinees of both rooms, each with its own room; the complete one counts for its room.
    CSortListCtrl& list = view->ExamineeList();
    ASSERT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(list.GetItemText(0, CScanKcView::kColState), "已完成");
    EXPECT_EQ(list.GetItemText(0, CScanKcView::kColRoom), "1");
    EXPECT_EQ(list.GetItemText(2, CScanKcView::kColRoom), "2");
    EXPECT_EQ(list.GetItemText(0, CScanKcView::kColRescan), "0");
    EXPECT_EQ(view->StatisticsList().GetItemText(0, 3), "1");
    EXPECT_EQ(view->StatisticsList().GetItemText(1, 3), "0");
    const auto statements = server->Statements();
    // The examinees must have been asked for by site: the condition is in the SQL text, and the
    // site number is the last bound value.
    EXPECT_TRUE(std::any_of(statements.begin(), statements.end(), [](const auto& s) {
        return s.sql.find("k.kch=?") != std::string::npos && s.values.back() == "1001";
    }));
    Shoot(*view, "site-screen-after-run");
}

TEST_F(ScanKcViewTest, TheFirstSheetWithANumberChoosesTheSite) {
    // With two sites the screen makes no choice of its own, unlike the tests with one site, so the
    // run starts with no site selected.
    AnswerSites(2);
    scannedOnServer = true;
    // An all-white page in the size of a real sheet: it goes through recognition but has no number
    // to find a site by.
    cv::Mat blank(Page(0, examinees[0].shown).size(), CV_8UC1, cv::Scalar(255));
    Feed({blank, Page(0, examinees[0].shown), Page(0, examinees[1].shown)});
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetSelectedSiteNo(), CReviewOwner::kNoSite);
    EXPECT_EQ(view->GetDlgItemText(1372), "没选择考场");
    view->GetDlgItem(1375).SetCheck(1); // rescan: scanned examinees arrive unscanned
    driver.ExpectMessageBox(ui::IDOK, "1页在确定考场前识别出错");
    ExpectBatchEnd(1033);
    view->PressButton(1002);

    EXPECT_EQ(view->GetSelectedSiteNo(), 1001);
    EXPECT_EQ(view->GetDlgItem(1370).GetCurSel(), 1);
    EXPECT_EQ(view->GetSelectedBatchNo(), 1);
    const auto statements = server->Statements();
    // The site was not picked by hand, so there must be a lookup by examinee number. Its last
    // bound value is the number on the first readable sheet, not anything from the blank one.
    EXPECT_TRUE(std::any_of(statements.begin(), statements.end(), [&](const auto& s) {
        return s.sql.find("c.zkzh=?") != std::string::npos && s.sql.find("txx x") != std::string::npos &&
               s.values.back() == examinees[0].shown;
    }));
    // The page that failed before the site was known lies in the site-less batch 0; the pages from
    // the one that found the site on are batch 1's.
    const std::vector<std::string> withoutSite = Names(SiteDir("pc_0/error", CReviewOwner::kNoSite));
    ASSERT_EQ(withoutSite.size(), 2u); // the image and its side file
    // 100001 is batch 0, page 1.
    EXPECT_NE(withoutSite[0].find("_100001_"), std::string::npos);
    const std::vector<std::string> backups = Names(SiteDir("pc_1/backup"));
    ASSERT_EQ(backups.size(), 2u);
    for (const std::string& name : backups)
        EXPECT_EQ(SiteBatchRules::BatchFromFileName(name), 1) << name;
    CSortListCtrl& list = view->ExamineeList();
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(0, CScanKcView::kColRescan), "0");
    // Only the first of this examinee's two pages was fed, and the progress text has one mark for
    // each: "10".
    EXPECT_EQ(list.GetItemText(0, CScanKcView::kColProgress), "10");
}

TEST_F(ScanKcViewTest, ALiveFailureIsFiledInItsBatch) {
    // Two existing batches make the coming run batch 3, so its first page gets the counter 103001
    // and its row in the list has index 3, below the totals row.
    MakeBatch(0, 0);
    MakeBatch(0, 0);
    AnswerSites(1);
    cv::Mat blank(Page(0, examinees[0].shown).size(), CV_8UC1, cv::Scalar(255));
    Feed({blank});
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    ExpectBatchEnd(1033);
    view->PressButton(1002);
    EXPECT_EQ(view->GetSelectedBatchNo(), 3);
    std::vector<std::string> errors = Names(SiteDir("pc_3/error"));
    // One failed page leaves two files, the image and its side file, but makes a single row in the
    // error list.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("_103001_"), std::string::npos);
    EXPECT_EQ(view->ErrorList().GetItemCount(), 1);
    EXPECT_EQ(view->BatchList().GetItemText(3, 2), "1");
}

TEST_F(ScanKcViewTest, AWalkFailureIsFiledInTheBatchOfItsName) {
    for (int i = 0; i < 3; ++i)
        MakeBatch(0, 0);
    AnswerSites(1);
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    const std::string scan = SiteDir("pc_3/scan");
    const std::string error = SiteDir("pc_3/error");
    fs::create_directories(scan);
    // Writes a page into batch 3's "scan" folder, makes it the current image of the view and
    // processes it under its file name, as a walk over the folder would. The lambda returns a
    // value, so it can use only EXPECT checks; the ASSERT forms need a function returning void.
    const auto walk = [&](const std::string& name) {
        EXPECT_TRUE(cv::imwrite(scan + "/" + name, Page(0, "20269999")));
        view->ImageView().ReleaseImage();
        EXPECT_EQ(view->ImageView().LoadImageFile(scan + "/" + name), 1);
        view->ImageView().DisplayImage(1);
        return view->ProcessPage(0, 1, 1, CScanKcView::kModeWalk, name);
    };
    EXPECT_EQ(walk("1004_103002_36000000.jpg"), CScanKcView::kModeWalk);
    // Filing moves the page: it has to be gone from "scan" and present in "error", with its name
    // unchanged and a side file added.
    EXPECT_FALSE(fs::exists(scan + "/1004_103002_36000000.jpg"));
    EXPECT_EQ(Names(error),
              (std::vector<std::string>{"1004_103002_36000000.ini", "1004_103002_36000000.jpg"}));
    // The side file repeats the middle part of the image's name, so the page keeps its counter
    // 103002.
    EXPECT_EQ(SideText(error + "/1004_103002_36000000.ini", "scanxh"), "103002");

    // With the batch's "error" read-only the page stays in "scan" and the operator is told.
    ASSERT_EQ(chmod(error.c_str(), 0555), 0);
    driver.ExpectMessageBox(ui::IDOK, "保存图片失败");
    driver.ExpectMessageBox(ui::IDOK, "错误图片保存失败,图片仍在扫描文件夹中");
    {
        // Permission bits do not hold back a process with root's privileges, so the attempt runs
        // under this guard. Its scope ends before the folder's mode is restored.
        NoPermissionOverride asUser;
        // The return value is the same as for a page filed normally. The failure can be told only
        // by the two messages and by where the files are.
        EXPECT_EQ(walk("1005_103003_36000000.jpg"), CScanKcView::kModeWalk);
    }
    // Entries cannot be removed from a folder without write permission, so the mode is put back
    // for the later clean-up.
    chmod(error.c_str(), 0755);
    EXPECT_TRUE(fs::exists(scan + "/1005_103003_36000000.jpg"));
    EXPECT_FALSE(fs::exists(error + "/1005_103003_36000000.ini"));
}

TEST_F(ScanViewSheetsTest, SiteRunAgainstTheDemoServersData) {
    TempDir data;
    std::string error;
    ASSERT_TRUE(
        peers::DemoFolder::InstallCopy(fs::path(TESSAL_DEMO_DIR) / "server", data.str(), *server, error))
        << error;
    // The template name has to match the path built below, where the support template replaces
    // whatever the demo copy may have put there.
    user.mbname = "S01";
    const std::string path = CParam::MakeTemplatePath(2026, "01", "S01");
    fs::copy_file(supportTemplatePath("sheet3_200.mb"), path, fs::copy_options::overwrite_existing);
    std::vector<cv::Mat> pages;
    // Both pages of one examinee from each of two rooms, four pages in all, so both examinees can
    // be completed in a single run.
    for (const char* number : {"26010101", "26010201"}) {
        pages.push_back(Page(0, number));
        pages.push_back(Page(1, number));
    }
    Feed(pages);
    CScanKcView* view = Open<CScanKcView>(Screen::SiteScan, kCmdSiteScan);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetSelectedSiteNo(), 1001);
    driver.ExpectDialog(194, [](ui::UiDialog& d) {
        Shoot(d, "site-scan-194-demo-run");
        d.PressButton(1033);
        RunPosted();
    });
    view->PressButton(1002);

    CSortListCtrl& list = view->ExamineeList();
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(0, CScanKcView::kColName), "李明");
    EXPECT_EQ(list.GetItemText(0, CScanKcView::kColRoom), "1");
    EXPECT_EQ(list.GetItemText(1, CScanKcView::kColRoom), "2");
    EXPECT_EQ(list.GetItemText(1, CScanKcView::kColState), "已完成");
    // Each room counts its examinee completed in this run.
    EXPECT_EQ(view->StatisticsList().GetItemText(0, 3), "1");
    EXPECT_EQ(view->StatisticsList().GetItemText(1, 3), "1");
    EXPECT_EQ(view->BatchList().GetItemText(1, 3), "1,2");
    Shoot(*view, "site-scan-188-demo-run");
}

// A page of batch 2 processed again while the totals row is selected: the confirmed overwrite
// keeps its new and old copies and its log copy in batch 2's folders, not in those of the row.
TEST_F(ScanKcViewTest, AnOverwriteFromTheTotalsRowIsKeptInThePagesBatch) {
    AnswerSites(1);
    const Examinee& first = examinees[0];
    Feed({Page(0, first.shown)});
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    ExpectBatchEnd(1033);
    view->PressButton(1002);
    ASSERT_EQ(view->GetSelectedBatchNo(), 1);
    ASSERT_EQ(view->ErrorList().GetItemCount(), 0);

    // The same page again, other answers: filed as an error of batch 2.
    const TMbPage& page = *tpl->page(0);
    RenderOptions o;
    o.fills = SheetRenderer::fillsForText(*page.findGroup("KSH"), first.shown);
    // Only the answers differ from the first scan. The number is the same, so this page collides
    // with the one already accepted in batch 1.
    for (auto& f : SheetRenderer::fillsForAnswers(*page.findGroup("S#1-5"), {"B", "B", "B", "B", "B"}))
        o.fills.push_back(f);
    Feed({SheetRenderer::render(*tpl, 0, o)});
    ExpectBatchEnd(1033);
    view->PressButton(1002);
    ASSERT_EQ(view->GetSelectedBatchNo(), 2);
    ASSERT_EQ(Names(SiteDir("pc_2/error")).size(), 2u);

    CSortListCtrl& batches = view->BatchList();
    const int totals = 0;
    ASSERT_EQ(batches.GetItemText(totals, 0), SiteBatchRules::kTotalsRow);
    batches.SelectRow(totals);
    view->OnBatchListClick(totals);
    ASSERT_EQ(view->GetSelectedBatchNo(), 0);
    view->RefreshErrorList();
    // The totals row is selected, yet batch 2's error is listed. The selected batch number, 0,
    // therefore says nothing about the page's own batch, which has to come from the page.
    ASSERT_EQ(view->ErrorList().GetItemCount(), 1);
    driver.ExpectDialog(COverConfirmDLG::IDD, [](ui::UiDialog& d) { d.PressButton(ui::IDOK); });
    view->ErrorList().SelectRow(0);
    view->PressButton(1181);

    const std::vector<std::string> over = Names(SiteDir("pc_2/over/" + first.storage));
    // The names are compared by position: "-new-" sorts before "-old-".
    ASSERT_EQ(over.size(), 2u);
    EXPECT_NE(over[0].find("-new-"), std::string::npos) << over[0];
    EXPECT_NE(over[1].find("-old-"), std::string::npos) << over[1];
    // The folders a wrong batch number would lead to: 0 from the totals row, 1 from the first
    // scan, and -1, the result for a name that gives no batch.
    for (const char* wrong : {"pc_0", "pc_1", "pc_-1"})
        EXPECT_FALSE(fs::exists(SiteDir(std::string(wrong) + "/over"))) << wrong;
    EXPECT_TRUE(Names(SiteDir("pc_2/error")).empty());
}

// Button 1277 scans the answer key as the room screen does: one page, kept as the key image and
// shown with its result while the scan controls are off (1277 among them), which opens no batch
// and adds no examinee.
TEST_F(ScanKcViewTest, AnswerKeyScanAndTheControlsOfARun) {
    AnswerSites(1);
    const Examinee& first = examinees[0];
    Feed({Page(0, first.shown), Page(1, first.shown)});
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    // Called from inside the dialog handlers, because the controls are off only while the scan is
    // under way and are on again once PressButton returns.
    const auto scanControlsOff = [view] {
        for (int id : {1277, 1002, 1024, 1370, 1375, 1355})
            EXPECT_FALSE(view->GetDlgItem(id).IsWindowEnabled()) << id;
    };
    driver.ExpectDialog(172, [&](ui::UiDialog& d) {
        scanControlsOff();
        d.PressButton(ui::IDCANCEL);
    });
    view->PressButton(1277);
    EXPECT_TRUE(fs::exists(CParam::GetTestDir() + "/kgda.jpg"));
    EXPECT_TRUE(view->GetDlgItem(1277).IsWindowEnabled());
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
    EXPECT_EQ(view->BatchList().GetItemCount(), 1); // the totals row alone
    EXPECT_FALSE(fs::exists(SiteDir("db/pc_1.ini")));

    // An answer-key scan that gets no page leaves the mode on: the next scan run takes its one
    // page as the key, the run's controls off meanwhile, and opens no batch.
    const std::string key = CParam::GetTestDir() + "/kgda.jpg";
    // The key from the first scan has to go, or the later check for the file would pass without a
    // new key.
    fs::remove(key);
    Feed({});
    view->PressButton(1277);
    EXPECT_FALSE(fs::exists(key));
    Feed({Page(0, first.shown), Page(1, first.shown)});
    driver.ExpectDialog(172, [&](ui::UiDialog& d) {
        scanControlsOff();
        d.PressButton(ui::IDCANCEL);
    });
    std::string summary;
    ExpectBatchEnd(1033, &summary);
    view->PressButton(1002);
    // An empty queue proves that both dialogs came, the one with the key's result and the one at
    // the end of the run.
    EXPECT_EQ(driver.Pending(), 0u);
    // The page taken as the key is not counted as a page of the run, hence 0.
    EXPECT_EQ(summary, "第一考场|0");
    EXPECT_TRUE(fs::exists(key));
    EXPECT_EQ(view->BatchList().GetItemCount(), 1);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
    EXPECT_TRUE(view->GetDlgItem(1277).IsWindowEnabled());
}

TEST_F(ScanKcViewTest, AnswerKeyScanNeedsItsRight) {
    // The single 0, the fifth character, takes away the right to scan the answer key; the others
    // stay granted.
    user.rights = "1111011111";
    AnswerSites(1);
    Feed({Page(0, examinees[0].shown)});
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    driver.ExpectMessageBox(ui::IDOK, "你没有权限扫描正确答案");
    view->PressButton(1277);
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_FALSE(fs::exists(CParam::GetTestDir() + "/kgda.jpg"));
}

// A zero-byte file from the scanner ends the run as a cancel does: the page before it is taken,
// the end of the run names the file, which stays where it is, and the run's summary follows.
TEST_F(ScanKcViewTest, AnUnreadableScannedFileIsNamedAtTheEndOfTheRun) {
    AnswerSites(1);
    Feed({Page(0, examinees[0].shown)});
    // The name places the empty file after the fed sheet, so one good page is taken before the run
    // meets it.
    const std::string empty = sheets() + "/sheet-02.png";
    std::ofstream(empty).close();
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    driver.ExpectMessageBox(ui::IDOK, empty + "(文件是空的)");
    std::string summary;
    ExpectBatchEnd(1033, &summary);
    view->PressButton(1002);
    EXPECT_EQ(driver.Pending(), 0u);
    // The empty file is not counted: one page in the summary and one in the backup folder.
    EXPECT_EQ(summary, "第一考场|1");
    EXPECT_TRUE(fs::exists(empty));
    EXPECT_EQ(Names(SiteDir("pc_1/backup")).size(), 1u);
}

// A scanned file whose header declares 30000 x 30000 pixels is not decoded: the page that stands
// for it is filed as an error image of the run's batch, between the sheets around it.
TEST_F(ScanKcViewTest, AFileTooLargeToDecodeIsFiledAsAnErrorImage) {
    AnswerSites(1);
    Feed({Page(0, examinees[0].shown), Page(0, examinees[1].shown)});
    const std::vector<unsigned char> jpeg = DeclaredSizeJpeg(30000, 30000);
    ASSERT_FALSE(jpeg.empty());
    // "sheet-01b" sorts between the two fed sheets, which makes it page 2 of the run.
    std::ofstream(sheets() + "/sheet-01b.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    std::string summary;
    ExpectBatchEnd(1033, &summary);
    view->PressButton(1002);
    EXPECT_EQ(driver.Pending(), 0u);
    // The undecoded file counts as a page, unlike an empty one, and the sheet after it is still
    // read: 3 pages, 2 examinees, 1 error.
    EXPECT_EQ(summary, "第一考场|3");
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 2);
    ASSERT_EQ(view->ErrorList().GetItemCount(), 1);
    const std::vector<std::string> errors = Names(SiteDir("pc_1/error"));
    ASSERT_EQ(errors.size(), 2u); // the image and its side file
    EXPECT_NE(errors[0].find("_101002_"), std::string::npos) << errors[0];
    view->ErrorList().SelectRow(0);
    // Opening the row shows that the page standing in for the file can be displayed like another
    // error image.
    view->OnErrorListDblClk();
    Shoot(*view, "site-screen-undecoded-page");
}
