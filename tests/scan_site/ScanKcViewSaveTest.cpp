// The site screen's saves: F4 with the filing of partly scanned examinees and the queueing of
// upload tasks, the save of the end-of-run dialog, the re-save of one examinee (F5), and the upload
// statistics dialog 204.
#include "ScanKcViewFixture.h"

#include "common/DtkMapRecord.h"
#include "platform/ui/UiLayout.h"
#include "scan_site/CKcUpload.h"
#include "scan_site/CKcUploadTotalDlg.h"
#include "tests/app/ReadOnlyFolder.h"
#include "tests/app/RequeueCommandScript.h"
#include "tests/peers/server/ServletScripts.h"

#include <QTest>

#include <sys/stat.h>

#include <set>

namespace {

class KcSaveTest : public ScanKcViewTest {
protected:
    void SetUp() override {
        ScanKcViewTest::SetUp();
        server->Script("/rescansave", peers::Reply().Int(1).Text("ok").Int(1));
        server->Script("/syxxcenter", peers::Reply().Int(1).Text("").Text("TOKEN"));
    }
    static void MakeBatches(int count) {
        for (int i = 0; i < count; ++i) {
            std::string error;
            ASSERT_TRUE(CPc::NewBatch(2026, "01", 1001, error)) << error;
        }
    }
    // Five examinees: 900001, 900002, 900004 and 900005 complete, 900003 with pages 1, 2 and 4 of four.
    void FillRows(CScanKcView& view) {
        CSortListCtrl& list = view.ExamineeList();
        for (int i = 1; i <= 5; ++i) {
            KS ks;
            ks.zwh = i;
            ks.ksh = fmt::format("2026000{}", i);
            ks.ksh2 = fmt::format("90000{}", i);
            ks.xm = fmt::format("考生{}", i);
            ks.ab = "A";
            ks.qkflag = "0";
            ks.kgstr1248 = "1:ABCDA";
            ks.bh = 1;
            const int row = view.AddExamineeRow(ks, true);
            list.SetItemText(row, CScanKcView::kColAnswerCodes, "1:ABCDA");
        }
        list.SetItemText(2, CScanKcView::kColState, "正在扫描");
        list.SetItemText(2, CScanKcView::kColProgress, "1101");
    }
    // The only site opened with the rows of FillRows; null when it did not open.
    CScanKcView* OpenFilled() {
        AnswerSites(1);
        CScanKcView* view = OpenSite();
        if (view != nullptr)
            FillRows(*view);
        return view;
    }
    // A backup image of batch for the partly scanned examinee's page, in its answer-card map.
    static std::string BackupPage(int batch, int page, int n) {
        const std::string name = fmt::format("10{:02}_{}{:03}_36000000.jpg", n, 100 + batch, n);
        std::ofstream(CParam::GetBatchBackupDir(2026, "01", 1001, batch) + "/" + name) << "IMG";
        DtkMapRecord map;
        map.Open(2026, "01", "900003");
        map.Load();
        map.SetValue(std::to_string(page), name);
        EXPECT_EQ(map.Save(), 1);
        return name;
    }
    static std::vector<std::string> Tasks(int kind = CKcUpload::kWaiting) {
        return CUtils::ListFiles(CKcUpload::GetFolder(2026, "01", kind), ".ini");
    }
    void AnswerSaveQuestions() {
        driver.ExpectMessageBox(ui::IDYES, "确实要保存数据吗?");
        driver.ExpectMessageBox(ui::IDYES, "第3行的考生20260003有未扫完的试卷,要继续保存吗?");
    }
};

} // namespace

TEST_F(KcSaveTest, F4SendsTheCompleteExamineesFilesThePartOneAndQueuesThem) {
    user.center.flag = 1;
    AnswerSites(1);
    MakeBatches(2);
    const std::string earlier = "1009_101009_36000000.jpg";
    std::ofstream(CParam::GetBatchErrorDir(2026, "01", 1001, 1) + "/" + earlier) << "ERR";
    const std::vector<std::string> pages = {BackupPage(1, 1, 1), BackupPage(1, 2, 2), BackupPage(2, 4, 3)};
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    FillRows(*view);

    AnswerSaveQuestions();
    driver.ExpectMessageBox(ui::IDOK, "保存扫描数据成功!");
    QTest::keyClick(view->Widget(), Qt::Key_F4);

    const auto saves = server->Requests("/rescansave");
    ASSERT_EQ(saves.size(), 1u);
    const peers::SaveRequest save = peers::ParseSaveRequest(saves[0]);
    EXPECT_NE(std::find(save.head.begin(), save.head.end(), "kcscansave"), save.head.end());
    ASSERT_EQ(save.rows.size(), 4u);
    std::set<std::string> sent;
    for (const auto& row : save.rows)
        sent.insert(row[1]);
    EXPECT_EQ(sent, (std::set<std::string>{"900001", "900002", "900004", "900005"}));

    // The partly scanned examinee's pages are error images of their batches.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const int batch = i < 2 ? 1 : 2;
        const std::string error = CParam::GetBatchErrorDir(2026, "01", 1001, batch);
        EXPECT_TRUE(fs::exists(error + "/" + pages[i])) << pages[i];
        EXPECT_FALSE(fs::exists(CParam::GetBatchBackupDir(2026, "01", 1001, batch) + "/" + pages[i]));
        EXPECT_EQ(SideText(error + "/" + pages[i].substr(0, pages[i].find('.')) + ".ini", "msg"),
                  "部分已扫描图片");
    }

    // One registration per batch with error images, one centre task per image, four examinee tasks,
    // all of one stamp.
    const auto centre = server->Requests("/syxxcenter");
    ASSERT_EQ(centre.size(), 2u);
    auto first = centre[0].fields();
    EXPECT_EQ(first->Int(), 21);
    EXPECT_EQ(first->Int(), 2026);
    EXPECT_EQ(first->Text(), "01");
    EXPECT_EQ(first->Int(), 1001);
    EXPECT_EQ(first->Text(), "1");
    EXPECT_EQ(first->Int(), 3);
    const std::vector<std::string> tasks = Tasks();
    ASSERT_EQ(tasks.size(), 8u);
    std::set<std::string> stamps, examinees, centreTasks;
    for (const std::string& name : tasks) {
        CKcUpload task;
        ASSERT_EQ(task.Load(2026, "01", name, CKcUpload::kWaiting), 1);
        stamps.insert(std::to_string(task.pc));
        (task.fnty == CKcUpload::kCentreTask ? centreTasks : examinees).insert(task.ksh);
    }
    EXPECT_EQ(stamps.size(), 1u);
    EXPECT_EQ(examinees, (std::set<std::string>{"900001", "900002", "900004", "900005"}));
    EXPECT_EQ(centreTasks.count(earlier + ".1001.TOKEN"), 1u);
    EXPECT_EQ(centreTasks.size(), 4u);
    for (int batch : {1, 2}) {
        CPc stored;
        stored.Init(2026, "01", 1001, batch);
        ASSERT_EQ(stored.Load(), 1);
        EXPECT_EQ(stored.upload_error, 1);
    }
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);

    // The batches are registered once: a second save, of no examinee, registers nothing.
    driver.ExpectMessageBox(ui::IDYES, "确实要保存数据吗?");
    QTest::keyClick(view->Widget(), Qt::Key_F4);
    EXPECT_EQ(server->Requests("/syxxcenter").size(), 2u);
    EXPECT_EQ(server->Requests("/rescansave").size(), 1u);
    EXPECT_EQ(Tasks().size(), 8u);
}

// The third of five tasks cannot be written (its number cannot name a file): the other four are
// queued, one message names the third, and the save ends. The empty list sends nothing again; the
// same examinees scanned and saved again leave one waiting task each.
TEST_F(KcSaveTest, ATaskThatCannotBeWrittenDoesNotStopTheOthers) {
    AnswerSites(1);
    MakeBatches(1);
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    const auto fill = [&] {
        FillRows(*view);
        CSortListCtrl& list = view->ExamineeList();
        list.SetItemText(2, CScanKcView::kColState, "已完成");
        list.SetItemText(2, CScanKcView::kColProgress, "1111");
        list.SetItemText(2, CScanKcView::kColStorageNo, "9000/03");
    };
    fill();
    driver.ExpectMessageBox(ui::IDYES, "确实要保存数据吗?");
    driver.ExpectMessageBox(ui::IDOK, "保存扫描数据成功!");
    driver.ExpectMessageBox(ui::IDOK, "保存上传任务失败,以下考生或错误图片未加入上传队列:\n9000/03");
    view->PressButton(1024);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
    EXPECT_TRUE(view->GetDlgItem(1024).IsWindowEnabled());
    const std::vector<std::string> first = Tasks();
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(server->Requests("/rescansave").size(), 1u);

    // Nothing is left to send.
    driver.ExpectMessageBox(ui::IDYES, "确实要保存数据吗?");
    view->PressButton(1024);
    EXPECT_EQ(server->Requests("/rescansave").size(), 1u);
    EXPECT_EQ(Tasks(), first);

    // Scanned again: the new tasks replace those still waiting.
    fill();
    driver.ExpectMessageBox(ui::IDYES, "确实要保存数据吗?");
    driver.ExpectMessageBox(ui::IDOK, "保存扫描数据成功!");
    driver.ExpectMessageBox(ui::IDOK, "保存上传任务失败,以下考生或错误图片未加入上传队列:\n9000/03");
    view->PressButton(1024);
    const std::vector<std::string> second = Tasks();
    ASSERT_EQ(second.size(), 4u);
    std::set<std::string> examinees;
    for (const std::string& name : second) {
        CKcUpload task;
        ASSERT_EQ(task.Load(2026, "01", name, CKcUpload::kWaiting), 1);
        examinees.insert(task.ksh);
        EXPECT_EQ(std::find(first.begin(), first.end(), name), first.end()) << name;
    }
    EXPECT_EQ(examinees, (std::set<std::string>{"900001", "900002", "900004", "900005"}));
}

// With the centre on and a queue that cannot be written, the save still ends: the batch's error
// images were registered, so the next save registers them no more and sends no examinee twice.
TEST_F(KcSaveTest, AFailedQueueingRegistersAndSendsOnce) {
    user.center.flag = 1;
    AnswerSites(1);
    MakeBatches(1);
    std::ofstream(CParam::GetBatchErrorDir(2026, "01", 1001, 1) + "/1009_101009_36000000.jpg") << "ERR";
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    FillRows(*view);
    const std::string waiting = CKcUpload::GetFolder(2026, "01", CKcUpload::kWaiting);
    ASSERT_EQ(chmod(waiting.c_str(), 0555), 0);
    {
        NoPermissionOverride asUser;
        AnswerSaveQuestions();
        driver.ExpectMessageBox(ui::IDOK, "保存扫描数据成功!");
        driver.ExpectMessageBox(ui::IDOK, "保存上传任务失败,以下考生或错误图片未加入上传队列:\n"
                                          "1009_101009_36000000.jpg\n900001\n900002\n900004\n900005");
        view->PressButton(1024);
    }
    chmod(waiting.c_str(), 0755);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
    EXPECT_TRUE(Tasks().empty());
    EXPECT_EQ(server->Requests("/syxxcenter").size(), 1u);
    CPc batch;
    batch.Init(2026, "01", 1001, 1);
    ASSERT_EQ(batch.Load(), 1);
    EXPECT_EQ(batch.upload_error, 1);

    driver.ExpectMessageBox(ui::IDYES, "确实要保存数据吗?");
    view->PressButton(1024);
    EXPECT_EQ(server->Requests("/syxxcenter").size(), 1u);
    EXPECT_EQ(server->Requests("/rescansave").size(), 1u);
}

TEST_F(KcSaveTest, SaveAfterARunKeepsTheExamineesWithAMissingPage) {
    AnswerSites(1);
    const Examinee& first = examinees[0];
    Feed({Page(0, first.shown), Page(1, first.shown), Page(0, examinees[1].shown)});
    CScanKcView* view = OpenSite();
    ASSERT_NE(view, nullptr);
    ExpectBatchEnd(1364); // "保存后暂停-F3"
    view->PressButton(1002);

    const auto saves = server->Requests("/rescansave");
    ASSERT_EQ(saves.size(), 1u);
    ASSERT_EQ(peers::ParseSaveRequest(saves[0]).rows.size(), 1u);
    ASSERT_EQ(Tasks().size(), 1u);
    EXPECT_NE(Tasks()[0].find(first.storage), std::string::npos);
    ASSERT_EQ(view->ExamineeList().GetItemCount(), 1);
    EXPECT_EQ(view->ExamineeList().GetItemText(0, CScanKcView::kColStorageNo), examinees[1].storage);
}

TEST_F(KcSaveTest, TheStatisticsDialogRequeuesAndDeletes) {
    for (int pc : {1, 2, 3}) {
        CKcUpload task;
        task.pc = pc;
        task.ksh = fmt::format("90000{}", pc);
        task.savesj = fmt::format("8:0:{} 2026-6-7", pc);
        task.uploadsj = "9:0:0 2026-6-7";
        task.errmsg = "图片不存在";
        task.uploadzt = CKcUpload::kStateFailed;
        ASSERT_EQ(task.Save(2026, "01", CKcUpload::kFailed), 1);
    }
    CKcUpload centre;
    centre.pc = 4;
    centre.ksh = "1005_101003_36000000.jpg.1001.T";
    centre.fnty = CKcUpload::kCentreTask;
    ASSERT_EQ(centre.Save(2026, "01", CKcUpload::kSucceeded), 1);
    std::ofstream(CKcUpload::GetFolder(2026, "01", CKcUpload::kFailed) + "/5_broken.ini") << "not a task";

    CKcUploadTotalDlg dlg(nullptr);
    dlg.m_testh = 2026;
    dlg.m_kmh = "01";
    driver.ExpectDialog(CKcUploadTotalDlg::IDD, [&](ui::UiDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1416), "4");
        EXPECT_EQ(dlg.m_failedList.GetItemCount(), 4);
        EXPECT_EQ(dlg.m_succeededList.GetItemText(0, 0), "1005_101003_36000000");
        Shoot(d, "site-upload-204");

        RequeueFirstTwoFailed(driver, d, dlg.m_failedList, 4);
        EXPECT_EQ(d.GetDlgItemText(1415), "2");
        ASSERT_EQ(dlg.m_waitingList.GetItemCount(), 2);
        EXPECT_EQ(dlg.m_waitingList.GetItemText(0, 1), "8:0:1 2026-6-7");
        CKcUpload back;
        ASSERT_EQ(back.Load(2026, "01", "2_900002", CKcUpload::kWaiting), 1);
        EXPECT_EQ(back.uploadsj, "");
        EXPECT_EQ(back.errmsg, "");
        EXPECT_EQ(back.uploadzt, 0);

        // A folder the tasks cannot be deleted from is reported, not announced as done.
        const std::string failed = CKcUpload::GetFolder(2026, "01", CKcUpload::kFailed);
        ASSERT_EQ(chmod(failed.c_str(), 0555), 0);
        {
            NoPermissionOverride asUser;
            driver.ExpectMessageBox(ui::IDYES, "确实要删除全部上传失败的学生吗?");
            driver.ExpectMessageBox(ui::IDOK, "以下任务未能删除:\n3_900003");
            d.SendCommand(32870);
        }
        chmod(failed.c_str(), 0755);
        EXPECT_TRUE(fs::exists(failed + "/3_900003.ini"));

        // A row whose file has gone since the refresh has nothing to re-queue.
        fs::remove(failed + "/3_900003.ini");
        dlg.m_failedList.SelectRow(0);
        driver.ExpectMessageBox(ui::IDYES, "确实要重新上传所选上传失败的学生吗?");
        driver.ExpectMessageBox(ui::IDOK, "重新上传所选学生成功");
        d.SendCommand(32855);
        EXPECT_EQ(dlg.m_failedList.GetItemCount(), 1);

        // A centre task goes back by its shown number and batch.
        dlg.m_succeededList.SelectRow(0);
        driver.ExpectMessageBox(ui::IDYES, "确实要重新上传所选上传成功的学生吗?");
        driver.ExpectMessageBox(ui::IDOK, "重新上传所选学生成功");
        d.SendCommand(32872);
        EXPECT_EQ(dlg.m_succeededList.GetItemCount(), 0);
        d.PressButton(1033);
    });
    dlg.DoModal();
    EXPECT_TRUE(
        fs::exists(CKcUpload::GetFolder(2026, "01", CKcUpload::kWaiting) + "/4_1005_101003_36000000.ini"));
}

// F5 re-sends the selected examinee's answers as the room screen does: a plain re-scan save under
// the number of column 12, with the whole recognition map and no log entry. Nothing is queued and
// the screen keeps its rows, so that F4 still sends and queues the examinee.
TEST_F(KcSaveTest, F5ResavesTheSelectedExamineeAndQueuesNothing) {
    user.lb = 2;
    CScanKcView* view = OpenFilled();
    ASSERT_NE(view, nullptr);
    view->SetRecognitionString("900001", "{1}r1{1}");
    view->SetRecognitionString("900002", "{1}r2{1}");
    CSortListCtrl& list = view->ExamineeList();
    list.SetItemText(1, CScanKcView::kColAnswerCodes, " ");

    driver.ExpectMessageBox(ui::IDOK, "请选择考生!");
    QTest::keyClick(view->Widget(), Qt::Key_F5);
    list.SelectRow(1);
    driver.ExpectMessageBox(ui::IDOK, "客观答案为空,不能保存!");
    QTest::keyClick(view->Widget(), Qt::Key_F5);
    list.SelectRow(1, false);
    list.SelectRow(0);
    driver.ExpectMessageBox(ui::IDNO, "确实要保存所选考生:20260001的客观答案吗?");
    EXPECT_TRUE(view->SendCommand(32819));
    EXPECT_TRUE(server->Requests("/rescansave").empty());

    driver.ExpectMessageBox(ui::IDYES, "确实要保存所选考生:20260001的客观答案吗?");
    driver.ExpectMessageBox(ui::IDOK, "保存考生900001客观答案成功!");
    QTest::keyClick(view->Widget(), Qt::Key_F5);
    const auto saves = server->Requests("/rescansave");
    ASSERT_EQ(saves.size(), 1u);
    const peers::SaveRequest save = peers::ParseSaveRequest(saves[0]);
    ASSERT_GE(save.head.size(), 3u);
    EXPECT_EQ(save.head[2], user.userid) << "not the site batch marker";
    ASSERT_EQ(save.rows.size(), 1u);
    EXPECT_EQ(save.rows[0][1], "900001");
    EXPECT_TRUE(save.logs.empty());
    EXPECT_EQ(save.results.size(), 2u);
    EXPECT_TRUE(Tasks().empty());
    EXPECT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(view->GetRecognitionString("900002"), "{1}r2{1}");
    EXPECT_EQ(view->GetRecognitionString("900009"), "");
}

// A refusal is shown with its code and text; the rows stay.
TEST_F(KcSaveTest, F5ShowsTheRefusal) {
    server->Script("/rescansave", peers::MakeFailure(-4, "考生已锁定"));
    user.lb = 5;
    CScanKcView* view = OpenFilled();
    ASSERT_NE(view, nullptr);
    view->ExamineeList().SelectRow(3);
    driver.ExpectMessageBox(ui::IDYES, "确实要保存所选考生:20260004的客观答案吗?");
    driver.ExpectMessageBox(ui::IDOK, "返回代码: -4 \n信息: 考生已锁定");
    QTest::keyClick(view->Widget(), Qt::Key_F5);
    EXPECT_EQ(server->Requests("/rescansave").size(), 1u);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 5);
    EXPECT_TRUE(Tasks().empty());
}

namespace {

void CollectCommands(const ui::UiMenuSpec& menu, std::set<int>& ids) {
    ids.insert(menu.id);
    for (const ui::UiMenuSpec& item : menu.items)
        CollectCommands(item, ids);
}

} // namespace

// Only the rescan accounts re-save one examinee. The site has no save of all scanned examinees, no
// data collection and no stash: neither its command map nor its menus and the main menu know them.
TEST_F(KcSaveTest, TheSiteOffersNeitherStashNorBigRoomSave) {
    user.lb = 1;
    CScanKcView* view = OpenFilled();
    ASSERT_NE(view, nullptr);
    view->ExamineeList().SelectRow(0);
    driver.ExpectMessageBox(ui::IDOK, "只有重扫帐号才允许保存一个学生的客观答案");
    QTest::keyClick(view->Widget(), Qt::Key_F5);
    EXPECT_TRUE(server->Requests("/rescansave").empty());

    std::set<int> offered;
    for (int menu : {128, 166, 190, 192, 193}) {
        const auto spec = ui::UiLayout::LoadMenu(menu);
        ASSERT_TRUE(spec) << menu;
        CollectCommands(*spec, offered);
    }
    EXPECT_TRUE(view->HasCommandHandler(32819));
    for (int id : {32842, 32828, 32785, 1246}) {
        EXPECT_FALSE(view->HasCommandHandler(id)) << id;
        EXPECT_EQ(offered.count(id), 0u) << id;
    }
}
