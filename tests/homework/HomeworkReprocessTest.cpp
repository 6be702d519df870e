#include "homework/HomeworkReprocess.h"

#include "tests/common/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::string>;

// A homework set's folders and a screen whose page processing reads each image's page text from
// the image file itself ("1", "2", or "fail").
struct Reprocess : ::testing::Test {
    TempDir root;
    std::string scan = root.file("scan"), error = root.file("error"), backup = root.file("backup");
    std::vector<std::string> log;
    std::string shown, lastPage;
    int abortFlag = 0;
    HomeworkReprocess::Screen screen;

    void SetUp() override {
        for (const auto& d : {scan, error, backup})
            fs::create_directories(d);
        screen.enableCommands = [this](bool on) { log.push_back(on ? "on" : "off"); };
        screen.refresh = [this] { log.push_back("refresh"); };
        screen.selectRow = [this](const std::string& n) { log.push_back("select " + n); };
        screen.showImage = [this](const std::string& path) {
            shown = ReadBytes(path);
            return fs::exists(path);
        };
        screen.processPage = [this](int side, int mode, const std::string& fileName) {
            log.push_back("process " + std::to_string(side) + " " + std::to_string(mode) + " " + fileName);
            if (shown == "fail")
                return mode;
            lastPage = shown;
            return 0;
        };
        screen.lastPageText = [this] { return lastPage; };
        screen.tell = [this](const std::string& t) { log.push_back("tell " + t); };
    }
    static HomeworkFolders::Folder At(const std::string& dir) {
        return [dir] { return dir; };
    }
    void Run(bool fromErrors, bool all, const Texts& names, int duplex) {
        HomeworkReprocess::Run(fromErrors, all, names, At(fromErrors ? error : scan), At(backup), duplex,
                               ".jpg", abortFlag, screen);
    }
    static Texts Names(const std::string& dir) {
        Texts names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// "识别全部" with two-sided scanning: the first image read as page 1 brings the second as its back,
// both go to "backup", and the second's own row then finds nothing left to load.
TEST_F(Reprocess, RecognisingAllTakesTheBackAlong) {
    WriteBytes(scan + "/1001_1001_7.jpg", "1");
    WriteBytes(scan + "/1002_1002_7.jpg", "2");
    Run(false, true, {"1001_1001_7.jpg", "1002_1002_7.jpg"}, 1);
    EXPECT_EQ(log, (Texts{"off", "select 1001_1001_7.jpg", "process 1 -9004 1001_1001_7.jpg",
                          "process 2 -9004 1002_1002_7.jpg", "select 1002_1002_7.jpg", "on", "refresh"}));
    EXPECT_TRUE(Names(scan).empty());
    EXPECT_EQ(Names(backup), (Texts{"1001_1001_7.jpg", "1002_1002_7.jpg"}));
}

// Page 2 chosen alone looks for no partner; a page 1 whose partner is missing goes on silently;
// single-sided scanning never looks; nothing chosen and nothing listed only say so.
TEST_F(Reprocess, WhenNoOtherSideIsProcessed) {
    WriteBytes(scan + "/1002_1002_7.jpg", "2");
    WriteBytes(scan + "/1001_1001_7.jpg", "1");
    WriteBytes(scan + "/1003_1003_7.jpg", "1");
    Run(false, false, {"1002_1002_7.jpg"}, 1);
    Run(false, false, {"1003_1003_7.jpg"}, 1);
    Run(false, false, {"1001_1001_7.jpg"}, 0);
    Run(false, false, {}, 1);
    Run(true, true, {}, 1);
    EXPECT_EQ(log, (Texts{"off", "select 1002_1002_7.jpg", "process 1 -9004 1002_1002_7.jpg", "on", "refresh",
                          "off", "select 1003_1003_7.jpg", "process 1 -9004 1003_1003_7.jpg", "on", "refresh",
                          "off", "select 1001_1001_7.jpg", "process 1 -9004 1001_1001_7.jpg", "on", "refresh",
                          "tell 请选择要处理的图片!", "tell 没有图片需要处理"}));
    EXPECT_EQ(Names(backup).size(), 3u);
}

// "处理选定" over failed images: no file name goes with mode -9001, an accepted image leaves with
// its side file, a failing one stays; a side file that cannot be removed ends the command with the
// reason, and the commands are on again and the lists filled again all the same.
TEST_F(Reprocess, FailedImagesByHand) {
    WriteBytes(error + "/5_5_7.jpg", "fail");
    WriteBytes(error + "/5_5_7.ini", "[MSG]");
    WriteBytes(error + "/7_7_7.jpg", "1");
    WriteBytes(error + "/7_7_7.ini", "[MSG]");
    WriteBytes(error + "/9_9_7.jpg", "1"); // its side file is gone
    WriteBytes(error + "/11_11_7.jpg", "1");
    WriteBytes(error + "/11_11_7.ini", "[MSG]");
    Run(true, false, {"5_5_7.jpg", "7_7_7.jpg", "9_9_7.jpg", "11_11_7.jpg"}, 0);
    EXPECT_EQ(Names(backup), (Texts{"7_7_7.jpg", "9_9_7.jpg"}));
    EXPECT_EQ(Names(error), (Texts{"11_11_7.ini", "11_11_7.jpg", "5_5_7.ini", "5_5_7.jpg"}));
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[2], "process 1 -9001 ");
    EXPECT_EQ(log[log.size() - 2], "on");
    EXPECT_EQ(log.back(), "refresh");
    EXPECT_NE(log[log.size() - 3].find("删除文件失败:\n" + error + "/9_9_7.ini"), std::string::npos)
        << log[log.size() - 3];
}

// The run-abort flag set during a page ends the walk after it and is cleared.
TEST_F(Reprocess, RunAbortStopsAfterThePage) {
    WriteBytes(scan + "/1_1_7.jpg", "fail");
    WriteBytes(scan + "/3_3_7.jpg", "1");
    screen.processPage = [this](int, int mode, const std::string&) {
        abortFlag = 1;
        return mode;
    };
    Run(false, true, {"1_1_7.jpg", "3_3_7.jpg"}, 0);
    EXPECT_EQ(abortFlag, 0);
    EXPECT_EQ(log, (Texts{"off", "select 1_1_7.jpg", "on", "refresh"}));
}

} // namespace
