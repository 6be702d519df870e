/*
 * Runs an upload task through its life as an .ini file on disk: saved as waiting, then marked
 * failed, put back or marked done, each mark moving the file to the folder of its new state. The
 * fixture's Task builds the task and Folder, Files and Text read the disk directly, so the results
 * are checked apart from the class's own Load. Save, Load and the moves answer 1 on success and 0
 * otherwise. The last two tests check that a refused write or a bad field leaves no stray file.
 */
#include "HomeworkFixture.h"

#include "common/CUtils.h"
#include "tests/app/ReadOnlyFolder.h"

#include <sys/stat.h>

namespace {

using ZyUploadTest = HomeworkTest;

} // namespace

TEST_F(ZyUploadTest, ATaskFileHoldsItsSixteenLinesInOrder) {
    const CZyUpload task = Task(36000123, "20260101", "7");
    // The name joins njh, kmh, bjh, tth, zwh and pc: 7, 02, 3, T01, 7, 36000123. The ksh is not
    // part of it.
    EXPECT_EQ(task.GetFileName(), "7_02_3_T01_7_36000123");
    ASSERT_EQ(task.Save(CZyUpload::kWaiting), 1);
    EXPECT_EQ(Folder(CZyUpload::kWaiting), root + "/upload/task");
    EXPECT_EQ(
        Text(Folder(CZyUpload::kWaiting) + "/7_02_3_T01_7_36000123.ini"),
        "[Upload]\r\npc=36000123\r\nxdh=5\r\nsxh=44\r\nxxh=12\r\nnjh=7\r\nkmh=02\r\nbjh=3\r\nlx=kwzy\r\n"
        "tth=T01\r\nzwh=7\r\nksh=20260101\r\nzyknum=2\r\nsavesj=9:5:0 2026-6-7\r\nuploadsj=\r\n"
        "uploadzt=0\r\nerrmsg=\r\n");

    // Load takes the name without its extension here and with ".ini" further down; a name with no
    // file gives 0.
    CZyUpload read;
    ASSERT_EQ(read.Load(CZyUpload::kWaiting, "7_02_3_T01_7_36000123"), 1);
    EXPECT_EQ(read.GetFileName(), task.GetFileName());
    EXPECT_EQ(read.tt.sxh, 44);
    EXPECT_EQ(read.tt.xdh, 5);
    EXPECT_EQ(read.ksh, "20260101");
    EXPECT_EQ(read.zyknum, 2);
    EXPECT_EQ(read.savesj, "9:5:0 2026-6-7");
    EXPECT_EQ(read.Load(CZyUpload::kWaiting, "none.ini"), 0);

    // A second save of the student: only the stamp at the end of the name differs.
    ASSERT_EQ(Task(36000999, "20260101", "7").Save(CZyUpload::kWaiting), 1);
    EXPECT_EQ(Files(CZyUpload::kWaiting),
              (std::vector<std::string>{"7_02_3_T01_7_36000123.ini", "7_02_3_T01_7_36000999.ini"}));
}

TEST_F(ZyUploadTest, TheMarksAndRequeueMoveTheTask) {
    CZyUpload task = Task(5, "20260102", "8");
    ASSERT_EQ(task.Save(CZyUpload::kWaiting), 1);
    // A text with line breaks, as a server or the transport may give it, is kept on one line.
    ASSERT_EQ(task.MarkFailed("学生不存在\r\nuploadzt=1"), 1);
    EXPECT_TRUE(Files(CZyUpload::kWaiting).empty());
    CZyUpload failed;
    ASSERT_EQ(failed.Load(CZyUpload::kFailed, "7_02_3_T01_8_5.ini"), 1);
    EXPECT_EQ(failed.uploadzt, CZyUpload::kFailed);
    // Were the break kept, "uploadzt=1" would stand on a line of its own in the file, like a
    // second state entry.
    EXPECT_EQ(failed.errmsg, "学生不存在uploadzt=1");
    EXPECT_FALSE(failed.uploadsj.empty());

    CZyUpload back;
    ASSERT_EQ(back.Load(CZyUpload::kFailed, "7_02_3_T01_8_5"), 1);
    ASSERT_EQ(back.Requeue(CZyUpload::kFailed), 1);
    EXPECT_TRUE(Files(CZyUpload::kFailed).empty());
    const std::string waiting = Text(Folder(CZyUpload::kWaiting) + "/7_02_3_T01_8_5.ini");
    // The line breaks around each text pin the whole line, so "uploadsj=" matches only when its
    // value is empty. Requeue clears the outcome but keeps pc and savesj, and with pc the file
    // name.
    for (const char* line : {"\r\npc=5\r\n", "\r\nsavesj=9:5:0 2026-6-7\r\n", "\r\nuploadsj=\r\n",
                             "\r\nuploadzt=0\r\n", "\r\nerrmsg=\r\n"})
        EXPECT_NE(waiting.find(line), std::string::npos) << line;

    ASSERT_EQ(back.MarkDone(), 1);
    EXPECT_TRUE(Files(CZyUpload::kWaiting).empty());
    // Finished tasks are filed by xdh, xxh, njh, kmh, bjh and tth: 5/12/7/02/3/T01.
    const std::string done = root + "/upload/success/5/12/7/02/3/T01/7_02_3_T01_8_5.ini";
    ASSERT_TRUE(fs::exists(done));
    EXPECT_NE(Text(done).find("\r\nuploadzt=1\r\n"), std::string::npos);

    // Nothing to put back or delete: nothing is touched.
    EXPECT_EQ(Task(6, "gone", "1").Requeue(CZyUpload::kFailed), 0);
    EXPECT_EQ(Task(6, "gone", "1").DeleteFile(CZyUpload::kFailed), 0);
    EXPECT_EQ(CZyUpload().DeleteFile(CZyUpload::kFailed), 0);
}

TEST_F(ZyUploadTest, AFolderThatCannotBeWrittenKeepsTheTaskWhereItWas) {
    CZyUpload task = Task(9, "20260103", "9");
    ASSERT_EQ(task.Save(CZyUpload::kWaiting), 1);
    ASSERT_EQ(Task(10, "20260104", "10").Save(CZyUpload::kFailed), 1);
    const std::string failed = Folder(CZyUpload::kFailed);
    const std::string waiting = Folder(CZyUpload::kWaiting);
    // Mode 0555 lets the folder be listed but no entry be added or removed, so the failed copy
    // cannot be written.
    ASSERT_EQ(chmod(failed.c_str(), 0555), 0);
    {
        NoPermissionOverride asUser;
        // EXPECT rather than ASSERT, because a return from here would skip the chmod that makes
        // the folder writable again.
        EXPECT_EQ(task.MarkFailed("x"), 0);
    }
    chmod(failed.c_str(), 0755);
    ASSERT_EQ(chmod(waiting.c_str(), 0555), 0);
    {
        NoPermissionOverride asUser;
        // Written, but the waiting copy cannot be removed: the new copy is taken back.
        EXPECT_EQ(task.MarkDone(), 0);
        EXPECT_EQ(Task(10, "20260104", "10").Requeue(CZyUpload::kFailed), 0);
        EXPECT_EQ(Task(11, "20260105", "11").Save(CZyUpload::kWaiting), 0);
    }
    chmod(waiting.c_str(), 0755);
    EXPECT_EQ(Files(CZyUpload::kWaiting), std::vector<std::string>{"7_02_3_T01_9_9.ini"});
    EXPECT_EQ(Files(CZyUpload::kFailed), std::vector<std::string>{"7_02_3_T01_10_10.ini"});
    EXPECT_FALSE(fs::exists(root + "/upload/success/5/12/7/02/3/T01/7_02_3_T01_9_9.ini"));
}

TEST_F(ZyUploadTest, FieldsThatWouldLeaveTheirFolderNameNoFile) {
    struct Case {
        std::string kmh, tth, ksh, zwh, what;
    };
    // Each case spoils one field, and the message must name that field. An empty seat is refused
    // like a path part or a line break.
    for (const Case& c : {Case{"..", "T01", "1", "1", "科目号"}, Case{"02", "../x", "1", "1", "套题号"},
                          Case{"02", "T01", "a/b", "1", "学号"}, Case{"02", "T01", "1", "1\n2", "座位号"},
                          Case{"02", "T01", "1", "", "座位号"}}) {
        CZyUpload task = Task(3, c.ksh, c.zwh);
        task.tt.kmh = c.kmh;
        task.tt.tth = c.tth;
        EXPECT_NE(task.CheckFields().find(c.what), std::string::npos) << task.CheckFields();
        EXPECT_EQ(task.Save(CZyUpload::kWaiting), 0) << c.what;
    }
    EXPECT_EQ(Task(3, "1", "1").CheckFields(), "");
    for (const std::string& entry : Snapshot())
        EXPECT_EQ(entry.find(".ini"), std::string::npos) << entry;
}
