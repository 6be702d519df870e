/*
 * Checks the folders and file names for examinee pictures. Folder levels are cut from the padded
 * number, relative forms only build text with backslashes, and absolute forms use slashes and
 * create the folders. The tests therefore compare the text and also look at which folders exist
 * afterwards.
 */
#include "common/CUtils.h"
#include "common/PathError.h"

#include "WorkTreeFixture.h"

#include <gtest/gtest.h>

namespace {

using ExamineeImagePathsTest = WorkTreeFixture;

TEST_F(ExamineeImagePathsTest, ExamineeFoldersSpreadThePaddedNumber) {
    // Numbers are padded with zeros to 12 digits, and longer ones stay as they are. The last level
    // is the whole number, the middle one is the first four of its last eight digits, and the
    // first takes all digits before those. 12345678901234 gives 123456, then 7890.
    struct Case {
        const char* ksh;
        const char* levels; // A/B/K
    } cases[] = {
        {"1234567", "0000/0123/000001234567"},
        {"123456789012", "1234/5678/123456789012"},
        {"12345678901234", "123456/7890/12345678901234"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CUtils::GetCardImageFolder(root, 2012, "03", c.ksh, 0), root + "/2012/03/" + c.levels);
        EXPECT_EQ(CUtils::MakeImageFolder(root, 2012, "03", c.ksh, 0, 1), root + "/2012/03/dtk/" + c.levels);
    }
    EXPECT_FALSE(IsDir(root + "/2012")); // create off
    // An examinee without a number has no folder of its own.
    EXPECT_THROW(CUtils::GetCardImageFolder(root, 2012, "03", "", 0), PathError);
}

TEST_F(ExamineeImagePathsTest, FileNamesAndTheirPaths) {
    // The number is padded in the file name as well: "12" becomes 000000000012.
    EXPECT_EQ(CUtils::MakeImageFileName(7, "A", ".png", "12", "x", 3), "7-A-000000000012-x-3.png");
    EXPECT_EQ(CUtils::MakeImageFileNameNoPage(2012, "03", ".jpg", "1234567", "1"),
              "2012-03-000001234567-1.jpg");
    EXPECT_EQ(CUtils::MakeCardImagePath(".jpg", 2012, "03", "1234567", "1", 2),
              "2012\\03\\0000\\0123\\000001234567\\2012-03-000001234567-1-2.jpg");
    EXPECT_EQ(CUtils::MakeCardImagePathNoPage(".jpg", 2012, "03", "1234567", "1"),
              "2012\\03\\dtk\\0000\\0123\\000001234567\\2012-03-000001234567-1.jpg");
    EXPECT_FALSE(IsDir(root + "/2012")); // relative names create nothing

    // The absolute forms create the picture root and every level.
    const std::string newRoot = dir.file("newroot");
    EXPECT_EQ(CUtils::MakeImagePath(newRoot, ".jpg", 2012, "03", "1234567", "1"),
              newRoot + "/2012/03/dtk/0000/0123/000001234567/2012-03-000001234567-1.jpg");
    EXPECT_TRUE(IsDir(newRoot + "/2012/03/dtk/0000/0123/000001234567"));
    EXPECT_EQ(CUtils::MakeCardImageFilePath(root, ".jpg", 2012, "03", "1234567", "1", 2),
              root + "/2012/03/0000/0123/000001234567/2012-03-000001234567-1-2.jpg");
    EXPECT_TRUE(IsDir(root + "/2012/03/0000/0123/000001234567"));
}

TEST_F(ExamineeImagePathsTest, RollCallCardsUseTheLastEightCharactersOfTheirKey) {
    // The last eight characters of 123456789 are 23456789, split into 2345 and 6789. A shorter key
    // is padded to eight, so "42" gives 0000 and 0042. The file name keeps the full key, since
    // keys with the same ending share a folder. The last argument decides whether folders are
    // created.
    EXPECT_EQ(CUtils::MakeRollCallImagePath(root, ".jpg", 2012, "03", "123456789", 1),
              root + "/2012/03/2345/6789/03_123456789.jpg");
    EXPECT_TRUE(IsDir(root + "/2012/03/2345/6789"));
    EXPECT_EQ(CUtils::MakeRollCallImagePath(root, ".jpg", 2012, "03", "42", 0),
              root + "/2012/03/0000/0042/03_42.jpg");
    EXPECT_FALSE(IsDir(root + "/2012/03/0000"));
}

TEST(FileNameOfPathTest, TakesTheTextAfterTheLastSeparator) {
    struct Case {
        // Both kinds of separator may occur in one path, and the later one counts. A path that
        // ends with one has an empty name.
        const char* path;
        const char* name;
    } cases[] = {
        {"D:\\a\\b.jpg", "b.jpg"},   {"b.jpg", "b.jpg"}, {"/srv/pic/a.tif", "a.tif"},
        {"2012\\03/x.jpg", "x.jpg"}, {"a/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUtils::GetFileNameOfPath(c.path), c.name) << c.path;
}

} // namespace
