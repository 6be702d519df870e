/*
 * Checks the dialog that lists failed and waiting upload tasks, and the layout of the upload
 * progress dialog. Tasks are saved as files in the failed and waiting folders first; the dialog is
 * then driven from a callback that runs inside DoModal, and the folders are compared once it has
 * closed. Command 32869 requeues all failed tasks and 32870 deletes them, each after a question
 * that must be queued beforehand.
 */
#include "HomeworkFixture.h"

#include "common/CUtils.h"
#include "homework/CZykUploadDlg.h"
#include "homework/CZykUploadTotalDlg.h"
#include "platform/ui/UiIds.h"
#include "tests/app/ReadOnlyFolder.h"
#include "tests/app/RequeueCommandScript.h"

#include <sys/stat.h>

namespace {

class ZykUploadTotalDlgTest : public HomeworkTest {
protected:
    // Saves one failed task. The error text and upload time are filled in so that a test can see
    // requeuing clear them. It returns void because ASSERT_EQ needs that.
    static void Failed(int pc, const std::string& ksh) {
        CZyUpload task = Task(pc, ksh, std::to_string(pc));
        task.uploadzt = CZyUpload::kFailed;
        task.uploadsj = "9:6:0 2026-6-7";
        task.errmsg = "学生不存在";
        ASSERT_EQ(task.Save(CZyUpload::kFailed), 1);
    }
};

} // namespace

TEST_F(ZykUploadTotalDlgTest, TheFailedTasksAreRequeuedAndDeleted) {
    for (int pc : {1, 2, 3, 4})
        Failed(pc, fmt::format("S0{}", pc));
    ASSERT_EQ(Task(9, "S09", "9").Save(CZyUpload::kWaiting), 1);
    // A task file that cannot be read is counted but not listed.
    const std::string broken = Folder(CZyUpload::kFailed) + "/broken.ini";
    std::ofstream(broken) << "[Upload]\r\n";
    // Mode 0 only blocks reading once the permission override is dropped, which happens around
    // DoModal below.
    ASSERT_EQ(chmod(broken.c_str(), 0), 0);

    CZykUploadTotalDlg dlg(nullptr);
    driver.ExpectDialog(CZykUploadTotalDlg::IDD, [&](ui::UiDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1440), "1");
        // Four failed tasks plus the unreadable file make five, while the list shows four rows.
        EXPECT_EQ(d.GetDlgItemText(1441), "5");
        ASSERT_EQ(dlg.m_failedList.GetItemCount(), 4);
        ASSERT_EQ(dlg.m_waitingList.GetItemCount(), 1);
        const std::vector<std::string> row{
            "02", "7", "3", "T01", "学生不存在", "9:6:0 2026-6-7", "9:5:0 2026-6-7", "7_02_3_T01_1_1.ini"};
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(dlg.m_failedList.GetItemText(0, c), row[static_cast<std::size_t>(c)]) << c;
        EXPECT_EQ(dlg.m_waitingList.GetItemText(0, 4), "9:5:0 2026-6-7");
        EXPECT_EQ(dlg.m_waitingList.GetItemText(0, CZykUploadTotalDlg::kWaitingFileColumn),
                  "7_02_3_T01_9_9.ini");
        Shoot(d, "homework-upload-213");

        RequeueFirstTwoFailed(driver, d, dlg.m_failedList, 4);
        // Two tasks moved: waiting goes from 1 to 3, and failed from 5 to 3, which is two rows and
        // the unreadable file.
        EXPECT_EQ(d.GetDlgItemText(1440), "3");
        EXPECT_EQ(d.GetDlgItemText(1441), "3");
        ASSERT_EQ(dlg.m_waitingList.GetItemCount(), 3);
        EXPECT_EQ(dlg.m_waitingList.GetItemText(0, CZykUploadTotalDlg::kWaitingFileColumn),
                  "7_02_3_T01_1_1.ini");
        CZyUpload back;
        // Loading from the waiting folder shows that the file itself moved, with its state changed
        // and the old error and time emptied.
        ASSERT_EQ(back.Load(CZyUpload::kWaiting, "7_02_3_T01_2_2.ini"), 1);
        EXPECT_EQ(back.uploadzt, CZyUpload::kWaiting);
        EXPECT_EQ(back.errmsg, "");
        EXPECT_EQ(back.uploadsj, "");

        // A row whose file vanished since the refresh is reported; the other row is deleted.
        ASSERT_EQ(dlg.m_failedList.GetItemCount(), 2);
        fs::remove(Folder(CZyUpload::kFailed) + "/7_02_3_T01_3_3.ini");
        driver.ExpectMessageBox(ui::IDYES, "确实要删除全部上传失败的学生吗?");
        driver.ExpectMessageBox(ui::IDOK, "以下任务未能删除:\n7_02_3_T01_3_3.ini");
        d.SendCommand(32870);
        // The vanished task leaves the list too, although its deletion was reported as failed.
        EXPECT_EQ(dlg.m_failedList.GetItemCount(), 0);
        EXPECT_EQ(d.GetDlgItemText(1441), "1"); // the unreadable file

        // Requeuing goes by the listed rows, so the unreadable file alone counts as no data.
        driver.ExpectMessageBox(ui::IDOK, "没有数据,不需要操作");
        d.SendCommand(32869);
        d.PressButton(ui::IDCANCEL);
    });
    {
        NoPermissionOverride asUser;
        dlg.DoModal();
    }
    EXPECT_EQ(Files(CZyUpload::kFailed), std::vector<std::string>{"broken.ini"});
    EXPECT_EQ(Files(CZyUpload::kWaiting).size(), 3u);
}

TEST_F(ZykUploadTotalDlgTest, AllFailedTasksGoBackTogether) {
    Failed(1, "S01");
    Failed(2, "S02");
    CZykUploadTotalDlg dlg(nullptr);
    driver.ExpectDialog(CZykUploadTotalDlg::IDD, [&](ui::UiDialog& d) {
        driver.ExpectMessageBox(ui::IDYES, "确实要重新上传全部上传失败的学生吗?");
        driver.ExpectMessageBox(ui::IDOK, "重新上传全部学生成功");
        d.SendCommand(32869);
        EXPECT_EQ(dlg.m_waitingList.GetItemCount(), 2);
        d.PressButton(1180);
        EXPECT_EQ(d.GetDlgItemText(1441), "0");
        d.PressButton(ui::IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_TRUE(Files(CZyUpload::kFailed).empty());
}

TEST_F(ZykUploadTotalDlgTest, TheProgressDialogShowsItsLayout) {
    CZykUploadDlg dlg(nullptr);
    driver.ExpectDialog(CZykUploadDlg::IDD, [&](ui::UiDialog& d) {
        // No upload has been started, so the texts are the placeholders 0000 and 0/0.
        EXPECT_EQ(d.GetDlgItemText(1092), "正在学生0000的作业卡......");
        EXPECT_EQ(d.GetDlgItemText(1369), "0/0");
        Shoot(d, "homework-upload-208");
        d.EndDialog(ui::IDCANCEL);
    });
    dlg.DoModal();
}
