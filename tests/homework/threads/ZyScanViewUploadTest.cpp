// The homework screen with its upload thread against the marking-server double, pauses shortened:
// a save uploaded in the background and counted on button 1121, the statistics it opens, the exit
// questions, and a screen closed while a request is held open and opened again.
#include "ZyScanViewFixture.h"

#include "common/CUtils.h"
#include "homework/CZyUpload.h"
#include "homework/CZyUploadThread.h"
#include "homework/CZykUploadTotalDlg.h"
#include "platform/ui/UiAppWorkers.h"
#include "platform/ui/UiWorker.h"
#include "tests/app/UploadThreadReports.h"
#include "tests/peers/server/HeldReplies.h"
#include "tests/peers/server/ServletScripts.h"

#include <algorithm>
#include <chrono>

namespace {

class ZyScanViewUploadTest : public ZyScanViewTest {
protected:
    void SetUp() override {
        ZyScanViewTest::SetUp();
        CZyUploadThread::SetPauses(1, 3, 5);
        server->Script("/savezy", peers::Reply().Int(1).Text("保存成功"));
        server->Script("/uploadzyk", peers::Reply().Int(1).Text("上传成功"));
    }
    void TearDown() override {
        held.Release();
        CloseScreensAndJoinUploads(frame);
        ZyScanViewTest::TearDown();
    }
    // A task of the screen's set, written straight into the queue.
    static void Queue(int pc, const std::string& ksh, const std::string& zwh, int state) {
        CZyUpload task;
        task.tt.xdh = 12;
        task.tt.sxh = 1;
        task.tt.xxh = 3301;
        task.tt.njh = 2013;
        task.tt.bjh = 5;
        task.tt.kmh = "02";
        task.tt.tth = "T15";
        task.pc = pc;
        task.ksh = ksh;
        task.zwh = zwh;
        task.savesj = CParam::GetNowText();
        task.uploadzt = state;
        if (state == CZyUpload::kFailed)
            task.errmsg = "学生不存在";
        ASSERT_EQ(task.Save(state), 1);
    }
    static std::vector<std::string> Tasks(int state) {
        return CUtils::ListFiles(CZyUpload().GetFolder(state), ".ini");
    }
    std::string Button(CZyScanView& view) { return view.GetDlgItemText(1121); }
    static std::uintmax_t Size(const std::string& path) { return fs::file_size(path); }

    peers::HeldReplies held;
};

} // namespace

TEST_F(ZyScanViewUploadTest, ASaveIsUploadedInTheBackgroundAndCountedOnTheButton) {
    Feed({Card(0, "01", "1", {"2", "1", "0"}), Card(0, "02", "1", {"2", "2", "2", "1", "0"})});
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->UploadThread(), nullptr);
    ASSERT_TRUE(ui::UiApp::PumpUntil([&] { return Button(*view) == "上传情况 [0, 0]"; }, 10000));
    Scan(*view);
    driver.ExpectMessageBox(ui::IDYES, "已扫描的学生有2,\n确实要保存吗?");
    driver.ExpectMessageBox(
        ui::IDOK, "作业保存成功！\n学生作业卡图片已在后台上传!\n退出系统时注意检查下图片是否已上传完成");
    view->PressButton(1024);

    ASSERT_TRUE(ui::UiApp::PumpUntil(
        [&] {
            return server->Requests("/uploadzyk").size() == 2 && Tasks(CZyUpload::kWaiting).empty() &&
                   Button(*view) == "上传情况 [0, 0]";
        },
        20000));
    // Each student's card and question images, cards first, with their bare names and sizes.
    const auto uploads = server->Requests("/uploadzyk");
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string ksh = i == 0 ? "S1" : "S2";
        auto in = uploads[i].fields();
        EXPECT_EQ(in->Int(), 1);
        EXPECT_EQ(in->Int(), 3301);
        EXPECT_EQ(in->Int(), 12);
        EXPECT_EQ(in->Int(), 2013);
        EXPECT_EQ(in->Int(), 5);
        EXPECT_EQ(in->Text(), "02");
        EXPECT_EQ(in->Text(), "T15");
        EXPECT_EQ(in->Text(), ksh);
        std::vector<std::string> names;
        for (const auto& [name, bytes] : peers::ReadNamedFiles(*in)) {
            names.push_back(name);
            const std::string folder = name.substr(0, 3) + "/" + ksh + "/";
            EXPECT_EQ(bytes.size(), Size(SetDir(folder + name.substr(4)))) << name;
        }
        EXPECT_TRUE(in->AtEnd());
        std::vector<std::string> expected{"zyk:" + ksh + "_1.jpg"};
        for (int q = 1; q <= (i == 0 ? 3 : 5); ++q)
            expected.push_back(fmt::format("cqk:{}_{}_1.jpg", ksh, q));
        EXPECT_EQ(names, expected);
    }
    // Both tasks of the one save are filed as done under the set's levels, with one stamp.
    const std::vector<std::string> done =
        CUtils::ListFiles(CParam::PICDIR.get() + "/upload/success/12/3301/2013/02/5/T15", ".ini");
    ASSERT_EQ(done.size(), 2u);
    const std::string stamp = done[0].substr(done[0].rfind('_'));
    EXPECT_EQ(done[0], "2013_02_5_T15_1" + stamp);
    EXPECT_EQ(done[1], "2013_02_5_T15_2" + stamp);
    Shoot(*view, "homework-screen-after-upload");

    // A failed task beside them: the statistics list it, and the exit question names the count.
    Queue(7, "S3", "3", CZyUpload::kFailed);
    driver.ExpectDialog(CZykUploadTotalDlg::IDD, [](ui::UiDialog& d) {
        auto& dlg = dynamic_cast<CZykUploadTotalDlg&>(d);
        EXPECT_EQ(d.GetDlgItemText(1440), "0");
        EXPECT_EQ(d.GetDlgItemText(1441), "1");
        EXPECT_EQ(dlg.m_waitingList.GetItemCount(), 0);
        ASSERT_EQ(dlg.m_failedList.GetItemCount(), 1);
        EXPECT_EQ(dlg.m_failedList.GetItemText(0, CZykUploadTotalDlg::kFailedFileColumn),
                  "2013_02_5_T15_3_7.ini");
        Shoot(d, "homework-upload-statistics");
        d.PressButton(ui::IDCANCEL); // "退出"
    });
    view->PressButton(1121);

    // No keeps the screen.
    driver.ExpectMessageBox(ui::IDNO, "有上传失败的作业卡:1,\n确实要退出作业扫描吗?");
    EXPECT_FALSE(frame->ScreenFrame(Screen::HomeworkScan)->SendClose());
    EXPECT_NE(frame->ScreenFrame(Screen::HomeworkScan), nullptr);
    fs::remove(CZyUpload().GetFolder(CZyUpload::kFailed) + "/" + Tasks(CZyUpload::kFailed).at(0));
    driver.ExpectMessageBox(ui::IDYES, "确实要退出作业扫描吗");
    ASSERT_TRUE(frame->ScreenFrame(Screen::HomeworkScan)->SendClose());
    EXPECT_EQ(frame->ScreenFrame(Screen::HomeworkScan), nullptr);
}

TEST_F(ZyScanViewUploadTest, AScreenClosedDuringARequestLeavesItToTheApplication) {
    Queue(40, "S1", "1", CZyUpload::kWaiting);
    std::ofstream(CParam::GetHomeworkCardDir("02", 12, 1, 3301, 2013, 5, "T15", "S1") + "/S1_1.jpg")
        << "CARD";
    Queue(41, "S2", "2", CZyUpload::kFailed);
    server->Script("/uploadzyk", held.Hold(peers::Reply().Int(1).Text("")));
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(held.WaitArrived(1, 10000));
    ASSERT_TRUE(ui::UiApp::PumpUntil([&] { return Button(*view) == "上传情况 [1, 1]"; }, 10000));

    // A waiting task asks its own question, failed ones besides; No keeps the screen.
    driver.ExpectMessageBox(ui::IDNO, "有未上传的作业卡,\n确实要退出作业扫描吗?");
    EXPECT_FALSE(frame->ScreenFrame(Screen::HomeworkScan)->SendClose());
    ASSERT_NE(frame->ScreenFrame(Screen::HomeworkScan), nullptr);

    driver.ExpectMessageBox(ui::IDYES, "有未上传的作业卡,\n确实要退出作业扫描吗?");
    const auto closing = std::chrono::steady_clock::now();
    ASSERT_TRUE(frame->ScreenFrame(Screen::HomeworkScan)->SendClose());
    EXPECT_EQ(frame->ScreenFrame(Screen::HomeworkScan), nullptr);
    EXPECT_GE(std::chrono::steady_clock::now() - closing, std::chrono::milliseconds(4900));
    ui::UiWorker* worker = ui::UiAppWorkers::Find(CZyUploadThread::kWorkerName);
    ASSERT_NE(worker, nullptr);
    EXPECT_TRUE(worker->Running());

    // A screen opened meanwhile waits for the worker, which ends the closed screen's request first.
    CZyScanView* again = OpenScreen();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->UploadThread(), nullptr);
    // Its own save while the request is held: the saves wait, and the exit question counts them.
    Feed({Card(0, "03", "1", {"2", "1", "0"}), Card(0, "04", "1", {"1"})});
    Scan(*again);
    driver.ExpectMessageBox(ui::IDYES, "已扫描的学生有2,\n确实要保存吗?");
    driver.ExpectMessageBox(
        ui::IDOK, "作业保存成功！\n学生作业卡图片已在后台上传!\n退出系统时注意检查下图片是否已上传完成");
    again->PressButton(1024);
    EXPECT_EQ(Tasks(CZyUpload::kWaiting).size(), 3u);
    driver.ExpectMessageBox(ui::IDNO, "有未上传的作业卡,\n确实要退出作业扫描吗?");
    EXPECT_FALSE(frame->ScreenFrame(Screen::HomeworkScan)->SendClose());

    // Once the request ends, the new screen's thread sends its saves, each once.
    held.Release();
    ASSERT_TRUE(ui::UiApp::PumpUntil(
        [&] {
            return again->UploadThread() != nullptr && Tasks(CZyUpload::kWaiting).empty() &&
                   Button(*again) == "上传情况 [0, 1]";
        },
        20000));
    std::vector<std::string> sent;
    for (const auto& request : server->Requests("/uploadzyk")) {
        auto in = request.fields();
        for (int i = 0; i < 7; ++i)
            in->Text();
        sent.push_back(in->Text());
    }
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"S1", "S3", "S4"}));
    driver.ExpectMessageBox(ui::IDYES, "有上传失败的作业卡:1,\n确实要退出作业扫描吗?");
    ASSERT_TRUE(frame->ScreenFrame(Screen::HomeworkScan)->SendClose());
}
