/*
 * Runs the file helpers of CUtils against real files in a temporary tree: reading whole files,
 * replacing one file by a buffer, deleting a folder tree, and installing a set of in-memory files
 * as the folder app/2012/03. The helpers tell their outcome by a return value, and the reading and
 * saving ones also fill an error text, so the tests check both together with what is then on disk.
 * The failure tests compare the tree before and after, since a failed save must leave the earlier
 * files whole. CParam settings are static and shared with the code under test, so a test assigns
 * them before the call that reads them.
 */
#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/Sosfile.h"

#include "TestFiles.h"
#include "WorkTreeFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using FileUtilsTest = WorkTreeFixture;

// Carries the text as raw bytes, so the input of SaveServerFiles needs no file on disk.
Sosfile File(const std::string& name, const std::string& text) {
    return Sosfile(name, std::vector<unsigned char>(text.begin(), text.end()));
}

TEST_F(FileUtilsTest, WholeFilesAreReadInAnySize) {
    // Size 0 shows that an empty file is no error; 1024 and 1025 lie on and just past a 1 KiB
    // boundary, where a block-wise reader could lose or repeat a byte.
    for (std::size_t size : {0u, 1u, 1024u, 1025u, 5000u}) {
        std::string content(size, '\0');
        // Steps of 7 run through all 256 byte values before repeating, as 7 and 256 share no
        // factor. The larger files therefore hold zero bytes and line ends, which a text-mode or
        // zero-terminated read would damage.
        for (std::size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>(i * 7);
        WriteBytes(dir.file("f"), content);
        std::string error;
        // The leading 'p' must survive: ReadWholeFile appends to the vector and does not replace
        // its content.
        std::vector<char> bytes = {'p'};
        CUtils::ReadWholeFile(error, dir.file("f"), bytes);
        EXPECT_EQ(error, "");
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "p" + content) << size;

        std::size_t n = 99;
        // An empty file still gives a non-null block, so null is left to mean failure. The preset
        // 99 shows that n is really written, even when the size is 0.
        auto block = CUtils::ReadFileBytes(error, dir.file("f"), n);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::string(block.get(), n), content);
    }
}

TEST_F(FileUtilsTest, AMissingFileIsReported) {
    std::string error;
    std::vector<char> bytes = {'p'};
    CUtils::ReadWholeFile(error, dir.file("missing"), bytes);
    EXPECT_EQ(error, "文件:" + dir.file("missing") + " 不存在!");
    // On failure the outputs keep what the caller put in: the vector still holds 'p', and n below
    // stays 77.
    EXPECT_EQ(bytes, std::vector<char>{'p'});
    std::size_t n = 77;
    EXPECT_EQ(CUtils::ReadFileBytes(error, dir.file("missing"), n), nullptr);
    EXPECT_EQ(n, 77u);
}

TEST_F(FileUtilsTest, SavedBuffersReplaceFilesWhole) {
    std::string error;
    // The parent folder is not created on demand; saving into a missing one fails with -12.
    EXPECT_EQ(CUtils::SaveBufferToFile(error, dir.file("nofolder/x.jpg"), "abc", 3), -12);
    EXPECT_EQ(error, "保存文件失败,请重试!");

    // The old content is longer on purpose: writing over it without cutting the file would leave
    // "new content, longer".
    WriteBytes(dir.file("x.jpg"), "old content, longer");
    error.clear();
    ASSERT_EQ(CUtils::SaveBufferToFile(error, dir.file("x.jpg"), "new", 3), 1);
    EXPECT_EQ(ReadBytes(dir.file("x.jpg")), "new");
    {
        // The inner block limits the simulated full disk to this one save, so the checks after it
        // run under normal conditions.
        FullDiskSimulation full;
        EXPECT_EQ(CUtils::SaveBufferToFile(error, dir.file("x.jpg"), std::string(100, 'z').data(), 100), -12);
    }
    EXPECT_EQ(ReadBytes(dir.file("x.jpg")), "new");
    EXPECT_EQ(dir.entryCount(), 3u); // app, pic, x.jpg: no temporary file left behind
}

TEST_F(FileUtilsTest, DeleteFolderRemovesATreeButNotWhatLinksPointTo) {
    fs::create_directories(dir.file("t/a/b/c"));
    WriteBytes(dir.file("t/a/b/c/f"), "x");
    WriteBytes(dir.file("t/g"), "x");
    WriteBytes(dir.file("keep"), "x");
    // The link lies inside the tree and its target outside it. Deletion must remove the link
    // itself; following it would take "keep" away too.
    fs::create_symlink(dir.file("keep"), dir.file("t/a/link"));
    EXPECT_EQ(CUtils::DeleteFolder(dir.file("t")), 1);
    EXPECT_FALSE(fs::exists(dir.file("t")));
    EXPECT_TRUE(fs::exists(dir.file("keep")));
    // The result is 0 when there is no folder to delete, be it a path already gone or, as in the
    // next check, a plain file.
    EXPECT_EQ(CUtils::DeleteFolder(dir.file("t")), 0);
    EXPECT_EQ(CUtils::DeleteFolder(dir.file("keep")), 0);
}

TEST_F(FileUtilsTest, ServerFilesReplaceTheTemplateFolderAndReloadDeliveredSettings) {
    const std::string folder = app + "/2012/03";
    std::string error;
    // The first install brings old.cq, which the second set lacks; that shows whether an install
    // replaces the folder or merges into it.
    ASSERT_EQ(CUtils::SaveServerFiles(error, 2012, "03", {File("a.mb", "A1"), File("old.cq", "O")}), 1);
    EXPECT_EQ(ReadBytes(folder + "/old.cq"), "O");

    // The two scan.ini files disagree on TYPE, .png here and .jpg in the delivered set, so the
    // value found afterwards tells which file was read.
    WriteBytes(app + "/scan.ini", "[SCAN]\r\nTYPE=.png\r\n");
    const std::string delivered = "[CONTROL]\r\n[SCAN]\r\nTYPE=.jpg\r\n[DB]\r\ndbuser=zz\r\n";
    // The settings file is delivered as SCAN.INI but must be found as scan.ini, which matters on a
    // case-sensitive file system.
    ASSERT_EQ(CUtils::SaveServerFiles(error, 2012, "03",
                                      {File("a.mb", "A2"), File("SCAN.INI", delivered), File("b.cq", "B")}),
              1)
        << error;
    EXPECT_EQ(ReadBytes(folder + "/a.mb"), "A2");
    EXPECT_EQ(ReadBytes(folder + "/b.cq"), "B");
    EXPECT_EQ(ReadBytes(folder + "/scan.ini"), delivered);
    EXPECT_FALSE(fs::exists(folder + "/old.cq")); // files of an earlier login go
    EXPECT_EQ(CParam::TYPE.get(), ".jpg");        // read from the template folder, not the program folder
    EXPECT_EQ(CParam::dbuser.get(), "qy");        // the server sections are not reloaded
    EXPECT_EQ(fs::directory_iterator(app + "/2012")->path().filename(), "03"); // nothing left beside it
}

TEST_F(FileUtilsTest, AFailedInstallKeepsTheOldTemplates) {
    const std::string folder = app + "/2012/03";
    std::string error;
    ASSERT_EQ(CUtils::SaveServerFiles(error, 2012, "03", {File("a.mb", "A1")}), 1);
    // Taken after the first install, so the snapshot includes a.mb with "A1".
    const auto before = Snapshot();
    {
        FullDiskSimulation full;
        // The failing set reuses the name a.mb, so writing straight into the live folder would
        // damage the installed file.
        EXPECT_EQ(CUtils::SaveServerFiles(error, 2012, "03", {File("a.mb", std::string(100, 'n'))}), -12);
    }
    EXPECT_EQ(error, "保存文件失败,请重试!");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(ReadBytes(folder + "/a.mb"), "A1");
}

TEST_F(FileUtilsTest, EmptyFileListsFollowTheSetting) {
    std::string error;
    ASSERT_EQ(CUtils::SaveServerFiles(error, 2012, "03", {File("a.mb", "A1")}), 1);
    // With usefdlfile at 1 an empty list is refused with -1 and the installed files stay. With 0
    // it counts as a valid set of no files: the folder remains but is emptied.
    CParam::usefdlfile = 1;
    EXPECT_EQ(CUtils::SaveServerFiles(error, 2012, "03", {}), -1);
    EXPECT_EQ(error, "03的模板文件为空!请与管理员联系!");
    EXPECT_TRUE(fs::exists(app + "/2012/03/a.mb"));
    CParam::usefdlfile = 0;
    EXPECT_EQ(CUtils::SaveServerFiles(error, 2012, "03", {}), 1);
    EXPECT_TRUE(fs::is_empty(app + "/2012/03"));
}

TEST_F(FileUtilsTest, ServerFilesWithBadNamesChangeNothing) {
    std::string error;
    ASSERT_EQ(CUtils::SaveServerFiles(error, 2012, "03", {File("a.mb", "A1")}), 1);
    fs::create_directories(app + "/x");
    WriteBytes(app + "/x/keep.mb", "k");
    const auto before = Snapshot();
    // This text becomes a folder name below app/2012. "../x" would resolve to app/x, where keep.mb
    // was placed to reveal a replacement; an empty text would mean app/2012 itself, and ".." the
    // program folder.
    for (const char* kmh : {"../x", "a/b", "", ".."}) {
        error.clear();
        EXPECT_EQ(CUtils::SaveServerFiles(error, 2012, kmh, {File("a.mb", "A2")}), -12) << kmh;
        EXPECT_FALSE(error.empty());
    }
    // From app/2012/03 the first name leads to app/x/keep.mb. The good file ok.mb comes first in
    // each list, so the unchanged snapshot also shows that one bad name stops the whole set, not
    // just its own file.
    for (const char* name : {"../../x/keep.mb", "a/b.mb", "", "..\\up.mb"})
        EXPECT_EQ(CUtils::SaveServerFiles(error, 2012, "03", {File("ok.mb", "o"), File(name, "e")}), -12)
            << name;
    EXPECT_EQ(Snapshot(), before);
}

} // namespace
