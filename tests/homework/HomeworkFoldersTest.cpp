#include "homework/HomeworkFolders.h"

#include "tests/app/ReadOnlyFolder.h"
#include "tests/common/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace HomeworkFolders;

// A set's "scan", "backup" and "error" folders, and the operator answering every question with
// answer; what the commands asked and told, in order.
struct SetFolders : ::testing::Test {
    TempDir root;
    std::string scan = root.file("scan"), backup = root.file("backup"), error = root.file("error");
    std::vector<std::string> shown;
    bool answer = true;
    Prompts prompts{[this](const std::string& q) {
                        shown.push_back("? " + q);
                        return answer;
                    },
                    [this](const std::string& t) { shown.push_back(t); }};

    void SetUp() override {
        for (const auto& d : {scan, backup, error})
            fs::create_directories(d);
    }
    static Folder At(const std::string& dir) {
        return [dir] { return dir; };
    }
    static void Put(const std::string& dir, std::initializer_list<const char*> names) {
        for (const char* n : names)
            WriteBytes(dir + "/" + n, n);
    }
    static std::vector<std::string> Names(const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

using Texts = std::vector<std::string>;

// Without a set the three commands only say so; only files of the image type move, and a file of
// the same name in the target is replaced.
TEST_F(SetFolders, MovesWithoutASetAndOfTheImageTypeOnly) {
    EXPECT_FALSE(MoveScansToBackup("", At(scan), At(backup), ".jpg", prompts));
    ClearBackup("", At(backup), ".jpg", prompts);
    EXPECT_FALSE(RestoreFromBackup(" ", At(backup), At(scan), ".jpg", prompts));
    EXPECT_EQ(shown, (Texts{"请选择套题号", "请选择套题号", "套题不存在,请先选择套题"}));

    shown.clear();
    Put(scan, {"1_1_5.jpg", "2_2_5.jpg", "old.tif"});
    WriteBytes(backup + "/1_1_5.jpg", "stale");
    EXPECT_TRUE(MoveScansToBackup("T15", At(scan), At(backup), ".jpg", prompts));
    EXPECT_EQ(Names(scan), Texts{"old.tif"});
    EXPECT_EQ(ReadBytes(backup + "/1_1_5.jpg"), "1_1_5.jpg");

    WriteBytes(scan + "/2_2_5.jpg", "stale");
    Put(backup, {"keep.png"});
    EXPECT_TRUE(RestoreFromBackup("T15", At(backup), At(scan), ".jpg", prompts));
    EXPECT_EQ(Names(scan), (Texts{"1_1_5.jpg", "2_2_5.jpg", "old.tif"}));
    EXPECT_EQ(ReadBytes(scan + "/2_2_5.jpg"), "2_2_5.jpg");
    EXPECT_EQ(Names(backup), Texts{"keep.png"});

    Put(backup, {"3_3_5.jpg"});
    ClearBackup("T15", At(backup), ".jpg", prompts);
    EXPECT_EQ(Names(backup), Texts{"keep.png"});
    EXPECT_EQ(shown, (Texts{"? 确实要将备份当前班级的套题图片吗?", "备份图片成功", "? 确实要恢复图片吗?",
                            "恢复成功!", "? 确实要清除当前班级的套题图片吗?", "清除备份图片成功!"}));

    // No keeps everything where it was.
    shown.clear();
    answer = false;
    EXPECT_FALSE(MoveScansToBackup("T15", At(scan), At(backup), ".jpg", prompts));
    EXPECT_EQ(Names(scan).size(), 3u);
}

// A file that cannot be moved stays and is named instead of a plain success; a folder the set
// cannot name is told and nothing moves.
TEST_F(SetFolders, FilesThatCouldNotMoveAreNamed) {
    Put(scan, {"1_1_5.jpg", "2_2_5.jpg"});
    chmod(backup.c_str(), 0555);
    {
        NoPermissionOverride asUser;
        if (Writable(backup))
            GTEST_SKIP() << "the folder stays writable here";
        EXPECT_TRUE(MoveScansToBackup("T15", At(scan), At(backup), ".jpg", prompts));
    }
    chmod(backup.c_str(), 0755);
    EXPECT_EQ(Names(scan), (Texts{"1_1_5.jpg", "2_2_5.jpg"}));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "以下图片未能移到备份:\n1_1_5.jpg\n2_2_5.jpg");

    shown.clear();
    const Folder refused = []() -> std::string { throw std::runtime_error("套题号不合法"); };
    EXPECT_FALSE(RestoreFromBackup("T15", refused, At(scan), ".jpg", prompts));
    EXPECT_EQ(shown.back(), "套题号不合法");
}

// Deleting from the two lists: the empty cases, the questions, the side files of failed images,
// and the stop at a file that cannot be removed (a missing side file) after the image went.
TEST_F(SetFolders, DeletingListedImages) {
    EXPECT_FALSE(DeleteImages(List::Unrecognised, false, {}, At(scan), prompts));
    EXPECT_FALSE(DeleteImages(List::Failed, true, {}, At(error), prompts));
    EXPECT_EQ(shown, (Texts{"请选择要删除的图片!", "没有图片需要删除!"}));

    shown.clear();
    Put(scan, {"1_1_5.jpg", "2_2_5.jpg"});
    EXPECT_TRUE(DeleteImages(List::Unrecognised, true, {"1_1_5.jpg", "2_2_5.jpg"}, At(scan), prompts));
    EXPECT_TRUE(Names(scan).empty());
    EXPECT_EQ(shown, (Texts{"? 确实要删除所有图片吗?", "删除成功"}));

    shown.clear();
    Put(error, {"3_3_5.jpg", "3_3_5.ini", "4_4_5.jpg", "5_5_5.jpg", "5_5_5.ini"});
    EXPECT_TRUE(
        DeleteImages(List::Failed, false, {"3_3_5.jpg", "4_4_5.jpg", "5_5_5.jpg"}, At(error), prompts));
    EXPECT_EQ(Names(error), (Texts{"5_5_5.ini", "5_5_5.jpg"}));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "? 确定要删除该图片吗?");
    EXPECT_NE(shown[1].find("删除文件失败:\n" + error + "/4_4_5.ini"), std::string::npos) << shown[1];
}

// An accepted image leaves "error" with its side file; a side file that cannot be removed is
// reported, the image being in "backup" already.
TEST_F(SetFolders, AcceptedImagesLeaveTheirFolder) {
    Put(error, {"7_7_5.jpg", "7_7_5.ini", "8_8_5.jpg"});
    Put(scan, {"9_9_5.jpg"});
    std::string report;
    EXPECT_TRUE(MoveErrorToBackup(error + "/7_7_5.jpg", backup, report));
    EXPECT_TRUE(MoveToBackup(scan + "/9_9_5.jpg", backup, report));
    EXPECT_EQ(report, "");
    EXPECT_FALSE(MoveErrorToBackup(error + "/8_8_5.jpg", backup, report));
    EXPECT_NE(report.find("8_8_5.ini"), std::string::npos);
    EXPECT_EQ(Names(backup), (Texts{"7_7_5.jpg", "8_8_5.jpg", "9_9_5.jpg"}));
    EXPECT_TRUE(Names(error).empty());
    EXPECT_FALSE(MoveToBackup(scan + "/gone.jpg", backup, report));
    EXPECT_EQ(report, "移到备份失败:\n" + scan + "/gone.jpg");
}

} // namespace
