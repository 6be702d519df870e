/*
 * Checks the two installs that copy a chosen file into the subject's folder, as a template (.mb)
 * or a cut definition (.cq). The fixture prepares a user who may install and a source file; each
 * test then changes a condition such as the rights, the scanner id or the folder. Results are
 * judged by the return value, the messages shown and the bytes on disk, so a refused or failed
 * install must leave earlier files as they were.
 */
#include "app/TemplateInstall.h"

#include "ReadOnlyFolder.h"
#include "tests/common/SettingsFixture.h"

#include <sys/stat.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class TemplateInstallTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // The second character is the one that counts: "01" gets past the rights check in the
        // cases below, while "1011111111" is refused.
        user.rights = "0100000000";
        user.km.testh = 31;
        user.km.kmh = "05";
        user.mbname = "S01";
        source = dir.file("chosen.mb");
        WriteBytes(source, "<mb>new</mb>");
    }
    // Built from testh 31 and kmh "05". SetUp does not create it, so the first install has to.
    std::string SubjectDir() const { return dir.str() + "/31/05"; }

    CUser user;
    std::string source;
};

TEST_F(TemplateInstallTest, WritesTheSubjectsFileCreatingItsFolder) {
    ASSERT_EQ(InstallTemplateFile(user, source), 1);
    EXPECT_EQ(ReadBytes(SubjectDir() + "/S01.mb"), "<mb>new</mb>");
    ASSERT_EQ(InstallCutDefinitionFile(user, source), 1);
    EXPECT_EQ(ReadBytes(SubjectDir() + "/S01.cq"), "<mb>new</mb>");
    EXPECT_TRUE(messages.empty());

    WriteBytes(source, "second");
    ASSERT_EQ(InstallTemplateFile(user, source), 1);
    EXPECT_EQ(ReadBytes(SubjectDir() + "/S01.mb"), "second");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(SubjectDir()))
        ++files;
    EXPECT_EQ(files, 2u); // no temporary left beside them
}

TEST_F(TemplateInstallTest, RefusalsWriteNothing) {
    struct Case {
        const char* what;
        const char* rights;
        const char* scannerId;
        bool sourceExists;
        const char* message; // the start of what the operator is shown
    } cases[] = {
        {"no right 2", "1011111111", "S01", true, "您没有权限装载模板"},
        {"empty rights", "", "S01", true, "您没有权限装载模板"},
        {"scanner id with a separator", "01", "../S01", true, "模板名\"../S01\"不能用作文件或文件夹名"},
        {"empty scanner id", "01", "", true, "模板名\"\"不能用作文件或文件夹名"},
        {"unreadable file", "01", "S01", false, "文件:"},
    };
    for (const Case& c : cases) {
        messages.clear();
        user.rights = c.rights;
        user.mbname = c.scannerId;
        std::string path = c.sourceExists ? source : dir.file("missing.mb");
        EXPECT_EQ(InstallTemplateFile(user, path), 0) << c.what;
        // ASSERT rather than EXPECT, because messages[0] is read next.
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0].rfind(c.message, 0), 0u) << c.what << ": " << messages[0];
        // No exam folder may appear, so the refusal has to come before any folder is made. This
        // also covers 31/05/../S01.mb, which would land in 31.
        EXPECT_FALSE(fs::exists(dir.str() + "/31")) << c.what;
        EXPECT_FALSE(fs::exists(dir.str() + "/S01.mb")) << c.what;
    }
    messages.clear();
    user.rights = "1011";
    user.mbname = "S01";
    EXPECT_EQ(InstallCutDefinitionFile(user, source), 0);
    EXPECT_EQ(messages, std::vector<std::string>{"您没有权限装载裁切定义文件"});
}

TEST_F(TemplateInstallTest, AFailedWriteKeepsTheOldFile) {
    fs::create_directories(SubjectDir());
    WriteBytes(SubjectDir() + "/S01.mb", "old template");
    WriteBytes(SubjectDir() + "/S01.cq", "old cuts");
    // Without write permission on the folder no file can be created or renamed in it, so the new
    // content cannot take the old file's place.
    ASSERT_EQ(chmod(SubjectDir().c_str(), 0555), 0);
    {
        NoPermissionOverride guard;
        // A privileged user can write despite the mode bits, so the result is probed. The mode is
        // put back first because GTEST_SKIP leaves the test at once.
        if (Writable(SubjectDir())) {
            chmod(SubjectDir().c_str(), 0755);
            GTEST_SKIP() << "the folder stays writable for this user";
        }
        EXPECT_EQ(InstallTemplateFile(user, source), 0);
        EXPECT_EQ(InstallCutDefinitionFile(user, source), 0);
    }
    chmod(SubjectDir().c_str(), 0755);
    EXPECT_EQ(messages, (std::vector<std::string>{"创建模板文件失败", "创建裁切定义文件失败"}));
    EXPECT_EQ(ReadBytes(SubjectDir() + "/S01.mb"), "old template");
    EXPECT_EQ(ReadBytes(SubjectDir() + "/S01.cq"), "old cuts");
}

TEST_F(TemplateInstallTest, AFolderThatCannotBeMadeIsAFailedCreate) {
    // A plain file named 31 makes it impossible to create 31/05 below it.
    WriteBytes(dir.str() + "/31", "a file where the exam folder belongs");
    EXPECT_EQ(InstallTemplateFile(user, source), 0);
    EXPECT_EQ(messages, std::vector<std::string>{"创建模板文件失败"});
}

} // namespace
