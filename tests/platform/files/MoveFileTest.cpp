/*
 * Runs moveFile on real files in fresh temporary folders: moves that must succeed, to a new name
 * and over an existing file, then moves that must fail and change nothing. Contents, modes and the
 * number of folder entries are compared afterwards, so a stray file shows up as well as a wrong
 * result.
 */
#include "platform/files/MoveFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path MakeTempDir(const fs::path& base) {
    // mkdtemp writes the final name over the X's in pattern, so the path is built from it
    // afterwards; an empty path means failure.
    std::string pattern = (base / "tessal_move_XXXXXX").string();
    return ::mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::size_t Entries(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// The task queue's move from "task" to "faild": within one folder tree, and onto another file
// system (a shared-memory folder when it is one), each to a new name and over an existing file.
TEST(MoveFile, MovesWithinAndAcrossFileSystemsReplacingATarget) {
    const fs::path here = MakeTempDir(fs::temp_directory_path());
    ASSERT_FALSE(here.empty());
    fs::path there = here;
    struct stat a {
    }, b{};
    // Differing device numbers mean two file systems, where a plain rename cannot work. Otherwise
    // there stays equal to here and both passes of the inner loop use one folder.
    if (::stat(here.c_str(), &a) == 0 && ::stat("/dev/shm", &b) == 0 && a.st_dev != b.st_dev)
        there = MakeTempDir("/dev/shm");
    ASSERT_FALSE(there.empty());
    const bool across = there != here;

    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "over an existing file" : "to a new name");
        for (const fs::path& dir : {here, there}) {
            const fs::path from = here / "100_K1.ini";
            const fs::path to = dir / (dir == here ? "moved.ini" : "away.ini");
            Write(from, "[Upload]\npc=100\n");
            fs::permissions(from, fs::perms(0640));
            if (replace) {
                Write(to, "old");
                fs::permissions(to, fs::perms(0600));
            }
            ASSERT_TRUE(moveFile(from.string(), to.string())) << to;
            EXPECT_FALSE(fs::exists(from));
            EXPECT_EQ(Read(to), "[Upload]\npc=100\n");
            // A rename carries the source's mode; a copy keeps a replaced file's mode, else the source's.
            const bool copied = dir != here;
            // Source 0640, replaced file 0600: only replacing across file systems expects 0600,
            // the other cases 0640.
            EXPECT_EQ(fs::status(to).permissions(), fs::perms(replace && copied ? 0600 : 0640));
            // Clears the name for the next pass and lets the final entry counts be 0.
            fs::remove(to);
        }
    }
    // No temporary is left beside the targets.
    EXPECT_EQ(Entries(here), 0u);
    EXPECT_EQ(Entries(there), 0u);
    if (across)
        fs::remove_all(there);
    fs::remove_all(here);
    // GTEST_SKIP returns from the test, so it has to follow the checks and the cleanup.
    if (!across)
        GTEST_SKIP() << "no second file system: the copy path was not run";
}

TEST(MoveFile, AFailedMoveLeavesBothSidesAsTheyWere) {
    const fs::path dir = MakeTempDir(fs::temp_directory_path());
    ASSERT_FALSE(dir.empty());
    Write(dir / "a.ini", "a");
    Write(dir / "b.ini", "b");
    // The target exists here, so its content shows that a missing source does not empty it.
    EXPECT_FALSE(moveFile((dir / "missing.ini").string(), (dir / "b.ini").string()));
    EXPECT_FALSE(moveFile((dir / "a.ini").string(), (dir / "no such folder" / "a.ini").string()));
    EXPECT_EQ(Read(dir / "a.ini"), "a");
    EXPECT_EQ(Read(dir / "b.ini"), "b");
    EXPECT_EQ(Entries(dir), 2u);
    fs::remove_all(dir);
}

} // namespace
