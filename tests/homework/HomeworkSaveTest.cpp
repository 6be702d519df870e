/*
 * Runs the homework save against the scripted server double and the real waiting folder. A save
 * first drops the students without a scan, asks the operator, posts one /savezy request for the
 * rest and, once the server answers 1, writes one upload task per student. The tests read both
 * ends: the request body and the task files loaded back. The save object remembers what it last
 * sent, so the order of the calls within a test matters.
 */
#include "HomeworkFixture.h"

#include "common/CUtils.h"
#include "homework/HomeworkSave.h"
#include "tests/app/ReadOnlyFolder.h"

#include <sys/stat.h>

#include <algorithm>

namespace {

// One save object serves the whole test, because a repeated Save is judged against the one before
// it.
class HomeworkSaveTest : public HomeworkTest {
protected:
    void SetUp() override {
        HomeworkTest::SetUp();
        server->Script("/savezy", peers::Reply().Int(1).Text("保存成功"));
    }
    // Seat, number, cards, state, scan note, score text.
    static std::vector<HomeworkSave::Row> Rows() {
        // S02 has no cards and is dropped. S03 is still being scanned but has one card, so it
        // counts: two of the three rows are sent.
        return {{"1", "S01", "2", "扫描完成", "", "8,6"},
                {"2", "S02", "0", "未扫描", "", ""},
                {"12", "S03", "1", "正在扫描", "缺第2张", "4"}};
    }
    // Saves the rows, answering the question with yes; the question asked.
    std::string Save(const std::vector<HomeworkSave::Row>& rows,
                     std::vector<std::string>* notQueued = nullptr, bool yes = true) {
        // Cleared on each call, so asked holds just the latest save's questions.
        asked.clear();
        return save.Save(
            "t001", Set(), rows,
            [&](const std::string& q) {
                asked.push_back(q);
                return yes;
            },
            notQueued);
    }
    std::vector<std::string> asked;
    HomeworkSave save;
};

const char* const kSaved =
    "作业保存成功！\n学生作业卡图片已在后台上传!\n退出系统时注意检查下图片是否已上传完成";

} // namespace

TEST_F(HomeworkSaveTest, TheScannedStudentsAreSentAndQueuedWithOneStamp) {
    EXPECT_EQ(Save(Rows()), kSaved);
    EXPECT_EQ(asked, std::vector<std::string>{"已扫描的学生有2,\n确实要保存吗?"});

    const auto saves = server->Requests("/savezy");
    ASSERT_EQ(saves.size(), 1u);
    peers::Reply golden;
    // The head ends with the student count, 2, and seven texts per student follow. The score text
    // goes before the scan note, and neither the seat nor the state text is sent. The whole body
    // is compared, so order and field types matter.
    golden.Text("t001").Int(12).Int(5).Int(7).Int(3).Text("02").Text("T01").Int(2);
    golden.Text("S01").Text("2").Text("2").Text("8,6").Text("").Text("").Text("");
    golden.Text("S03").Text("1").Text("1").Text("4").Text("缺第2张").Text("").Text("");
    EXPECT_EQ(saves[0].body, golden.body);

    const auto files = Files(CZyUpload::kWaiting);
    ASSERT_EQ(files.size(), 2u);
    // Seat 12 comes first: in the names "..._12_" and "..._1_" the character "2" sorts before "_".
    // So first is S03 and second is S01.
    CZyUpload first, second;
    ASSERT_EQ(first.Load(CZyUpload::kWaiting, files[0]), 1);
    ASSERT_EQ(second.Load(CZyUpload::kWaiting, files[1]), 1);
    // All tasks of one save share its stamp, which also ends the file name.
    EXPECT_EQ(first.pc, second.pc);
    EXPECT_EQ(first.savesj, second.savesj);
    EXPECT_EQ(files[0], fmt::format("7_02_3_T01_12_{}.ini", first.pc));
    EXPECT_EQ(second.GetFileName(), fmt::format("7_02_3_T01_1_{}", first.pc));
    EXPECT_EQ(first.ksh, "S03");
    EXPECT_EQ(first.zyknum, 1);
    EXPECT_EQ(first.tt.sxh, 44);
    EXPECT_EQ(first.uploadzt, CZyUpload::kWaiting);
}

TEST_F(HomeworkSaveTest, NothingIsSentOrQueuedUnlessTheServerSavedIt) {
    std::vector<HomeworkSave::Row> unscanned = Rows();
    // Removing the first and last rows leaves S02 alone, the one without a scan.
    unscanned.erase(unscanned.begin());
    unscanned.pop_back();
    EXPECT_EQ(Save({}), "没有数据需要保存");
    EXPECT_EQ(Save(unscanned), "没有已扫描的学生");
    EXPECT_TRUE(asked.empty());
    // Declining gives an empty message, and nothing has reached the server yet. The request check
    // has to stand before the scripted failures below, which do send.
    EXPECT_EQ(Save(Rows(), nullptr, false), "");
    EXPECT_TRUE(server->Requests("/savezy").empty());

    server->Script("/savezy", peers::Reply().Int(0).Text("套题不存在"));
    EXPECT_EQ(Save(Rows()), "作业保存失败:套题不存在");
    server->Script("/savezy", peers::Reply::Status(500));
    // Only the prefix is compared, since the reason for an HTTP error is not fixed here.
    EXPECT_EQ(Save(Rows()).rfind("作业保存失败:", 0), 0u);
    EXPECT_TRUE(Files(CZyUpload::kWaiting).empty());
}

// A save whose tasks could not be written names the students; saving them again unchanged only
// queues them, without sending the scores again. A later save sends again and its tasks replace the
// ones still waiting: one waiting task per student.
TEST_F(HomeworkSaveTest, StudentsWhoseTaskCannotBeWrittenAreQueuedOnce) {
    const std::string waiting = Folder(CZyUpload::kWaiting);
    ASSERT_EQ(chmod(waiting.c_str(), 0555), 0);
    std::vector<std::string> notQueued;
    std::string message;
    {
        // Mode bits alone do not stop a process running as root, so the guard is needed for the
        // folder to refuse files. It covers this one save.
        NoPermissionOverride asUser;
        message = Save(Rows(), &notQueued);
    }
    chmod(waiting.c_str(), 0755);
    // The scores did reach the server, so the message still starts with the success text and then
    // names the students in row order.
    EXPECT_EQ(message, std::string(kSaved) + "\n以下学生的作业卡未能加入上传队列,请重新保存:\nS01\nS03");
    EXPECT_EQ(notQueued, (std::vector<std::string>{"S01", "S03"}));
    EXPECT_EQ(server->Requests("/savezy").size(), 1u);

    // The rows are the same as before, so the request count stays at 1 and just the missing tasks
    // are written. The call also empties the list left by the failed one.
    EXPECT_EQ(Save(Rows(), &notQueued), kSaved);
    EXPECT_TRUE(notQueued.empty());
    EXPECT_EQ(server->Requests("/savezy").size(), 1u);
    const std::vector<std::string> first = Files(CZyUpload::kWaiting);
    EXPECT_EQ(first.size(), 2u);

    // A changed score is a new save, sent again; its tasks replace the waiting ones.
    std::vector<HomeworkSave::Row> changed = Rows();
    // One score going from "8,6" to "9,6" makes the whole save new: S03's task is replaced too,
    // though its row is unchanged.
    changed[0].result = "9,6";
    EXPECT_EQ(Save(changed), kSaved);
    EXPECT_EQ(server->Requests("/savezy").size(), 2u);
    const std::vector<std::string> second = Files(CZyUpload::kWaiting);
    ASSERT_EQ(second.size(), 2u);
    std::vector<std::string> students;
    for (const std::string& name : second) {
        CZyUpload task;
        ASSERT_EQ(task.Load(CZyUpload::kWaiting, name), 1);
        students.push_back(task.ksh);
        // No old name may survive, so the second save needs a new stamp even when it follows the
        // first at once.
        EXPECT_EQ(std::find(first.begin(), first.end(), name), first.end()) << name;
    }
    // Files come in name order, where seat 12 precedes seat 1; sorting makes the check independent
    // of that.
    std::sort(students.begin(), students.end());
    EXPECT_EQ(students, (std::vector<std::string>{"S01", "S03"}));
}
