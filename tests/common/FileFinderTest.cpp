/*
 * Checks the file search of ffsco and the simpler CUtils::ListFiles on a small folder tree. Find
 * fills the list of files and returns a count that includes folders, so it is larger than the
 * number of files. The same finder can search again: each Find starts with empty lists and a
 * cleared limit flag, but recursive and limit keep their values.
 */
#include "common/CUtils.h"
#include "common/ffsco.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using helper_coffs::ffsco;

class FileFinderTest : public ::testing::Test {
protected:
    // The tree mixes upper and lower case, similar extensions, a file without extension, and a
    // hidden file and folder that no search may list.
    void SetUp() override {
        for (const char* name : {"b.jpg", "a.JPG", "c.jpeg", "d.jp", "noext", "x.EX", "y.EXE", ".hidden.jpg"})
            WriteBytes(dir.file(name), "x");
        std::filesystem::create_directories(dir.file("sub"));
        WriteBytes(dir.file("sub/s.jpg"), "x");
        std::filesystem::create_directories(dir.file(".git"));
        WriteBytes(dir.file(".git/h.jpg"), "x");
    }
    std::string Path(const std::string& name) const { return dir.str() + "/" + name; }
    TempDir dir;
};

TEST_F(FileFinderTest, ListsMatchingFilesInNameOrder) {
    // Patterns are split at ";" or ",", blanks around them do not matter, and the whole extension
    // is compared without regard to case. "*.*" also finds names without a dot.
    struct Case {
        const char* patterns;
        std::vector<std::string> names;
    } cases[] = {
        {"*.jpg", {"a.JPG", "b.jpg"}},
        {"*.JPEG;*.jpg", {"a.JPG", "b.jpg", "c.jpeg"}},
        {"*.exe", {"y.EXE"}}, // .EX lies inside .EXE, yet it is another extension
        {"*.dll; *.ex, *.ini", {"x.EX"}},
        {"*", {"a.JPG", "b.jpg", "c.jpeg", "d.jp", "noext", "x.EX", "y.EXE"}},
        {"*.*", {"a.JPG", "b.jpg", "c.jpeg", "d.jp", "noext", "x.EX", "y.EXE"}},
        {"*.tif", {}},
    };
    for (const Case& c : cases) {
        ffsco finder;
        int count = finder.Find(dir.str(), c.patterns);
        std::vector<std::string> expected;
        for (const std::string& n : c.names)
            expected.push_back(Path(n));
        EXPECT_EQ(finder.GetFiles(), expected) << c.patterns;
        // Even without recursion and with no matching file, the start folder and sub/ are counted,
        // which gives the 2.
        EXPECT_EQ(count, static_cast<int>(expected.size()) + 2) << c.patterns; // the folder and sub/
        EXPECT_FALSE(finder.LimitReached());
    }
    // ListFiles returns bare names, Find full paths.
    EXPECT_EQ(CUtils::ListFiles(dir.str(), ".jpg"), (std::vector<std::string>{"a.JPG", "b.jpg"}));
}

TEST_F(FileFinderTest, RecursionListsSubfolderFilesAtTheirPlace) {
    ffsco finder;
    finder.recursive = 1;
    finder.Find(dir.str() + "/", "*.jpg");
    EXPECT_EQ(finder.GetFiles(), (std::vector<std::string>{Path("a.JPG"), Path("b.jpg"), Path("sub/s.jpg")}));
    // A subfolder is recorded once as an entry of its parent and once when it is searched, so sub/
    // appears twice.
    EXPECT_EQ(finder.GetFolders(), (std::vector<std::string>{dir.str() + "/", Path("sub/"), Path("sub/")}));

    // A folder with one file and one subfolder holding one file: both files, the subfolder twice.
    TempDir small;
    WriteBytes(small.file("a.tif"), "x");
    std::filesystem::create_directories(small.file("s"));
    WriteBytes(small.file("s/b.tif"), "x");
    // The five are the start folder, a.tif, s twice and s/b.tif.
    EXPECT_EQ(finder.Find(small.str(), "*"), 5);
    EXPECT_EQ(finder.GetFiles(), (std::vector<std::string>{small.file("a.tif"), small.file("s/b.tif")}));
}

TEST_F(FileFinderTest, ASearchThatReachesItsLimitSaysSo) {
    ffsco finder;
    // The limit applies to the same count that Find returns, folders included, so only three files
    // fit.
    finder.limit = 4; // the folder, then three entries
    EXPECT_EQ(finder.Find(dir.str(), "*"), 4);
    EXPECT_EQ(finder.GetFiles(), (std::vector<std::string>{Path("a.JPG"), Path("b.jpg"), Path("c.jpeg")}));
    EXPECT_TRUE(finder.LimitReached());

    // Filling the limit exactly with the last entry is complete.
    TempDir small;
    WriteBytes(small.file("1.tif"), "x");
    WriteBytes(small.file("2.tif"), "x");
    // The start folder and two files make exactly 3, and nothing is left over, so the result is
    // complete.
    finder.limit = 3;
    EXPECT_EQ(finder.Find(small.str(), "*.tif"), 3);
    EXPECT_FALSE(finder.LimitReached());
}

TEST_F(FileFinderTest, AMissingFolderGivesNoFiles) {
    ffsco finder;
    // The start folder is counted before it is read, so the result is 1 and not 0 or an error.
    EXPECT_EQ(finder.Find(dir.file("missing"), "*"), 1);
    EXPECT_TRUE(finder.GetFiles().empty());
    EXPECT_TRUE(CUtils::ListFiles(dir.file("missing"), ".ini").empty());
}

} // namespace
