// "保存" on the homework screen: the rows it sends after a scan run, and what it tells the teacher.
#include "ZyScanViewFixture.h"

#include "common/CUtils.h"
#include "homework/CZyUpload.h"
#include "tests/app/ReadOnlyFolder.h"

#include <sys/stat.h>

// Nobody scanned: nothing is sent. Two students scanned into a queue that cannot be written: the
// request carries the rows as the list shows them, and the message names both students.
TEST_F(ZyScanViewTest, SaveSendsTheScannedRowsAndNamesStudentsNotQueued) {
    server->Script("/savezy", peers::Reply().Int(1).Text("保存成功"));
    CZyScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    driver.ExpectMessageBox(ui::IDOK, "没有已扫描的学生");
    view->PressButton(1024);
    EXPECT_TRUE(server->Requests("/savezy").empty());

    Feed({Card(0, "01", "1", {"2", "1", "0"}), Card(0, "02", "1", {"2", "2", "2", "1", "0"})});
    Scan(*view);
    const std::string waiting = CParam::GetHomeworkUploadTaskDir();
    ASSERT_EQ(chmod(waiting.c_str(), 0555), 0);
    {
        NoPermissionOverride asUser;
        driver.ExpectMessageBox(ui::IDYES, "已扫描的学生有2,\n确实要保存吗?");
        driver.ExpectMessageBox(ui::IDOK,
                                "作业保存成功！\n学生作业卡图片已在后台上传!\n退出系统时注意检查下图片"
                                "是否已上传完成\n以下学生的作业卡未能加入上传队列,请重新保存:\nS1\nS2");
        view->PressButton(1024);
    }
    chmod(waiting.c_str(), 0755);
    EXPECT_TRUE(CUtils::ListFiles(waiting, ".ini").empty());

    const auto saves = server->Requests("/savezy");
    ASSERT_EQ(saves.size(), 1u);
    peers::Reply golden;
    golden.Text("T01").Int(3301).Int(12).Int(2013).Int(5).Text("02").Text("T15").Int(2);
    golden.Text("S1").Text("1").Text("1").Text("1=2,1,1;2=1,1,2;3=0,1,2").Text("4,5").Text("").Text("");
    golden.Text("S2")
        .Text("1")
        .Text("2")
        .Text("1=2,1,1;2=2,1,1;3=2,1,1;4=1,1,2;5=0,1,2")
        .Text("")
        .Text("")
        .Text("");
    EXPECT_EQ(saves[0].body, golden.body);

    // No keeps the teacher on the screen and sends nothing.
    driver.ExpectMessageBox(ui::IDNO, "已扫描的学生有2");
    view->PressButton(1024);
    EXPECT_EQ(server->Requests("/savezy").size(), 1u);
}
