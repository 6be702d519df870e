/*
 * Checks that readRegularFile returns a plain file's bytes unchanged, CR LF included, and that for
 * anything else it returns false and leaves the caller's string as it was.
 */
#include "platform/files/ReadFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(ReadRegularFile, ReadsPlainFilesOnlyAndNeverThrows) {
    std::string pattern = (fs::temp_directory_path() / "tessal_read_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    std::ofstream(dir / "plain.ini", std::ios::binary) << "[S]\r\nK=v";
    std::ofstream(dir / "empty.ini", std::ios::binary);
    fs::create_directory(dir / "folder.ini");
    // Opening a pipe for reading normally blocks until a writer comes, so a reader that simply
    // opened this one would hang the test, not fail it.
    ASSERT_EQ(::mkfifo((dir / "pipe.ini").c_str(), 0600), 0);

    std::string bytes = "old";
    ASSERT_TRUE(readRegularFile((dir / "plain.ini").string(), bytes));
    EXPECT_EQ(bytes, "[S]\r\nK=v");
    // The string still holds the plain file's text, so an empty result shows that old content is
    // replaced, not appended to.
    ASSERT_TRUE(readRegularFile((dir / "empty.ini").string(), bytes));
    EXPECT_EQ(bytes, "");

    // A folder, a pipe without writer, a missing file, and a file whose reading fails (EIO).
    for (const std::string path : {(dir / "folder.ini").string(), (dir / "pipe.ini").string(),
                                   (dir / "missing.ini").string(), std::string("/proc/self/mem")}) {
        bytes = "keep";
        EXPECT_FALSE(readRegularFile(path, bytes)) << path;
        EXPECT_EQ(bytes, "keep") << path;
    }
    fs::remove_all(dir);
}
