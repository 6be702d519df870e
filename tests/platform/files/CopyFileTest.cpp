#include "platform/files/CopyFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An examinee's stored page copied back for another recognition: the original stays, a file of
// the same name is replaced but keeps its mode, and what is no file copies nothing.
TEST(CopyFile, CopiesBesideTheOriginalAndReplacesOnlyWhole) {
    std::string pattern = (fs::temp_directory_path() / "tessal_copy_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const fs::path from = dir / "2026-01-000000009001-1.jpg", to = dir / "9001_1_5.jpg";
    std::ofstream(from, std::ios::binary) << std::string("\xff\xd8page\0two", 11);
    fs::permissions(from, fs::perms(0640));

    ASSERT_TRUE(copyFile(from.string(), to.string()));
    EXPECT_EQ(Read(to), Read(from));
    EXPECT_EQ(fs::status(to).permissions(), fs::perms(0640));
    std::ofstream(to) << "older";
    fs::permissions(to, fs::perms(0600));
    ASSERT_TRUE(copyFile(from.string(), to.string()));
    EXPECT_EQ(Read(to), Read(from));
    EXPECT_EQ(fs::status(to).permissions(), fs::perms(0600));

    EXPECT_FALSE(copyFile((dir / "missing.jpg").string(), (dir / "x.jpg").string()));
    EXPECT_FALSE(copyFile(dir.string(), (dir / "x.jpg").string()));
    EXPECT_FALSE(copyFile(from.string(), (dir / "no such folder" / "x.jpg").string()));
    EXPECT_FALSE(fs::exists(dir / "x.jpg"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    fs::remove_all(dir);
}

} // namespace
