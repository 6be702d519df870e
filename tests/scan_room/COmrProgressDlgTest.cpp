#include "scan_room/COmrProgressDlg.h"

#include "ProgressDlgFixture.h"
#include "common/DayClock.h"
#include "platform/ui/UiIds.h"
#include "platform/ui/UiScreenshot.h"
#include "platform/ui/UiSurfaceView.h"
#include "platform/ui/UiTestDriver.h"
#include "tests/data/http/ServerFixture.h"

#include <QTest>

#include <unistd.h>

namespace {

// Two-sided, a 4-page paper: row 1 and its back (row 2) are a pair in "scan"; row 3's back lies
// in "error" from an earlier run, with its side file.
TEST_F(OmrProgress, WalkPairsBackPagesFromScanAndError) {
    owner.twoSided = 1;
    owner.pageCount = 4;
    owner.frontPages = {{Img(1001, 1001), "1"}, {Img(1003, 1003), "3"}};
    for (int n : {1001, 1002, 1003})
        WalkTestOwner::WriteImage(owner.Scan() / Img(n, n));
    WalkTestOwner::WriteImage(owner.Error() / Img(1004, 1004));
    std::ofstream(WalkTestOwner::SideFile(owner.Error() / Img(1004, 1004))) << "[MSG]\nssxh=1004\n";
    owner.FillList();
    owner.onProcess = [&](const std::string& name) {
        if (name == Img(1004, 1004))
            ui::UiScreenshot::Save(dlg.Widget(), "omr_progress_160");
    };

    dlg.SetRoomViewOwner(&owner, 1);
    Run();

    EXPECT_EQ(owner.processed,
              (std::vector<Processed>{
                  {"0,1,1,-9004," + Img(1001, 1001), "正在处理第1行的图片" + Img(1001, 1001)},
                  {"0,2,2,-9004," + Img(1002, 1002), "正在处理第1行的背面图片" + Img(1002, 1002)},
                  {"0,1,1,-9004," + Img(1003, 1003), "正在处理第3行的图片" + Img(1003, 1003)},
                  {"0,2,2,-9004," + Img(1004, 1004), "正在处理第3行的背面(error)图片" + Img(1004, 1004)},
              }))
        << "row 2 (already moved with row 1) is skipped";
    EXPECT_EQ(Names(owner.Backup()),
              (Texts{Img(1001, 1001), Img(1002, 1002), Img(1003, 1003), Img(1004, 1004)}));
    EXPECT_EQ(Names(owner.Scan()), Texts{});
    EXPECT_EQ(Names(owner.Error()), Texts{}) << "the back page's side file is gone with it";
    // Only the image from "error" goes through the screen's own move.
    EXPECT_EQ(std::count(owner.calls.begin(), owner.calls.end(), "MoveToBackup " + Img(1004, 1004)), 1);
    EXPECT_EQ(std::count_if(owner.calls.begin(), owner.calls.end(),
                            [](const std::string& c) { return c.rfind("MoveToBackup", 0) == 0; }),
              1);
    EXPECT_EQ(dlg.roomTexts, Texts{"正在识别试室:12"});
    EXPECT_EQ(dlg.statusTexts.back(), "处理完成!");
}

// A front page that is the paper's last page, or an even one, looks for no back page: the next
// image is processed as a front of its own row.
TEST_F(OmrProgress, NoBackPageAfterLastOrEvenFront) {
    for (const auto& [pages, front] : std::vector<std::pair<int, std::string>>{{3, "3"}, {4, "2"}}) {
        SCOPED_TRACE(front);
        WalkTestOwner own;
        own.roomNo = "12";
        own.twoSided = 1;
        own.pageCount = pages;
        own.frontPages = {{Img(1003, 1003), front}, {Img(1004, 1004), "1"}};
        for (int n : {1003, 1004})
            WalkTestOwner::WriteImage(own.Scan() / Img(n, n));
        own.FillList();
        RecordingDlg d;
        d.SetRoomViewOwner(&own, 1);
        driver.ExpectDialog(COmrProgressDlg::IDD, [&](ui::UiDialog& w) {
            ASSERT_TRUE(ui::UiApp::PumpUntil([&] { return w.GetDlgItem(ui::IDOK).GetWindowText() == "退出"; },
                                             60000));
            w.PressButton(ui::IDOK);
        });
        EXPECT_EQ(d.DoModal(), ui::IDOK);
        EXPECT_EQ(own.calls, (Texts{"ProcessPage " + Img(1003, 1003), "ProcessPage " + Img(1004, 1004)}));
        fs::remove_all(own.Backup());
    }
}

TEST_F(OmrProgress, EmptyListEndsAtOnce) {
    owner.FillList();
    dlg.SetRoomViewOwner(&owner, 1);
    Run();
    EXPECT_TRUE(owner.processed.empty());
    EXPECT_EQ(dlg.statusTexts, Texts{"处理完成!"});
}

// A stop between rows: the row in hand is finished, the next one stays in "scan". Neither
// Escape nor the close box closes the dialog, during or after the walk.
TEST_F(OmrProgress, StopBetweenRowsAndNoClosingButByTheButton) {
    for (int n : {1001, 1002, 1003})
        WalkTestOwner::WriteImage(owner.Scan() / Img(n, n));
    owner.FillList();
    owner.onProcess = [&](const std::string& name) {
        if (name == Img(1001, 1001)) {
            QTest::keyClick(dlg.Widget(), Qt::Key_Escape);
            dlg.Widget()->close();
            EXPECT_TRUE(dlg.IsModalRunning());
        }
        if (name == Img(1002, 1002)) {
            dlg.PressButton(ui::IDOK);
            EXPECT_EQ(dlg.GetDlgItemText(ui::IDOK), "正在中止处理");
            EXPECT_FALSE(dlg.GetDlgItem(ui::IDOK).IsWindowEnabled());
        }
    };
    dlg.SetRoomViewOwner(&owner, 1);
    driver.ExpectDialog(COmrProgressDlg::IDD, [&](ui::UiDialog& d) {
        ASSERT_TRUE(ui::UiApp::PumpUntil(
            [&] { return d.GetDlgItem(ui::IDOK).IsWindowEnabled() && d.GetDlgItemText(ui::IDOK) == "退出"; },
            60000));
        QTest::keyClick(d.Widget(), Qt::Key_Escape);
        d.Widget()->close();
        ui::UiApp::PumpFor(50);
        EXPECT_TRUE(d.IsModalRunning());
        d.PressButton(ui::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(owner.calls, (Texts{"ProcessPage " + Img(1001, 1001), "ProcessPage " + Img(1002, 1002)}));
    EXPECT_EQ(dlg.statusTexts.back(), "处理在第3行被终止!");
    EXPECT_EQ(Names(owner.Scan()), Texts{Img(1003, 1003)});
    EXPECT_EQ(Names(owner.Backup()), (Texts{Img(1001, 1001), Img(1002, 1002)}));
}

// Only the selected rows, in list order; an image filed as failed by page processing is left in
// "error" and the walk's move that follows is no failure.
TEST_F(OmrProgress, SelectedRowsAndAFailedPage) {
    for (int n : {1001, 1003, 1005})
        WalkTestOwner::WriteImage(owner.Scan() / Img(n, n));
    owner.FillList();
    owner.list.SelectRow(2);
    owner.list.SelectRow(0);
    owner.failNames = {Img(1005, 1005)};
    dlg.SetRoomViewOwner(&owner, 0);
    Run();
    EXPECT_EQ(owner.calls, (Texts{"ProcessPage " + Img(1001, 1001), "ProcessPage " + Img(1005, 1005)}));
    EXPECT_EQ(Names(owner.Backup()), Texts{Img(1001, 1001)});
    EXPECT_EQ(Names(owner.Error()), (Texts{"1005_1005_" + S + ".ini", Img(1005, 1005)}));
    EXPECT_EQ(Names(owner.Scan()), Texts{Img(1003, 1003)});
    EXPECT_EQ(dlg.statusTexts.back(), "处理完成!");
}

// A move that cannot be made leaves the image where it was and says so at the end.
TEST_F(OmrProgress, FailedMoveIsReported) {
    WalkTestOwner::WriteImage(owner.Scan() / Img(1001, 1001));
    owner.FillList();
    // A folder in the place of the backup file makes the move fail.
    fs::create_directories(owner.Backup() / Img(1001, 1001) / "x");
    dlg.SetRoomViewOwner(&owner, 1);
    Run();
    EXPECT_EQ(Names(owner.Scan()), Texts{Img(1001, 1001)});
    EXPECT_EQ(dlg.statusTexts.back(), "处理完成!有1张图片未能移到备份,仍在原文件夹:" + Img(1001, 1001));
}

// Many rows: every owner call arrives on the UI thread (the owner checks) and the layer reports
// no widget touched off it (the driver's failure handler would fail the test).
TEST_F(OmrProgress, TwoHundredRowsTouchNoWidgetOffTheUiThread) {
    for (int n = 1; n <= 200; ++n)
        WalkTestOwner::WriteImage(owner.Scan() / Img(1000 + n, 1000 + n));
    owner.FillList();
    dlg.SetRoomViewOwner(&owner, 1);
    Run({}, [](ui::UiDialog& d) {
        ui::UiApp::PumpFor(20);
        EXPECT_EQ(d.GetDlgItem(COmrProgressDlg::IDC_PROGRESS).GetPos(), 200);
    });
    EXPECT_EQ(owner.processed.size(), 200u);
    EXPECT_EQ(Names(owner.Backup()).size(), 200u);
    EXPECT_EQ(dlg.statusTexts.back(), "处理完成!");
}

} // namespace

namespace {

// On the exam-site screen the folders follow each image's batch: two images of batches 3 and 4
// are read from and moved into their own batch folders.
TEST_F(OmrProgress, SiteOwnerUsesTheFoldersOfEachImagesBatch) {
    owner.siteNo = 5;
    owner.roomNo = "考场5";
    const std::string a = "1_103001_" + S + ".jpg", b = "2_104001_" + S + ".jpg";
    WalkTestOwner::WriteImage(fs::path(CParam::GetBatchScanDir(2026, "03", 5, 3)) / a);
    WalkTestOwner::WriteImage(fs::path(CParam::GetBatchScanDir(2026, "03", 5, 4)) / b);
    owner.list.AddItem(a);
    owner.list.AddItem(b);
    dlg.SetOwner(&owner, 1);
    Run();
    EXPECT_EQ(owner.calls, (Texts{"ProcessPage " + a, "ProcessPage " + b}));
    EXPECT_EQ(Names(CParam::GetBatchBackupDir(2026, "03", 5, 3)), Texts{a});
    EXPECT_EQ(Names(CParam::GetBatchBackupDir(2026, "03", 5, 4)), Texts{b});
    EXPECT_EQ(dlg.roomTexts, Texts{"正在识别试室:考场5"});
}

} // namespace
