// The homework upload thread against the marking-server double, with its pauses shortened: its
// passes and counts, the "/uploadzyk" bodies, crafted and unreadable tasks, its stop, and a screen
// closed while a request is held open.
#include "HomeworkFixture.h"

#include "homework/CZyUploadThread.h"
#include "homework/CZykUploadTotalDlg.h"
#include "homework/HomeworkSave.h"
#include "platform/ui/UiAppWorkers.h"
#include "platform/ui/UiOwner.h"
#include "platform/ui/UiWorker.h"
#include "tests/app/ReadOnlyFolder.h"
#include "tests/app/UploadThreadReports.h"
#include "tests/peers/server/DemoFolder.h"
#include "tests/peers/server/HeldReplies.h"
#include "tests/peers/server/ServletScripts.h"

#include <QLabel>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <system_error>

namespace {

class ZyUploadThreadTest : public HomeworkTest {
protected:
    void SetUp() override {
        HomeworkTest::SetUp();
        CZyUploadThread::SetPauses(1, 3, 5);
        server->Script("/uploadzyk", peers::Reply().Int(1).Text("上传成功"));
    }
    void TearDown() override {
        held.Release();
        ui::UiAppWorkers::JoinAll();
        CZyUploadThread::SetPauses(20, 60, 50);
        HomeworkTest::TearDown();
    }
    static void Queue(int pc, const std::string& ksh, int state = CZyUpload::kWaiting) {
        ASSERT_EQ(Task(pc, ksh, std::to_string(pc)).Save(state), 1);
    }
    // An image of the student's card ("zyk") or question ("cqk") folder.
    static std::string WriteImage(bool card, const std::string& ksh, const std::string& name,
                                  const std::string& bytes) {
        const TT t = Set();
        const std::string folder =
            card ? CParam::GetHomeworkCardDir(t.kmh, t.xdh, t.sxh, t.xxh, t.njh, t.bjh, t.tth, ksh)
                 : CParam::GetHomeworkCropDir(t.kmh, t.xdh, t.sxh, t.xxh, t.njh, t.bjh, t.tth, ksh);
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
        return folder + "/" + name;
    }
    // Runs the thread until it has reported count times, then stops it; the reports.
    static std::vector<std::string> RunUntilReports(std::size_t count) {
        return ::RunUntilReports(
            [](CZyUploadThread::Status status) { return CZyUploadThread::Start(std::move(status)); }, count);
    }
    peers::HeldReplies held;
};

std::string Str(const HttpBytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST_F(ZyUploadThreadTest, APassSendsTheWaitingTasksAndFilesThem) {
    Queue(1, "S00", CZyUpload::kFailed);
    Queue(10, "S01");
    Queue(11, "S02");
    Queue(12, "S03"); // no images at all: nothing to upload
    WriteImage(true, "S01", "S01_1.jpg", "CARD-1");
    WriteImage(true, "S01", "S01_2.jpg", std::string("C2\0\r\n", 5));
    WriteImage(false, "S01", "S01_1_1.jpg", "Q11");
    WriteImage(false, "S01", "notes.txt", "not sent");
    WriteImage(true, "S02", "S02_1.jpg", "CARD-2");
    server->Script("/uploadzyk", [](const peers::Request& r) {
        auto in = r.fields();
        for (int i = 0; i < 7; ++i)
            in->Text();
        return in->Text() == "S02" ? peers::Reply().Int(0).Text("学生不存在\r\n请核对")
                                   : peers::Reply().Int(1).Text("");
    });

    // The first pass and the counts at the start of the next.
    const std::vector<std::string> statuses = RunUntilReports(3);
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(statuses.begin(), statuses.begin() + 3),
              (std::vector<std::string>{"[3, 1]", "[2, 1]", "[0, 3]"}));

    const auto uploads = server->Requests("/uploadzyk");
    ASSERT_EQ(uploads.size(), 2u);
    auto in = uploads[0].fields();
    EXPECT_EQ(in->Int(), 44);
    EXPECT_EQ(in->Int(), 12);
    EXPECT_EQ(in->Int(), 5);
    EXPECT_EQ(in->Int(), 7);
    EXPECT_EQ(in->Int(), 3);
    EXPECT_EQ(in->Text(), "02");
    EXPECT_EQ(in->Text(), "T01");
    EXPECT_EQ(in->Text(), "S01");
    const auto files = peers::ReadNamedFiles(*in);
    EXPECT_TRUE(in->AtEnd());
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].first, "zyk:S01_1.jpg");
    EXPECT_EQ(Str(files[0].second), "CARD-1");
    EXPECT_EQ(files[1].first, "zyk:S01_2.jpg");
    EXPECT_EQ(Str(files[1].second), std::string("C2\0\r\n", 5));
    EXPECT_EQ(files[2].first, "cqk:S01_1_1.jpg");
    EXPECT_EQ(Str(files[2].second), "Q11");

    EXPECT_TRUE(Files(CZyUpload::kWaiting).empty());
    CZyUpload failed;
    ASSERT_EQ(failed.Load(CZyUpload::kFailed, "7_02_3_T01_11_11"), 1);
    EXPECT_EQ(failed.errmsg, "学生不存在请核对");
    // A student without images is not taken as uploaded.
    CZyUpload empty;
    ASSERT_EQ(empty.Load(CZyUpload::kFailed, "7_02_3_T01_12_12"), 1);
    EXPECT_EQ(empty.errmsg, "图片不存在");
    EXPECT_EQ(empty.uploadzt, CZyUpload::kFailed);
    const std::string done = root + "/upload/success/5/12/7/02/3/T01/";
    EXPECT_TRUE(fs::exists(done + "7_02_3_T01_10_10.ini"));
    EXPECT_FALSE(fs::exists(done + "7_02_3_T01_12_12.ini"));
}

// Fields that cannot name the student's folders, or cannot be a class or seat at all, fail the task
// with their reason before any image is read or anything is sent.
TEST_F(ZyUploadThreadTest, ACraftedTaskFailsWithoutAnyFileBeingRead) {
    // Beside the folder that a set number "../x" would name.
    WriteImage(true, "S01", "S01_1.jpg", "SECRET");
    struct Case {
        const char* file;
        const char* bjh;
        const char* tth;
        const char* zwh;
        const char* reason;
    };
    for (const Case& c :
         {Case{"crafted", "3", "../x", "1", "套题号"}, Case{"class", "-5", "T01", "1", "班级号无效:-5"},
          Case{"seat", "3", "T01", "1/2", "座位号无效:1/2"}}) {
        std::ofstream(Folder(CZyUpload::kWaiting) + "/" + c.file + ".ini", std::ios::binary) << fmt::format(
            "[Upload]\r\npc=1\r\nxdh=5\r\nsxh=44\r\nxxh=12\r\nnjh=7\r\nkmh=02\r\nbjh={}\r\nlx=kwzy\r\n"
            "tth={}\r\nzwh={}\r\nksh=S01\r\nzyknum=1\r\nsavesj=\r\nuploadsj=\r\nuploadzt=0\r\nerrmsg=\r\n",
            c.bjh, c.tth, c.zwh);
        CZyUploadThread thread(nullptr);
        std::string error;
        EXPECT_EQ(thread.UploadTask(error, std::string(c.file) + ".ini"), 0) << c.file;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        CZyUpload failed;
        ASSERT_EQ(failed.Load(CZyUpload::kFailed, c.file), 1) << c.file;
        EXPECT_EQ(failed.errmsg, error);
    }
    EXPECT_TRUE(server->Requests("/uploadzyk").empty());
    EXPECT_TRUE(Files(CZyUpload::kWaiting).empty());

    CZyUploadThread thread(nullptr);
    std::string error;
    EXPECT_EQ(thread.UploadTask(error, "gone.ini"), 0);
    EXPECT_EQ(error, "加载上传任务失败");
}

// With the set's success folder unwritable, a card taken by the server is sent once in four passes:
// the task waits with the reason in the statistics, and moves once the folder can be written.
TEST_F(ZyUploadThreadTest, ACardSentButNotFiledIsNotSentAgain) {
    Queue(30, "S01");
    WriteImage(true, "S01", "S01_1.jpg", "CARD");
    const std::string success = CParam::GetHomeworkUploadSuccessDir(Set());
    ASSERT_EQ(chmod(success.c_str(), 0555), 0);
    // The thread keeps the lowered rights of the thread that starts it.
    const auto start = [](CZyUploadThread::Status status) {
        NoPermissionOverride asUser;
        return CZyUploadThread::Start(std::move(status));
    };
    const std::vector<std::string> statuses = ::RunUntilReports(start, 5);
    EXPECT_EQ(statuses[3], "[1, 0]");
    EXPECT_EQ(server->Requests("/uploadzyk").size(), 1u);
    EXPECT_EQ(Files(CZyUpload::kWaiting), std::vector<std::string>{"7_02_3_T01_30_30.ini"});

    CZykUploadTotalDlg dlg(nullptr);
    driver.ExpectDialog(CZykUploadTotalDlg::IDD, [&](ui::UiDialog& d) {
        ASSERT_EQ(dlg.m_waitingList.GetItemCount(), 1);
        EXPECT_EQ(dlg.m_waitingList.GetItemText(0, CZykUploadTotalDlg::kWaitingNoteColumn),
                  "已上传,未能标记完成:" + std::generic_category().message(EACCES));
        Shoot(d, "homework-upload-213-not-filed");
        d.PressButton(ui::IDCANCEL);
    });
    dlg.DoModal();

    chmod(success.c_str(), 0755);
    RunUntilReports(2);
    EXPECT_EQ(server->Requests("/uploadzyk").size(), 1u);
    EXPECT_TRUE(Files(CZyUpload::kWaiting).empty());
    EXPECT_TRUE(fs::exists(success + "/7_02_3_T01_30_30.ini"));
}

TEST_F(ZyUploadThreadTest, AnImageThatCannotBeReadLeavesTheTaskWaiting) {
    Queue(20, "S01");
    const std::string image = WriteImage(false, "S01", "S01_1_1.jpg", "Q");
    ASSERT_EQ(chmod(image.c_str(), 0), 0);
    const std::string before = Text(Folder(CZyUpload::kWaiting) + "/7_02_3_T01_20_20.ini");
    CZyUploadThread thread(nullptr);
    std::string error = "earlier";
    {
        NoPermissionOverride asUser;
        EXPECT_EQ(thread.UploadTask(error, "7_02_3_T01_20_20.ini"), 0);
    }
    EXPECT_EQ(error, "earlier");
    EXPECT_TRUE(server->Requests("/uploadzyk").empty());
    EXPECT_EQ(Text(Folder(CZyUpload::kWaiting) + "/7_02_3_T01_20_20.ini"), before);
    EXPECT_EQ(CZyUploadThread::CountFailedTasks(), 0);
}

TEST_F(ZyUploadThreadTest, AStopDuringThePauseEndsTheThreadWithinAStep) {
    CZyUploadThread::SetPauses(20, 60, 50);
    std::atomic<int> reports{0};
    auto thread = CZyUploadThread::Start([&](int, int) { ++reports; });
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(ui::UiApp::PumpUntil([&] { return reports.load() > 0; }, 10000));
    ui::UiApp::PumpFor(120);
    const auto asked = std::chrono::steady_clock::now();
    auto* raw = thread.get();
    thread->RequestStop();
    ASSERT_TRUE(ui::UiApp::PumpUntil([&] { return raw->Done(); }, 10000));
    // Well inside the 3 s pause: the stop was seen at the next of its 50 ms steps.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1000));
    EXPECT_EQ(reports.load(), 1);
}

TEST_F(ZyUploadThreadTest, AScreenClosedDuringARequestLeavesItToTheApplication) {
    Queue(40, "S01");
    Queue(41, "S02");
    WriteImage(true, "S01", "S01_1.jpg", "CARD");
    WriteImage(true, "S02", "S02_1.jpg", "CARD");
    server->Script("/uploadzyk", held.Hold(peers::Reply().Int(1).Text("")));
    // The screen's button, shown by posts for the screen as owner.
    auto* screen = new QLabel();
    auto thread = CZyUploadThread::Start(
        CZyUploadThread::PostedTo(ui::UiOwner(screen), [screen](int waiting, int failed) {
            screen->setText(QString::fromStdString(fmt::format("上传情况 [{}, {}]", waiting, failed)));
        }));
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(held.WaitArrived(1, 10000));
    ASSERT_TRUE(ui::UiApp::PumpUntil([&] { return screen->text() == "上传情况 [2, 0]"; }, 10000));

    const auto closing = std::chrono::steady_clock::now();
    CZyUploadThread::Stop(thread);
    EXPECT_GE(std::chrono::steady_clock::now() - closing, std::chrono::milliseconds(4900));
    delete screen;
    ui::UiWorker* worker = ui::UiAppWorkers::Find(CZyUploadThread::kWorkerName);
    ASSERT_NE(worker, nullptr);
    EXPECT_TRUE(worker->Running());
    // A screen opened meanwhile runs without a thread of its own: the worker is still busy.
    EXPECT_EQ(CZyUploadThread::Start(nullptr), nullptr);

    held.Release();
    ASSERT_TRUE(ui::UiApp::PumpUntil([&] { return !worker->Running(); }, 10000));
    // The request ended the task; the thread stopped before the next one, and its post for the
    // closed screen was dropped.
    EXPECT_EQ(Files(CZyUpload::kWaiting), std::vector<std::string>{"7_02_3_T01_41_41.ini"});
    EXPECT_EQ(server->Requests("/uploadzyk").size(), 1u);
    ui::UiApp::PumpFor(50);
}

TEST_F(ZyUploadThreadTest, TheDemoServerTakesASaveAndItsUploads) {
    TempDir data;
    std::string error;
    ASSERT_TRUE(
        peers::DemoFolder::InstallCopy(fs::path(TESSAL_DEMO_DIR) / "server", data.str(), *server, error))
        << error;
    WriteImage(true, "S01", "S01_1.jpg", "CARD");
    WriteImage(false, "S01", "S01_1_1.jpg", "Q");
    WriteImage(true, "S02", "S02_1.jpg", "CARD");
    const std::vector<HomeworkSave::Row> rows{{"1", "S01", "1", "扫描完成", "", "8"},
                                              {"2", "S02", "1", "扫描完成", "", "6"}};
    HomeworkSave save;
    EXPECT_EQ(
        save.Save("t001", Set(), rows, [](const std::string&) { return true; }).rfind("作业保存成功！", 0),
        0u);

    std::atomic<int> waiting{-1};
    auto thread = CZyUploadThread::Start([&](int w, int) { waiting = w; });
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(ui::UiApp::PumpUntil(
        [&] { return server->Requests("/uploadzyk").size() == 2 && waiting == 0; }, 20000));
    CZyUploadThread::Stop(thread);
    auto in = server->Requests("/uploadzyk")[0].fields();
    for (int i = 0; i < 7; ++i)
        in->Text();
    EXPECT_EQ(in->Text(), "S01");
    EXPECT_EQ(peers::ReadNamedFiles(*in).size(), 2u);
    EXPECT_TRUE(Files(CZyUpload::kWaiting).empty());
    EXPECT_EQ(CZyUploadThread::CountFailedTasks(), 0);
}
