/*
 * Runs replaceFile in a scratch folder that is made anew for each test and removed after it. The
 * tests pass a callback that fills the stream and reports success, then look at the target's
 * content, its permissions and the number of entries in the folder. That count is what reveals a
 * temporary file left behind.
 */
#include "platform/files/ReplaceFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

class ReplaceFile : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tessal_replace_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string file(const std::string& name) const { return (dir / name).string(); }
    // Does not descend: a folder counts as one entry whatever it holds.
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The lambda keeps its own copy of the text, so it stays valid after a temporary argument is
    // gone.
    static auto writes(const std::string& text) {
        return [text](std::FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); };
    }

    fs::path dir;
};

TEST_F(ReplaceFile, WritesNewFilesAndReplacesOldOnesKeepingTheirMode) {
    const std::string target = file("page.jpg");
    ASSERT_TRUE(replaceFile(target, writes("first"), 0640));
    EXPECT_EQ(read(target), "first");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));

    // The mode now differs from both the one given at creation and the one passed next, so 0600
    // afterwards can only be the old file's own mode.
    fs::permissions(target, fs::perms(0600));
    ASSERT_TRUE(replaceFile(target, writes("second, longer"), 0644));
    EXPECT_EQ(read(target), "second, longer");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0600));

    // Without a mode a new file gets the usual one: 0666 less the umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // Writing no bytes returns 0, which equals the size of the empty text, so the callback reports
    // success and an empty file appears. With a umask of 022 its mode is 0644.
    ASSERT_TRUE(replaceFile(file("plain.txt"), writes("")));
    EXPECT_EQ(fs::status(file("plain.txt")).permissions(), fs::perms(0666 & ~mask));
    EXPECT_EQ(entries(), 2u);
}

// A failed write, a missing folder or a target that cannot be replaced leave the
// old content whole and no temporary behind.
TEST_F(ReplaceFile, FailuresLeaveTheOldFileAndNoTemporary) {
    const std::string target = file("scan.ini");
    ASSERT_TRUE(replaceFile(target, writes("kept")));
    // The text goes into the stream first, then "&& false" reports failure, as if the write had
    // broken off halfway.
    EXPECT_FALSE(replaceFile(target, [](std::FILE* f) { return std::fputs("half", f) >= 0 && false; }));
    EXPECT_FALSE(replaceFile(file("missing/x.bmp"), writes("x")));
    fs::create_directory(file("folder"));
    fs::create_directory(file("folder/inside"));
    EXPECT_FALSE(replaceFile(file("folder"), writes("x")));
    EXPECT_EQ(read(target), "kept");
    EXPECT_EQ(entries(), 2u); // scan.ini and folder
}

} // namespace
