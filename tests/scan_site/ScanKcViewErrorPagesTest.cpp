// No page of the site screen out of sight: pages that failed before their run knew its site, the
// pages of an examinee left unsent by an end-of-run save that leaves the site, and the error images
// of a deleted batch are all listed once a site is chosen, with the batch list's totals row on top.
#include "ScanKcViewFixture.h"

#include "common/DtkMapRecord.h"
#include "scan_site/SiteBatchRules.h"
#include "tests/peers/server/ServletScripts.h"

#include <QTest>

namespace {

class SitePagesTest : public ScanKcViewTest {
protected:
    static void ChooseSite(CScanKcView& view, int index) {
        view.GetDlgItem(1370).SetCurSel(index);
        view.OnSiteChanged();
    }
};

// A run whose first page fails before the site is known, then a run that never learns its site:
// their pages lie in the site-less batch 0 and each run's end says so. Once the operator picks the
// site they are listed under "合计", and F7 files them into the site's current batch under names
// of that batch, which the examinee's answer-card map keeps.
TEST_F(SitePagesTest, PagesWithoutASiteAreFiledIntoTheChosenSite) {
    CParam::SCANTYPE = 0;
    AnswerSites(2);
    // The server cannot tell the sites of examinees 2 and 4.
    const std::string second = examinees[1].shown, fourth = examinees[3].shown;
    server->AnswerQuery(Fixed("from txx x,tkssj s, tkscj c"), [=](const peers::Statement& s) {
        if (s.values.back() == second || s.values.back() == fourth)
            return peers::QueryRows{};
        return peers::QueryRows{{"1001", "第一考场", "一考", "30"}};
    });
    Feed({Page(0, second), Page(0, examinees[0].shown), Page(1, examinees[0].shown)});
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    const std::string noSite = CParam::GetBatchErrorDir(2026, "01", CReviewOwner::kNoSite, 0);
    driver.ExpectMessageBox(ui::IDOK, "1页在确定考场前识别出错,存放在:" + noSite);
    ExpectBatchEnd(1033);
    view->PressButton(1002);
    ASSERT_EQ(view->GetSelectedSiteNo(), 1001);
    EXPECT_NE(view->GetDlgItemText(1092).find(",1页确定不了考场,存放在:" + noSite), std::string::npos);

    ChooseSite(*view, 0);
    Feed({Page(0, fourth), Page(1, fourth)});
    driver.ExpectMessageBox(ui::IDOK, "确定不了考场,请选择考场再识别\n2页在确定考场前识别出错");
    view->PressButton(1002);
    ASSERT_EQ(Names(noSite).size(), 6u); // three images with their side files

    ChooseSite(*view, 1);
    CSortListCtrl& batches = view->BatchList();
    ASSERT_EQ(batches.GetItemCount(), 2);
    EXPECT_EQ(batches.GetItemText(0, 0), "合计");
    view->OnBatchListClick(0);
    ASSERT_EQ(view->ErrorList().GetItemCount(), 3);
    Shoot(*view, "site-scan-188-pages-without-site");
    // Batch 1 alone shows none of them.
    view->OnBatchListClick(1);
    EXPECT_EQ(view->ErrorList().GetItemCount(), 0);
    view->OnBatchListClick(0);

    driver.ExpectMessageBox(ui::IDYES, "确定要处理所有图片吗?");
    QTest::keyClick(view->Widget(), Qt::Key_F7);
    EXPECT_TRUE(Names(noSite).empty());
    EXPECT_EQ(view->ErrorList().GetItemCount(), 0);
    CSortListCtrl& list = view->ExamineeList();
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(0, CScanKcView::kColProgress), "10");
    EXPECT_EQ(list.GetItemText(1, CScanKcView::kColProgress), "11");
    const std::vector<std::string> backups = Names(Batch(1, "backup"));
    ASSERT_EQ(backups.size(), 5u);
    for (const std::string& name : backups)
        EXPECT_EQ(SiteBatchRules::BatchFromFileName(name), 1) << name;
    EXPECT_EQ(batches.GetItemText(1, 1), "5");
    EXPECT_EQ(batches.GetItemText(0, 1), "5");
    DtkMapRecord map;
    map.Open(2026, "01", examinees[1].storage);
    map.Load();
    std::string filed;
    ASSERT_EQ(map.GetValue("1", filed), 1);
    EXPECT_TRUE(fs::exists(Batch(1, "backup") + "/" + filed)) << filed;
}

// With site flag 0 the end-of-run save leaves the site: the examinee with a page missing is not
// dropped with the list, his page is an error image of its batch, listed once the site is chosen.
TEST_F(SitePagesTest, AnEndOfRunSaveLeavingTheSiteFilesThePartlyScannedExaminee) {
    AnswerSites(1);
    server->Script("/rescansave", peers::Reply().Int(1).Text("ok").Int(0));
    Feed({Page(0, examinees[0].shown), Page(1, examinees[0].shown), Page(0, examinees[1].shown)});
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    ExpectBatchEnd(1364); // "保存后暂停-F3"
    view->PressButton(1002);
    ASSERT_EQ(server->Requests("/rescansave").size(), 1u);
    EXPECT_EQ(view->GetSelectedSiteNo(), CReviewOwner::kNoSite);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
    EXPECT_EQ(Names(Batch(1, "backup")).size(), 2u) << "the saved examinee's pages";
    const std::vector<std::string> errors = Names(Batch(1, "error"));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(SideText(Batch(1, "error") + "/" + errors[0], "msg"), "部分已扫描图片");

    ChooseSite(*view, 1);
    ASSERT_EQ(view->ErrorList().GetItemCount(), 1);
    EXPECT_EQ(view->ErrorList().GetItemText(0, 1), "部分已扫描图片");
}

// A deleted batch keeps its folders: under "合计" its error and scan images are listed after the
// listed batches', and are deleted from its own folders. The totals row is the top row; a batch
// found by number is selected.
TEST_F(SitePagesTest, ADeletedBatchStaysListedUnderTheTotals) {
    AnswerSites(1);
    MakeBatches(3);
    WriteError(1, "1003_101003_5");
    WriteError(2, "1001_102001_5");
    WriteImage(Batch(1, "scan") + "/1004_101004_5.jpg");
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    CSortListCtrl& batches = view->BatchList();
    EXPECT_EQ(Column(batches, 0), (std::vector<std::string>{"合计", "1", "2", "3"}));

    batches.SelectRow(1);
    view->OnBatchListClick(1);
    driver.ExpectMessageBox(ui::IDYES, "确实要删除选择的批次：1 吗？");
    view->OnDeleteSelectedBatch();
    EXPECT_EQ(Column(batches, 0), (std::vector<std::string>{"合计", "2", "3"}));
    EXPECT_EQ(view->ErrorList().GetItemCount(), 0);

    batches.SelectRow(0);
    view->OnBatchListClick(0);
    EXPECT_EQ(Column(view->ErrorList(), 2),
              (std::vector<std::string>{"1001_102001_5.jpg", "1003_101003_5.jpg"}));
    EXPECT_EQ(Column(view->GetUnrecognisedList(), 0), (std::vector<std::string>{"1004_101004_5.jpg"}));
    view->ErrorList().SelectRow(1);
    driver.ExpectMessageBox(ui::IDYES, "确定要删除该图片吗?");
    view->SendCommand(32849);
    EXPECT_TRUE(Names(Batch(1, "error")).empty());
    EXPECT_EQ(Names(Batch(2, "error")).size(), 2u);

    EXPECT_EQ(view->FindBatchRow(3), 2);
    EXPECT_EQ(batches.GetFirstSelectedRow(), 2);
    EXPECT_EQ(view->FindBatchRow(1), -1);
}

} // namespace
