/*
 * Checks the path builders of CParam and CUtils against a working tree in a temporary folder: the
 * paths they return, the folders they create on the way, and their refusal of texts unfit as a
 * path component. The fixture sets PICDIR to root and appDir to app before each test, so expected
 * paths are spelled out from these two. Where creation matters, the disk is looked at after the
 * returned string, since a right path alone does not show that the folder exists.
 */
#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/PathError.h"
#include "common/TT.h"

#include "TestFiles.h"
#include "WorkTreeFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using WorkFoldersTest = WorkTreeFixture;

// Two dots in a row are refused anywhere, even inside "a..b", while a single dot is fine at the
// start or in the middle. Bytes above 0x7f must pass, or the UTF-8 name "语文" would be refused;
// 0x7f itself is a control character and is refused.
TEST(PathComponentTest, AcceptsNamesAndRefusesWhatCouldLeaveTheFolder) {
    for (const char* good : {"03", "语文", "a.b", "20123456789", "map_1", ".mb", "x y"})
        EXPECT_TRUE(CUtils::IsSafePathComponent(good)) << good;
    for (const char* bad : {"", ".", "..", "../x", "a..b", "a/b", "/", "a\\b", "a\nb", "tab\t", "\x7f"})
        EXPECT_FALSE(CUtils::IsSafePathComponent(bad)) << bad;
    try {
        CUtils::CheckPathComponent("a/b", "科目号");
        FAIL();
    } catch (const PathError& e) {
        EXPECT_EQ(std::string(e.what()), "科目号\"a/b\"不能用作文件或文件夹名:含有路径分隔符");
    }
}

TEST_F(WorkFoldersTest, RoomFoldersAreBuiltLevelByLevel) {
    // The number 5 turns into "ss_5", while the subject is text and keeps its leading zero: "03",
    // not "3".
    const std::string room = root + "/2012/03/ss_5";
    EXPECT_EQ(CParam::GetRoomScanDir(2012, "03", 5), room + "/scan");
    EXPECT_EQ(CParam::GetRoomErrorDir(2012, "03", 5), room + "/error");
    EXPECT_EQ(CParam::GetRoomBackupDir(2012, "03", 5), room + "/backup");
    EXPECT_EQ(CParam::GetRoomOverDir(2012, "03", 5, "k1"), room + "/over/k1");
    EXPECT_EQ(CParam::GetRoomLogDir(2012, "03", 5, "k1"), room + "/log/k1");
    for (const char* sub : {"scan", "error", "backup", "over/k1", "log/k1"})
        EXPECT_TRUE(IsDir(room + "/" + sub)) << sub;

    const std::string batch = root + "/2012/03/kc/kc_4/pc_2";
    EXPECT_EQ(CParam::GetBatchLogDir(2012, "03", 4, 2, "x"), batch + "/log/x");
    EXPECT_EQ(CParam::GetSiteDbDir(2012, "03", 4), root + "/2012/03/kc/kc_4/db");
    EXPECT_EQ(CParam::GetUploadFailedDir(2012, "03"), root + "/2012/03/upload/faild");
    EXPECT_EQ(CParam::GetBlankDir("s1", 2012, "03"), root + "/2012/03/blank/s1");
    EXPECT_TRUE(IsDir(batch + "/log/x"));
}

// The expected levels follow from padding the number with zeros on the left to 12 digits and
// dropping the last four: the four digits before those give the second level, the rest the first.
// "20123456789" becomes 020123456789 and gives 0201/2345; 14 digits leave six for the first level,
// 123456/7890.
TEST_F(WorkFoldersTest, MapFoldersSpreadTheExamineeNumber) {
    struct Case {
        const char* ksh;
        const char* levels;
    } cases[] = {
        {"20123456789", "0201/2345"},
        {"123456789012", "1234/5678"},
        {"12345678901234", "123456/7890"},
        {"123", "0000/0000"},
    };
    for (const Case& c : cases) {
        std::string expected = root + "/2012/03/map/" + c.levels;
        EXPECT_EQ(CParam::GetMapSubDir(2012, "03", c.ksh), expected) << c.ksh;
        EXPECT_TRUE(IsDir(expected));
    }
}

TEST_F(WorkFoldersTest, HomeworkFoldersTakeTheirLevelsInPathOrder) {
    const std::string set = root + "/2/5/7/M/3/T1";
    // The third argument does not show in the path: 99 and 0 give the same folder. The same holds
    // below for tt.sxh, whose 44 is absent from the expected upload folder.
    EXPECT_EQ(CParam::GetHomeworkDir("M", 2, 99, 5, 7, 3, "T1"), set);
    EXPECT_EQ(CParam::GetHomeworkDir("M", 2, 0, 5, 7, 3, "T1"), set);
    EXPECT_EQ(CParam::GetHomeworkCropDir("M", 2, 0, 5, 7, 3, "T1", "k9"), set + "/cqk/k9");
    EXPECT_EQ(CParam::MakeHomeworkCardPath("M", 2, 0, 5, 7, 3, "T1", "12", "1"), set + "/zyk/12/12_1.tif");
    TT tt;
    tt.xdh = 2;
    tt.sxh = 44;
    tt.xxh = 5;
    tt.njh = 7;
    tt.kmh = "M";
    tt.bjh = 3;
    tt.tth = "T1";
    EXPECT_EQ(CParam::GetHomeworkUploadSuccessDir(tt), root + "/upload/success/2/5/7/M/3/T1");
    EXPECT_EQ(CParam::GetHomeworkUploadTaskDir(), root + "/upload/task");
}

TEST_F(WorkFoldersTest, TestFolderStaysWithTheFirstPictureRoot) {
    EXPECT_EQ(CParam::GetTestDir(), root + "/test");
    // The root moves only after the first GetTestDir call; the second call must still answer with
    // the earlier root, so the order of these lines matters.
    CParam::PICDIR = dir.file("elsewhere");
    EXPECT_EQ(CParam::GetTestDir(), root + "/test");
}

TEST_F(WorkFoldersTest, ProgramFolderFilesCreateOnlyTheHomeworkTemplateFolders) {
    EXPECT_EQ(CParam::MakeTemplatePath(2012, "03", "s1"), app + "/2012/03/s1.mb");
    EXPECT_EQ(CParam::MakeClipPath(2012, "03", "s1"), app + "/2012/03/s1.cq");
    EXPECT_EQ(CParam::MakePageImagePath(2012, "03", "s1", 2), app + "/2012/03/s1_2.jpg");
    // Checked before MakeHomeworkTemplatePath runs: the three calls above only put a path
    // together, so not even the first folder level may exist.
    EXPECT_FALSE(IsDir(app + "/2012"));
    EXPECT_EQ(CParam::MakeHomeworkTemplatePath("zy"), app + "/模板/课外作业/zy.mb");
    EXPECT_TRUE(IsDir(app + "/模板/课外作业"));
}

TEST_F(WorkFoldersTest, AFolderThatCannotBeCreatedIsReported) {
    WriteBytes(root + "/2012", "a file in the way");
    try {
        CParam::GetRoomScanDir(2012, "03", 5);
        FAIL();
    } catch (const PathError& e) {
        // A substring search, because the message may go on after /2012 with deeper levels or a
        // reason.
        EXPECT_NE(std::string(e.what()).find("无法创建文件夹:" + root + "/2012"), std::string::npos);
    }
}

// Every builder that takes a text refuses a bad one before it creates anything. Texts that are only a piece
// of a file name may be empty.
TEST_F(WorkFoldersTest, BadComponentsAreRefusedEverywhereAPathIsBuilt) {
    // build passes its text into one argument and fixes the others to valid values, so a PathError
    // points at that text; name identifies the builder in the failure output.
    struct Builder {
        const char* name;
        bool emptyAllowed;
        std::function<void(const std::string&)> build;
    };
    const std::vector<Builder> builders = {
        {"room subject", false, [](const std::string& s) { CParam::GetRoomScanDir(2012, s, 5); }},
        {"over sub", false, [](const std::string& s) { CParam::GetRoomOverDir(2012, "03", 5, s); }},
        {"batch log sub", false, [](const std::string& s) { CParam::GetBatchLogDir(2012, "03", 1, 1, s); }},
        {"blank name", false, [](const std::string& s) { CParam::GetBlankDir(s, 2012, "03"); }},
        {"map examinee", false, [](const std::string& s) { CParam::GetMapSubDir(2012, "03", s); }},
        {"homework set", false, [](const std::string& s) { CParam::GetHomeworkDir("M", 1, 0, 1, 1, 1, s); }},
        {"homework key", false,
         [](const std::string& s) { CParam::MakeHomeworkCropPath("M", 1, 0, 1, 1, 1, "T", s, "1", 1); }},
        {"template name", false, [](const std::string& s) { CParam::MakeHomeworkTemplatePath(s); }},
        {"template subject", false, [](const std::string& s) { CParam::MakeTemplatePath(2012, s, "x"); }},
        {"over name text", true, [](const std::string& s) { CParam::MakeOverNewName(1, "a", s, "c"); }},
        {"crop name key", true, [](const std::string& s) { CParam::MakeCropFileName(s, "1", 1); }},
        {"image examinee", false,
         [&](const std::string& s) { CUtils::MakeImagePath(root, ".jpg", 1, "03", s, "1"); }},
        {"image part", true,
         [&](const std::string& s) { CUtils::MakeCardImageFilePath(root, ".jpg", 1, "03", "1", s, 1); }},
        {"relative subject", false,
         [](const std::string& s) { CUtils::MakeCardImagePath(".jpg", 1, s, "1", "1", 1); }},
        {"roll-call key", false,
         [&](const std::string& s) { CUtils::MakeRollCallImagePath(root, ".jpg", 1, "03", s, 1); }},
    };
    // Taken before any builder runs. For "over sub" the bad text is the last level, so checking
    // level by level would already have made 2012/03/ss_5, and the comparison at the end would
    // fail.
    const auto before = Snapshot();
    for (const Builder& b : builders) {
        // Six texts for 15 builders, less the empty one for the three that allow it, make 87
        // checked calls.
        for (std::string bad : {"", "..", "../x", "a/b", "a\\b", "a\nb"}) {
            if (bad.empty() && b.emptyAllowed)
                continue;
            EXPECT_THROW(b.build(bad), PathError) << b.name << " with \"" << bad << "\"";
        }
    }
    EXPECT_EQ(Snapshot(), before);
}

} // namespace
