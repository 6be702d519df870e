// The exam-site upload thread against the marking-server double, with its pauses shortened: its
// passes and counts, the two upload roads, crafted tasks, its stop, and a screen closed while a
// request is held open.
#include "ScanKcViewFixture.h"

#include "platform/ui/UiAppWorkers.h"
#include "platform/ui/UiWorker.h"
#include "scan_site/CKcUpload.h"
#include "scan_site/CKcUploadThread.h"
#include "scan_site/CKcUploadTotalDlg.h"
#include "tests/app/ReadOnlyFolder.h"
#include "tests/app/UploadThreadReports.h"
#include "tests/peers/server/DemoFolder.h"
#include "tests/peers/server/HeldReplies.h"
#include "tests/peers/server/ServletScripts.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <system_error>

namespace {

// Each test lays out task files and page images for year 2026, subject "01", lets the upload
// thread work on them against the scripted server, and then judges by three things: the reported
// counts, the requests the server recorded, and the folder in which each task file ended up.
class KcUploadThreadTest : public ScanKcViewTest {
protected:
    void SetUp() override {
        ScanKcViewTest::SetUp();
        // The last two numbers are a count of steps and the length of a step in milliseconds, so
        // the pause between passes is 3 x 5 = 15 ms here.
        CKcUploadThread::SetPauses(1, 3, 5);
        // Both upload roads accept by default; a test that needs another answer scripts the path
        // again.
        server->Script("/suploadksdtk", peers::Reply().Int(1).Text("ok"));
        server->Script("/syxxcenter", peers::Reply().Int(1).Text("ok"));
    }
    void TearDown() override {
        // This comes before the join: a worker still waiting for a held reply could not end.
        held.Release();
        CloseScreensAndJoinUploads(frame);
        ScanKcViewTest::TearDown();
    }
    static CKcUploadThread::Settings Settings() {
        CKcUploadThread::Settings s;
        s.testh = 2026;
        s.kmh = "01";
        s.pages = 2;
        s.picRoot = CParam::PICDIR.get();
        s.imageType = ".jpg";
        return s;
    }
    // The task file is named after pc and ksh, with ksh cut at its first dot: 10 and "900001" give
    // 10_900001.ini. A failed ASSERT here leaves only this helper, so the calling test runs on.
    static void Queue(int pc, const std::string& ksh, int kind = CKcUpload::kWaiting,
                      int fnty = CKcUpload::kExamineeTask) {
        CKcUpload task;
        task.pc = pc;
        task.ksh = ksh;
        task.savesj = CParam::GetNowText();
        task.fnty = fnty;
        ASSERT_EQ(task.Save(2026, "01", kind), 1);
    }
    static void WriteImage(const std::string& ksh, int page, const std::string& bytes) {
        std::ofstream(
            CUtils::MakeImagePath(CParam::PICDIR.get(), ".jpg", 2026, "01", ksh, std::to_string(page)),
            std::ios::binary)
            << bytes;
    }
    static std::string Folder(int kind) { return CKcUpload::GetFolder(2026, "01", kind); }
    static std::size_t Tasks(int kind) { return CUtils::ListFiles(Folder(kind), ".ini").size(); }
    // A task file written by hand, as a crafted one would be.
    static void WriteTask(const std::string& file, int pc, const std::string& ksh, int fnty) {
        std::ofstream(Folder(CKcUpload::kWaiting) + "/" + file, std::ios::binary)
            << fmt::format("[Upload]\r\npc={}\r\nksh={}\r\nsavesj=\r\nuploadsj=\r\nuploadzt=0\r\nerrmsg=\r\n"
                           "fnty={}\r\n",
                           pc, ksh, fnty);
    }
    // Runs the thread until it has reported count times, then stops it; the reports.
    static std::vector<std::string> RunUntilReports(std::size_t count) {
        // The leading :: reaches the shared helper; without it the name would find this
        // one-argument member instead.
        return ::RunUntilReports(
            [](CKcUploadThread::Status status) {
                return CKcUploadThread::Start(Settings(), std::move(status));
            },
            count);
    }
    peers::HeldReplies held;
};

} // namespace

TEST_F(KcUploadThreadTest, APassSendsTheWaitingTasksAndMovesThem) {
    // Already failed before the run, so it accounts for the 1 in the first count and must not be
    // sent.
    Queue(1, "800000", CKcUpload::kFailed);
    Queue(10, "900001");
    Queue(11, "900002"); // no page images
    Queue(12, "900003");
    WriteImage("900001", 1, "P1");
    WriteImage("900001", 2, "P2");
    WriteImage("900003", 2, "Q2"); // page 1 missing: sent without bytes

    // The first pass, and the counts at the start of the next two.
    const std::vector<std::string> statuses = RunUntilReports(5);
    ASSERT_GE(statuses.size(), 5u);
    // Each report is [waiting, failed]. Filing 900001 gives [2, 1]. 900002 fails without a report
    // of its own, so filing 900003 drops the first number by two, to [0, 1]. The new failure shows
    // only in the recount that opens the next pass, as [0, 2].
    EXPECT_EQ(std::vector<std::string>(statuses.begin(), statuses.begin() + 5),
              (std::vector<std::string>{"[3, 1]", "[2, 1]", "[0, 1]", "[0, 2]", "[0, 2]"}));

    const auto uploads = server->Requests("/suploadksdtk");
    ASSERT_EQ(uploads.size(), 2u);
    // The second request is already 900003, because 900002 failed before anything was sent. The
    // fields are read in the order they were sent, so the order of the reads below matters.
    auto in = uploads[1].fields();
    EXPECT_EQ(in->Int(), 2026);
    EXPECT_EQ(in->Text(), "01");
    EXPECT_EQ(in->Text(), "900003");
    const auto files = peers::ReadNamedFiles(*in);
    ASSERT_EQ(files.size(), 2u);
    // The missing page still takes its place in the list, with no name and no bytes, so that page
    // 2 stays second.
    EXPECT_EQ(files[0].first, "");
    EXPECT_TRUE(files[0].second.empty());
    EXPECT_EQ(std::string(files[1].second.begin(), files[1].second.end()), "Q2");

    EXPECT_TRUE(fs::is_empty(Folder(CKcUpload::kWaiting)));
    CKcUpload failed;
    ASSERT_EQ(failed.Load(2026, "01", "11_900002", CKcUpload::kFailed), 1);
    EXPECT_EQ(failed.errmsg, "图片不存在");
    EXPECT_EQ(failed.uploadzt, CKcUpload::kStateFailed);
    EXPECT_TRUE(fs::exists(Folder(CKcUpload::kSucceeded) + "/10_900001.ini"));
    EXPECT_TRUE(fs::exists(Folder(CKcUpload::kSucceeded) + "/12_900003.ini"));
}

TEST_F(KcUploadThreadTest, CentreTasksSendTheImageOfTheirBatchOnly) {
    const std::string image = "1005_101003_36000000.jpg";
    std::ofstream(CParam::GetBatchErrorDir(2026, "01", 1001, 1) + "/" + image, std::ios::binary) << "ERR";
    // For a centre task ksh holds the image name, the site number and a token, joined by dots. The
    // token may contain a dot itself: here it is "tok.1".
    Queue(20, image + ".1001.tok.1", CKcUpload::kWaiting, CKcUpload::kCentreTask);
    // Crafted tasks: a name leaving the folder, a site that is no number, an image that is gone.
    WriteTask("21_x.ini", 21, "../x.jpg.1001.tok", 1);
    WriteTask("22_y.ini", 22, "1005_101004_36000000.jpg.10/01.tok", 1);
    Queue(23, "1005_101009_36000000.jpg.1001.tok", CKcUpload::kWaiting, CKcUpload::kCentreTask);
    // Beside the image that "../x.jpg" would name.
    std::ofstream(CParam::GetBatchErrorDir(2026, "01", 1001, 1) + "/../x.jpg") << "NOT SENT";

    // The first pass and the counts at the start of the next.
    const std::vector<std::string> statuses = RunUntilReports(3);
    ASSERT_GE(statuses.size(), 3u);
    // Four tasks wait at first. Filing task 20 gives the second report, the three failures give
    // none, and the third report is the recount at the start of the next pass.
    EXPECT_EQ(statuses[2], "[0, 3]");
    const auto sent = server->Requests("/syxxcenter");
    // The other three tasks must fail before any request is made.
    ASSERT_EQ(sent.size(), 1u);
    auto in = sent[0].fields();
    EXPECT_EQ(in->Int(), 3);
    EXPECT_EQ(in->Int(), 2026);
    EXPECT_EQ(in->Text(), "01");
    // Everything after the site number arrives as one field, its dot included.
    EXPECT_EQ(in->Text(), "tok.1");
    EXPECT_EQ(in->Text(), image);
    const auto bytes = in->File();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ERR");
    // The file name keeps only the part of ksh before the first dot, so neither ".jpg" nor the
    // token appears in it.
    EXPECT_TRUE(fs::exists(Folder(CKcUpload::kSucceeded) + "/20_1005_101003_36000000.ini"));

    for (const char* name : {"21_x", "22_y", "23_1005_101009_36000000"}) {
        CKcUpload task;
        ASSERT_EQ(task.Load(2026, "01", name, CKcUpload::kFailed), 1) << name;
        EXPECT_FALSE(task.errmsg.empty()) << name;
    }
    CKcUpload gone;
    ASSERT_EQ(gone.Load(2026, "01", "23_1005_101009_36000000", CKcUpload::kFailed), 1);
    EXPECT_NE(gone.errmsg.find("不存在"), std::string::npos) << gone.errmsg;
}

// With "success" unwritable, an examinee task and a centre task taken by the server are each sent
// once in four passes: they wait, with the reason in the statistics, and move once it can be written.
TEST_F(KcUploadThreadTest, ATaskSentButNotFiledIsNotSentAgain) {
    WriteImage("900001", 1, "P1");
    Queue(50, "900001");
    const std::string image = "1005_101003_36000000.jpg";
    std::ofstream(CParam::GetBatchErrorDir(2026, "01", 1001, 1) + "/" + image, std::ios::binary) << "ERR";
    Queue(51, image + ".1001.tok", CKcUpload::kWaiting, CKcUpload::kCentreTask);
    const std::string success = Folder(CKcUpload::kSucceeded);
    // Without write permission on the folder no task file can be moved into it, while the uploads
    // themselves still succeed.
    ASSERT_EQ(chmod(success.c_str(), 0555), 0);
    // The thread keeps the lowered rights of the thread that starts it.
    const auto start = [](CKcUploadThread::Status status) {
        // Permission bits do not hold back a privileged user such as root, so the rights are
        // lowered while the thread is started; the guard ends with this lambda.
        NoPermissionOverride asUser;
        return CKcUploadThread::Start(Settings(), std::move(status));
    };
    // Five reports mean four finished passes and the start of a fifth, since a pass that files
    // nothing reports only its opening count.
    const std::vector<std::string> statuses = ::RunUntilReports(start, 5);
    // Both tasks still count as waiting and neither as failed, although the server has taken them.
    EXPECT_EQ(statuses[3], "[2, 0]");
    EXPECT_EQ(server->Requests("/suploadksdtk").size(), 1u);
    EXPECT_EQ(server->Requests("/syxxcenter").size(), 1u);
    EXPECT_EQ(Tasks(CKcUpload::kWaiting), 2u);

    CKcUploadTotalDlg dlg(nullptr);
    dlg.m_testh = 2026;
    dlg.m_kmh = "01";
    // The handler is set up before DoModal, which returns only after the button pressed at the end
    // of the handler has closed the dialog.
    driver.ExpectDialog(CKcUploadTotalDlg::IDD, [&](ui::UiDialog& d) {
        ASSERT_EQ(dlg.m_waitingList.GetItemCount(), 2);
        for (int row : {0, 1})
            EXPECT_EQ(dlg.m_waitingList.GetItemText(row, 3),
                      "已上传,未能标记完成:" + std::generic_category().message(EACCES));
        Shoot(d, "site-upload-204-not-filed");
        d.PressButton(1033);
    });
    dlg.DoModal();

    // Write permission comes back before the second run, which can then move both files.
    chmod(success.c_str(), 0755);
    // The pass's count, then one report for each task filed.
    RunUntilReports(3);
    // The counts are still one each after a second thread has run: that a task was sent is
    // remembered beyond the thread that sent it.
    EXPECT_EQ(server->Requests("/suploadksdtk").size(), 1u);
    EXPECT_EQ(server->Requests("/syxxcenter").size(), 1u);
    EXPECT_EQ(Tasks(CKcUpload::kWaiting), 0u);
    EXPECT_EQ(Tasks(CKcUpload::kSucceeded), 2u);
}

// Task files that are empty, cut short or not a task at all fail with their reason, without a
// request, and can be deleted from the failed list.
TEST_F(KcUploadThreadTest, DamagedTaskFilesFailWithTheirReason) {
    const std::string waiting = Folder(CKcUpload::kWaiting);
    std::ofstream(waiting + "/60_empty.ini");
    std::ofstream(waiting + "/61_900001.ini", std::ios::binary) << "[Upload]\r\npc=61\r\nks";
    // The length is given because the bytes include zeros, at the first of which a plain C string
    // would end.
    std::ofstream(waiting + "/junk.ini", std::ios::binary)
        << std::string("\x89PNG\r\n\x1a\n\0\0\xff\xfe=", 13);
    const std::vector<std::string> statuses = RunUntilReports(2);
    // Failures bring no report of their own, so the second report is the count that opens the next
    // pass.
    EXPECT_EQ(statuses[1], "[0, 3]");
    EXPECT_TRUE(server->Requests("/suploadksdtk").empty());
    EXPECT_TRUE(server->Requests("/syxxcenter").empty());
    for (const char* name : {"60_empty", "61_900001", "junk"}) {
        CKcUpload failed;
        ASSERT_EQ(failed.Load(2026, "01", name, CKcUpload::kFailed), 1) << name;
        // A result of 0 from rfind with start 0 means that the message begins with this text; what
        // follows it is left open.
        EXPECT_EQ(failed.errmsg.rfind("上传任务文件已损坏", 0), 0u) << failed.errmsg;
    }

    CKcUploadTotalDlg dlg(nullptr);
    dlg.m_testh = 2026;
    dlg.m_kmh = "01";
    driver.ExpectDialog(CKcUploadTotalDlg::IDD, [&](ui::UiDialog& d) {
        ASSERT_EQ(dlg.m_failedList.GetItemCount(), 3);
        // An empty file has no number to show, so the list falls back on the name of the file.
        EXPECT_EQ(dlg.m_failedList.GetItemText(0, 0), "60_empty");
        // Both message boxes are announced before the command that raises them: first the
        // question, then the confirmation.
        driver.ExpectMessageBox(ui::IDYES, "确实要删除全部上传失败的学生吗?");
        driver.ExpectMessageBox(ui::IDOK, "删除成功");
        d.SendCommand(32870);
        EXPECT_EQ(d.GetDlgItemText(1416), "0");
        d.PressButton(1033);
    });
    dlg.DoModal();
}

TEST_F(KcUploadThreadTest, AServerTextWithALineBreakIsStoredOnOneLine) {
    WriteImage("900001", 1, "P1");
    Queue(30, "900001");
    // The task is stored as an ini file with one line for each value, so a line break kept in
    // errmsg would cut the text short and leave the rest as a stray line.
    server->Script("/suploadksdtk", peers::Reply().Int(0).Text("考生不存在\r\n请核对"));
    // The second report opens the next pass, which shows that the first one has dealt with the
    // task.
    RunUntilReports(2);
    CKcUpload failed;
    ASSERT_EQ(failed.Load(2026, "01", "30_900001", CKcUpload::kFailed), 1);
    EXPECT_EQ(failed.errmsg, "考生不存在请核对");
    EXPECT_TRUE(fs::is_empty(Folder(CKcUpload::kWaiting)));
}

TEST_F(KcUploadThreadTest, AStopDuringThePauseEndsTheThreadAtOnce) {
    // 60 steps of 50 ms make the 3 s pause that the stop has to cut short.
    CKcUploadThread::SetPauses(20, 60, 50);
    std::atomic<int> reports{0};
    auto thread = CKcUploadThread::Start(Settings(), [&](int, int) { ++reports; });
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(ui::UiApp::PumpUntil([&] { return reports.load() > 0; }, 10000));
    // Gives the thread time to finish its empty pass and get into the pause, so that the stop does
    // not arrive during the pass.
    ui::UiApp::PumpFor(120);
    const auto asked = std::chrono::steady_clock::now();
    thread->RequestStop();
    ASSERT_TRUE(ui::UiApp::PumpUntil([&] { return thread->Done(); }, 10000));
    // Well inside the 3 s pause: the stop was seen at the next of its 50 ms steps.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1500));
    // A second report would mean that another pass had begun after the stop.
    EXPECT_EQ(reports.load(), 1);
}

TEST_F(KcUploadThreadTest, AScreenClosedDuringARequestLeavesItToTheApplication) {
    CParam::ssoUpload = 1;
    AnswerSites(1);
    WriteImage("900001", 1, "P1");
    Queue(40, "900001");
    // Scripted before the screen opens, so that the very first request is the one held.
    server->Script("/suploadksdtk", held.Hold(peers::Reply().Int(1).Text("ok")));
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->UploadThread(), nullptr);
    ASSERT_TRUE(ui::UiApp::PumpUntil([&] { return view->GetDlgItemText(1121) == "上传情况 [1, 0]"; }, 10000));
    // From here on the thread is known to be inside its request, where it cannot react to a stop.
    ASSERT_TRUE(held.WaitArrived(1, 10000));

    driver.ExpectMessageBox(ui::IDYES, "有未上传的答题卡,\n确实要退出考场扫描吗?");
    const auto closing = std::chrono::steady_clock::now();
    ASSERT_TRUE(frame->ScreenFrame(Screen::SiteScan)->SendClose());
    EXPECT_EQ(frame->ScreenFrame(Screen::SiteScan), nullptr);
    // Closing waits about 5 s for the thread before it gives up; the limit is slightly lower to
    // leave room for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - closing, std::chrono::milliseconds(4900));
    // The screen is gone, so the worker is now found by name among those the application keeps.
    ui::UiWorker* worker = ui::UiAppWorkers::Find(CKcUploadThread::kWorkerName);
    ASSERT_NE(worker, nullptr);
    EXPECT_TRUE(worker->Running());

    // A screen opened meanwhile runs without a thread of its own: the worker is still busy.
    CScanKcView* again = OpenSite();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->UploadThread(), nullptr);

    held.Release();
    ASSERT_TRUE(ui::UiApp::PumpUntil([&] { return !worker->Running(); }, 10000));
    // The late answer is still acted on: the task is filed although its screen no longer exists.
    EXPECT_TRUE(fs::exists(Folder(CKcUpload::kSucceeded) + "/40_900001.ini"));
    EXPECT_TRUE(fs::is_empty(Folder(CKcUpload::kWaiting)));
    // The second screen's button keeps the text of its layout: no post of the old thread reached it.
    EXPECT_EQ(again->GetDlgItemText(1121), "上传情况 [0, 0]");
}

TEST_F(KcUploadThreadTest, TheDemoSaveIsUploadedAndListedAsDone) {
    TempDir data;
    std::string error;
    ASSERT_TRUE(
        peers::DemoFolder::InstallCopy(fs::path(TESSAL_DEMO_DIR) / "server", data.str(), *server, error))
        << error;
    CParam::ssoUpload = 1;
    user.mbname = "S01";
    user.center.flag = 1;
    fs::copy_file(supportTemplatePath("sheet3_200.mb"), CParam::MakeTemplatePath(2026, "01", "S01"),
                  fs::copy_options::overwrite_existing);
    std::vector<cv::Mat> pages;
    // Two examinees with two pages each, fed in page order.
    for (const char* number : {"26010101", "26010201"}) {
        pages.push_back(Page(0, number));
        pages.push_back(Page(1, number));
    }
    Feed(pages);
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    // Announced first, because pressing 1002 below opens this dialog and returns only once it has
    // closed.
    driver.ExpectDialog(194, [](ui::UiDialog& d) {
        d.PressButton(1364); // "保存后暂停-F3"
        RunPosted();
    });
    view->PressButton(1002);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
    EXPECT_EQ(server->Requests("/rescansave").size(), 1u);

    // The requests are awaited first because the button also reads [0, 0] before any task exists;
    // that text alone would not prove an upload.
    ASSERT_TRUE(ui::UiApp::PumpUntil([&] { return server->Requests("/suploadksdtk").size() == 2; }, 20000));
    ASSERT_TRUE(ui::UiApp::PumpUntil(
        [&] { return view->GetDlgItemText(1121) == "上传情况 [0, 0]" && Tasks(CKcUpload::kWaiting) == 0; },
        20000));
    Shoot(*view, "site-188-after-upload");

    driver.ExpectDialog(204, [](ui::UiDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1417), "2");
        EXPECT_EQ(d.GetDlgItemText(1415), "0");
        Shoot(d, "site-204-after-upload");
        d.PressButton(1033);
    });
    view->PressButton(1121);

    // With nothing left waiting, the question lacks the warning about sheets not yet uploaded.
    driver.ExpectMessageBox(ui::IDYES, "确实要退出考场扫描吗");
    ASSERT_TRUE(frame->ScreenFrame(Screen::SiteScan)->SendClose());
}
