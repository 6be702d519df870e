#include "common/ImageFolderRules.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace ImageFolderRules;

TEST(ImageFolderRules, ImageNumbers) {
    int a = 0, b = 0, c = 0;
    EXPECT_TRUE(ParseImageNumbers("1002_1002_40000000.jpg", a, b, c));
    EXPECT_EQ(std::tie(a, b, c), std::make_tuple(1002, 1002, 40000000));
    for (const char* name : {"page.jpg", "1_2.jpg", "1_x_3.jpg", "1_2_3_4.jpg"})
        EXPECT_FALSE(ParseImageNumbers(name, a, b, c)) << name;
}

TEST(ImageFolderRules, PartnerImageNamePairsByTheSecondCounter) {
    const struct {
        const char* name;
        const char* ext;
        std::optional<std::string> partner;
    } cases[] = {
        {"1001_1001_36000000.jpg", ".jpg", "1002_1002_36000000.jpg"}, // odd: the next image
        {"1002_1002_36000000.jpg", ".jpg", "1001_1001_36000000.jpg"}, // even: the one before
        {"1005_1003_7.tif", ".jpg", "1006_1004_7.jpg"},               // the current type, not the name's
        {"9001_1_5", ".jpg", "9002_2_5.jpg"},                         // no extension on the name
        {"1001_1001_t.jpg", ".jpg", std::nullopt},                    // a stamp that is no number
        {"1001_1001.jpg", ".jpg", std::nullopt},                      // no stamp
        {"abc.jpg", ".jpg", std::nullopt},
        {"0_0_5.jpg", ".jpg", std::nullopt}, // no image below the counters' start
        {"x1_3_5.jpg", ".jpg", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PartnerImageName(c.name, c.ext), c.partner) << c.name;
}

TEST(ImageFolderRules, SideFileIsNamedAfterTheImageNameOnly) {
    for (auto [image, side] : {
             std::pair{"/pic/pics.v2/2026/01/ss_12/error/1005_1003_36000000.jpg",
                       "/pic/pics.v2/2026/01/ss_12/error/1005_1003_36000000.ini"},
             std::pair{"/pic/a.b/error/9001_1_5.tar.jpg", "/pic/a.b/error/9001_1_5.ini"},
             std::pair{"/pic/a.b/error/noext", "/pic/a.b/error/noext.ini"},
             std::pair{"C:\\pic.v2\\error\\1_2_3.jpg", "C:\\pic.v2\\error\\1_2_3.ini"},
             std::pair{"1_2_3.jpg", "1_2_3.ini"},
         })
        EXPECT_EQ(SideFileOf(image), side) << image;
}

// A page filed into a folder that holds a page of its name takes the next free run start, so
// that nothing there is replaced; a taken name without numbers has no free one.
TEST(ImageFolderRules, FreeImageNameNeverMeetsAFileThere) {
    TempDir dir;
    EXPECT_EQ(FreeImageName(dir.str(), "1001_101001_5.jpg"), "1001_101001_5.jpg");
    WriteBytes(dir.file("1001_101001_5.jpg"), "a");
    WriteBytes(dir.file("1001_101001_6.jpg"), "b");
    EXPECT_EQ(FreeImageName(dir.str(), "1001_101001_5.jpg"), "1001_101001_7.jpg");
    WriteBytes(dir.file("page.jpg"), "c");
    EXPECT_EQ(FreeImageName(dir.str(), "page.jpg"), "");
}

TEST(ImageFolderRules, FailedFilesAreNamedUpToTwenty) {
    std::vector<std::string> names;
    for (int i = 1; i <= 22; ++i)
        names.push_back(std::to_string(i) + ".jpg");
    const std::string text = ImageFolderRules::FailedFilesText("未能移动:", names);
    EXPECT_EQ(text.rfind("未能移动:\n1.jpg\n2.jpg\n", 0), 0u);
    EXPECT_NE(text.find("\n20.jpg\n"), std::string::npos);
    EXPECT_EQ(text.find("21.jpg"), std::string::npos);
    EXPECT_NE(text.find("另有2个文件"), std::string::npos);
}

// A failed page leaves "scan" only once its error image and side file are written; a page that
// carries no numbers keeps its own name, and a name that could lead elsewhere is refused.
TEST(ImageFolderRules, FailedPageIsFiledWriteFirst) {
    TempDir dir;
    const std::string scan = dir.file("scan"), error = dir.file("error");
    fs::create_directories(scan);
    fs::create_directories(error);
    const SaveImage writes = [](const std::string& path) {
        WriteBytes(path, "jpeg");
        return true;
    };
    const SaveImage fails = [](const std::string&) { return false; };
    const struct {
        const char* name;
        const SaveImage* save;
        Filed outcome;
        const char* errorBase; // the error pair left behind, empty for none
    } cases[] = {
        {"1003_1005_36000000.jpg", &writes, Filed::Done, "1003_1005_36000000"},
        {"page.jpg", &writes, Filed::Done, "page"},
        {"1007_1007_36000000.jpg", &fails, Filed::NotWritten, ""},
        {"../1009_1009_1.jpg", &writes, Filed::NameRefused, ""},
    };
    for (const auto& c : cases) {
        const std::string name = fs::path(c.name).filename().string();
        WriteBytes(scan + "/" + name, "page");
        const FiledPage filed = FileFailedPage(scan, error, c.name, ".jpg", "第一页\n识别错误", *c.save);
        EXPECT_EQ(filed.outcome, c.outcome) << c.name;
        EXPECT_EQ(filed.text.empty(), c.outcome == Filed::Done) << c.name;
        EXPECT_EQ(fs::exists(scan + "/" + name), c.outcome != Filed::Done) << c.name;
        const std::string base = c.errorBase;
        if (!base.empty()) {
            EXPECT_EQ(ReadBytes(error + "/" + base + ".jpg"), "jpeg");
            const ErrorRow row = ReadErrorRow(error, base + ".jpg");
            EXPECT_EQ(row.message, "第一页识别错误") << c.name;
        }
    }
    // Nothing half-written is left of the page whose image could not be saved.
    EXPECT_FALSE(fs::exists(error + "/1007_1007_36000000.ini"));
    EXPECT_FALSE(fs::exists(error + "/1007_1007_36000000.jpg"));
    EXPECT_FALSE(WriteErrorPair("", "x", ".jpg", 1, 1, "m", writes));
}

} // namespace
