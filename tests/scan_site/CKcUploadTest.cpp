/*
 * Checks how upload tasks are kept as small INI files, one per task, in a folder for each state. A
 * task is saved as waiting, then marked as failed or succeeded, which moves its file to the
 * matching folder, and a failed one can be requeued. The file name built from pc and ksh ties
 * these steps together, so a fresh object with the same two values can act on a stored task. The
 * tests compare both the return values and the files left on disk, including when a folder refuses
 * writing.
 */
#include "scan_site/CKcUpload.h"

#include "common/CIniFile.h"
#include "tests/app/ReadOnlyFolder.h"
#include "tests/common/WorkTreeFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

class KcUploadTest : public WorkTreeFixture {
protected:
    std::string Folder(int kind) const { return CKcUpload::GetFolder(2026, "01", kind); }
    // Binary mode keeps the "\r\n" line ends for an exact comparison. A file that cannot be opened
    // reads as empty text.
    static std::string Text(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The save time is a fixed text, so later checks can tell that it came through each move
    // unchanged.
    static CKcUpload Task(int pc, const std::string& ksh, int fnty = CKcUpload::kExamineeTask) {
        CKcUpload task;
        task.pc = pc;
        task.ksh = ksh;
        task.savesj = "9:5:0 2014-6-7";
        task.fnty = fnty;
        return task;
    }
};

} // namespace

TEST_F(KcUploadTest, ATaskFileHoldsItsSevenKeysInOrder) {
    CKcUpload task = Task(36000123, "900001");
    ASSERT_EQ(task.Save(2026, "01", CKcUpload::kWaiting), 1);
    EXPECT_EQ(Text(Folder(CKcUpload::kWaiting) + "/36000123_900001.ini"),
              "[Upload]\r\npc=36000123\r\nksh=900001\r\nsavesj=9:5:0 2014-6-7\r\nuploadsj=\r\nuploadzt=0\r\n"
              "errmsg=\r\nfnty=0\r\n");

    CKcUpload read;
    // The name is given without ".ini" here and with it in other tests; Load accepts both.
    ASSERT_EQ(read.Load(2026, "01", "36000123_900001", CKcUpload::kWaiting), 1);
    EXPECT_EQ(read.pc, 36000123);
    EXPECT_EQ(read.ksh, "900001");
    EXPECT_EQ(read.savesj, "9:5:0 2014-6-7");
    EXPECT_EQ(read.Load(2026, "01", "1_none.ini", CKcUpload::kWaiting), 0);
}

TEST_F(KcUploadTest, NamesAndShownNumbers) {
    struct Case {
        std::string ksh;
        int fnty;
        std::string file, shown;
    };
    // Type 1 cuts the number at its first dot, so "A.jpg.12.ab" becomes "A", while type 0 keeps it
    // whole. With nothing before the dot, the shown number is empty but the file name keeps the
    // full text.
    for (const Case& c : {Case{"900001", 0, "7_900001", "900001"}, Case{"A.jpg.12.ab", 1, "7_A", "A"},
                          Case{"A.jpg.12.ab", 0, "7_A.jpg.12.ab", "A.jpg.12.ab"},
                          Case{".jpg.12.ab", 1, "7_.jpg.12.ab", ""}}) {
        const CKcUpload task = Task(7, c.ksh, c.fnty);
        EXPECT_EQ(task.GetFileName(), c.file) << c.ksh;
        EXPECT_EQ(task.GetDisplayKsh(), c.shown) << c.ksh;
    }
    // A centre task is found again from its shown number and batch, as the dialog names it.
    ASSERT_EQ(Task(7, "A.jpg.12.ab", 1).Save(2026, "01", CKcUpload::kFailed), 1);
    // Type 0 with "A" yields the same file name, 7_A, as type 1 with the long number, and that is
    // how the stored file is found.
    EXPECT_EQ(Task(7, "A", 0).Requeue(2026, "01", CKcUpload::kFailed), 1);
    EXPECT_TRUE(fs::exists(Folder(CKcUpload::kWaiting) + "/7_A.ini"));
}

TEST_F(KcUploadTest, MarksMoveTheTaskOutOfTheWaitingFolder) {
    CKcUpload task = Task(5, "900002");
    ASSERT_EQ(task.Save(2026, "01", CKcUpload::kWaiting), 1);
    // A text with line breaks, as a server or the transport may give it, is kept on one line.
    ASSERT_EQ(task.MarkFailed(2026, "01", "图片不存在\r\n请检查"), 1);
    EXPECT_FALSE(fs::exists(Folder(CKcUpload::kWaiting) + "/5_900002.ini"));
    CKcUpload failed;
    ASSERT_EQ(failed.Load(2026, "01", "5_900002.ini", CKcUpload::kFailed), 1);
    EXPECT_EQ(failed.uploadzt, CKcUpload::kStateFailed);
    EXPECT_EQ(failed.errmsg, "图片不存在请检查");
    EXPECT_FALSE(failed.uploadsj.empty());
    EXPECT_EQ(failed.savesj, "9:5:0 2014-6-7");

    // A new object that has loaded nothing: batch and number are enough to find the failed file.
    CKcUpload again = Task(5, "900002");
    ASSERT_EQ(again.Requeue(2026, "01", CKcUpload::kFailed), 1);
    EXPECT_FALSE(fs::exists(Folder(CKcUpload::kFailed) + "/5_900002.ini"));
    CKcUpload waiting;
    ASSERT_EQ(waiting.Load(2026, "01", "5_900002.ini", CKcUpload::kWaiting), 1);
    // Requeuing resets the state and empties the upload time and error text, but keeps the save
    // time.
    EXPECT_EQ(waiting.uploadzt, CKcUpload::kStateWaiting);
    EXPECT_EQ(waiting.uploadsj, "");
    EXPECT_EQ(waiting.errmsg, "");
    EXPECT_EQ(waiting.savesj, "9:5:0 2014-6-7");
    EXPECT_EQ(waiting.pc, 5);

    ASSERT_EQ(waiting.MarkSucceeded(2026, "01"), 1);
    CKcUpload done;
    ASSERT_EQ(done.Load(2026, "01", "5_900002", CKcUpload::kSucceeded), 1);
    EXPECT_EQ(done.uploadzt, CKcUpload::kStateUploaded);
    // Looks at the whole folder, so a leftover of any name would fail the test.
    EXPECT_TRUE(fs::is_empty(Folder(CKcUpload::kWaiting)));

    // Nothing to put back: nothing is touched.
    EXPECT_EQ(Task(5, "gone").Requeue(2026, "01", CKcUpload::kFailed), 0);
    EXPECT_EQ(Task(5, "gone").DeleteFile(2026, "01", CKcUpload::kFailed), 0);
    EXPECT_EQ(done.DeleteFile(2026, "01", CKcUpload::kSucceeded), 1);
}

TEST_F(KcUploadTest, AFolderThatCannotBeWrittenKeepsTheTaskWhereItWas) {
    CKcUpload task = Task(9, "900003");
    ASSERT_EQ(task.Save(2026, "01", CKcUpload::kFailed), 1);
    const std::string waiting = Folder(CKcUpload::kWaiting);
    // Mode 0555 still lets the folder be listed and entered, but no file can be created in it.
    ASSERT_EQ(chmod(waiting.c_str(), 0555), 0);
    {
        // Root ignores a folder's write bits, so the refusal cannot be seen while that privilege
        // applies.
        NoPermissionOverride asUser;
        // EXPECT is used in this block because a failing ASSERT would leave the test before the
        // folder's mode is restored.
        EXPECT_EQ(Task(9, "900003").Requeue(2026, "01", CKcUpload::kFailed), 0);
        CKcUpload fresh = Task(9, "900004");
        EXPECT_EQ(fresh.Save(2026, "01", CKcUpload::kWaiting), 0);
        EXPECT_EQ(fresh.MarkFailed(2026, "01", "x"), 0);
    }
    // Restored ahead of the next ASSERT, so that an early exit does not leave a locked folder
    // behind.
    chmod(waiting.c_str(), 0755);
    CKcUpload failed;
    ASSERT_EQ(failed.Load(2026, "01", "9_900003", CKcUpload::kFailed), 1);
    // Still the state written by the first Save: the refused requeue left the file in the failed
    // folder.
    EXPECT_EQ(failed.uploadzt, 0);
    EXPECT_TRUE(fs::is_empty(waiting));

    // A name that is not a file name of the folder is neither written nor read.
    EXPECT_EQ(Task(9, "../x").Save(2026, "01", CKcUpload::kWaiting), 0);
    EXPECT_EQ(failed.Load(2026, "01", "../faild/9_900003.ini", CKcUpload::kWaiting), 0);
}
