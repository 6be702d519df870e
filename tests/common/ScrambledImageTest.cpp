/*
 * Tests reading image files that are stored XORed behind a short header holding a magic text, a
 * length byte and a name. Scramble builds such files, and CUtils reads them back either as a plain
 * copy on disk or as bytes in memory. The key is made from the name and two CParam settings, so
 * writer and reader must run under the same settings. CUtils keeps track of one plain copy at a
 * time: the next read replaces it and RemoveScrambledCopy deletes it.
 */
#include "common/CParam.h"
#include "common/CUtils.h"

#include "TestFiles.h"
#include "WorkTreeFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Writes a scrambled file as the image view control does: magic, length byte, name, XORed image.
std::string Scramble(const std::string& image, const std::string& name, int lengthByte = -1) {
    // The key takes the head and tail settings as they are now, so a test must set them before it
    // calls this. XOR undoes itself, so the same key serves both directions.
    std::string key = CUtils::MakeScrambleKey(name);
    std::string out = "[qv]";
    // With -1 the true length of the name is written; another value gives a header that disagrees
    // with the name, for the damaged cases.
    out += static_cast<char>(lengthByte < 0 ? name.size() : lengthByte);
    out += name;
    // The key repeats over the image. It must not be empty, even for an empty name, because the
    // index is taken modulo its length.
    for (std::size_t i = 0; i < image.size(); ++i)
        out += static_cast<char>(image[i] ^ key[i % key.size()]);
    return out;
}

class ScrambledImageTest : public WorkTreeFixture {
protected:
    // Deletes the plain copy even when a test stopped early at a failed ASSERT, so no decoded
    // image outlives the test; the base then undoes its own setup.
    void TearDown() override {
        CUtils::RemoveScrambledCopy();
        WorkTreeFixture::TearDown();
    }
    const std::string jpeg = ReadBytes(TESSAL_COMMON_TEST_DATA "/small.jpg");
};

TEST_F(ScrambledImageTest, ASmallJpegComesBackByteForByte) {
    // Guards against a test image that could not be read: with empty data the comparisons below
    // would prove nothing.
    ASSERT_GT(jpeg.size(), 100u);
    WriteBytes(dir.file("p.jpg"), Scramble(jpeg, "20123456789"));
    // The header takes 4 + 1 + 11 = 16 bytes for this name, so the image data starts at offset 16.
    EXPECT_NE(ReadBytes(dir.file("p.jpg")).substr(16), jpeg);

    CParam::TYPE = ".jpg";
    // The preset path is no request for a location; the call overwrites it with the path it chose.
    std::string error, plainPath = "shown.jpg";
    ASSERT_EQ(CUtils::ReadScrambledFile(error, dir.file("p.jpg"), "20123456789", plainPath), 1) << error;
    EXPECT_EQ(ReadBytes(plainPath), jpeg);
    EXPECT_EQ(fs::path(plainPath).filename(), "securitytemp.jpg");
    EXPECT_EQ(plainPath.find(app), std::string::npos); // never in the program folder
    struct stat st {};
    ASSERT_EQ(stat(fs::path(plainPath).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u); // a folder only this user can enter

    // The next copy replaces the last one; the copy has the extension of TYPE.
    CParam::TYPE = ".tif";
    std::string second;
    ASSERT_EQ(CUtils::ReadScrambledFile(error, dir.file("p.jpg"), "20123456789", second), 1);
    EXPECT_EQ(fs::path(second).extension(), ".tif");
    EXPECT_FALSE(fs::exists(plainPath));
    CUtils::RemoveScrambledCopy();
    EXPECT_FALSE(fs::exists(second));

    // The same image is delivered in memory, after the copy on disk has been removed.
    std::vector<unsigned char> plain;
    ASSERT_EQ(CUtils::ReadScrambledBytes(error, dir.file("p.jpg"), "20123456789", plain), 1);
    EXPECT_EQ(std::string(plain.begin(), plain.end()), jpeg);
}

TEST_F(ScrambledImageTest, TheKeyPiecesAreSettings) {
    CParam::ImageKeyHead = "abc";
    CParam::ImageKeyTail = "xyz";
    // The key is head, name and tail in that order.
    EXPECT_EQ(CUtils::MakeScrambleKey("12"), "abc12xyz");
    WriteBytes(dir.file("p.jpg"), Scramble(jpeg, "12"));
    std::vector<unsigned char> plain;
    std::string error;
    ASSERT_EQ(CUtils::ReadScrambledBytes(error, dir.file("p.jpg"), "12", plain), 1);
    EXPECT_EQ(std::string(plain.begin(), plain.end()), jpeg);

    CParam::RestoreDefaults(); // another key no longer restores the image
    // Set after RestoreDefaults, in the same order as a fresh start, so the program folder of this
    // test is in force again.
    CParam::appDir = app;
    // Still returns 1, because the name in the header matches. Success says that the header fits,
    // not that the key was right, so only the bytes can tell.
    ASSERT_EQ(CUtils::ReadScrambledBytes(error, dir.file("p.jpg"), "12", plain), 1);
    EXPECT_NE(std::string(plain.begin(), plain.end()), jpeg);
}

TEST_F(ScrambledImageTest, DamagedFilesFailWithTheirMessages) {
    // A file needs 5 bytes plus the name length: a length byte of 10 asks for 15 and one of 200
    // for 205. With 128 the 206 bytes suffice, provided the byte is read as unsigned, and the name
    // check fails instead. Positions in the name messages count from 0: "12395" against "12345"
    // differs at 3, and a name that is too short or too long is reported at the end of the shorter
    // one.
    struct Case {
        const char* what;
        std::string content;
        const char* name;
        const char* message;
    } cases[] = {
        {"empty", "", "1", "内容小于5个字节"},
        {"four bytes", "[qv]", "1", "内容小于5个字节"},
        {"capital magic", "[QV]" + std::string(1, '\x01') + "1abc", "1", "非法加密文件"},
        {"truncated name", "[qv]" + std::string(1, '\x0a') + "123456789", "1234567890", "内容小于15"},
        {"length byte 200", Scramble(std::string(50, 'j'), "1", 200), "1", "内容小于205"},
        {"length byte 128", Scramble(std::string(200, 'j'), "1", 128), "1", "第1字符不对:"},
        {"wrong name", Scramble("jpegdata", "12395"), "12345", "第3字符不对:"},
        {"shorter stored name", Scramble("jpegdata", "1234"), "12345", "第4字符不对:"},
        {"longer stored name", Scramble("jpegdata", "123456"), "12345", "第5字符不对:"},
        {"no stored name", Scramble("jpegdata", ""), "123", "第0字符不对:"},
    };
    for (const Case& c : cases) {
        WriteBytes(dir.file("bad"), c.content);
        // The caller's path must stay untouched on failure, so that it does not point to a copy
        // that was never written.
        std::string error, plainPath = "unchanged";
        EXPECT_EQ(CUtils::ReadScrambledFile(error, dir.file("bad"), c.name, plainPath), -12) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
        EXPECT_EQ(plainPath, "unchanged") << c.what;
    }
    std::string error, plainPath;
    EXPECT_EQ(CUtils::ReadScrambledFile(error, dir.file("missing"), "1", plainPath), -12);
    EXPECT_EQ(error, "文件:" + dir.file("missing") + " 不存在!");

    // A header alone, for an empty name, is an empty image.
    WriteBytes(dir.file("empty"), std::string("[qv]\0", 5));
    // The fifth byte is the length 0. The explicit size 5 above keeps it in the string; without it
    // the content would end after the magic and be refused as shorter than 5 bytes.
    ASSERT_EQ(CUtils::ReadScrambledFile(error, dir.file("empty"), "", plainPath), 1);
    EXPECT_EQ(ReadBytes(plainPath), "");
}

} // namespace
