/*
 * Tests how CParam saves its settings to scan.ini, loads them back and shares them between
 * threads. Most tests put values in place, save or write a file, disturb the values in memory and
 * check what a load restores. They also fix what a missing key or file does, which differs by kind
 * of setting, and that a failed save keeps the previous file. The last tests cover the page map,
 * the program folder and reading while another thread writes.
 */
#include "common/CParam.h"

#include "SettingsFixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

class CParamTest : public SettingsFixture {
protected:
    std::string ScanIni() const { return dir.file("scan.ini"); }
};

TEST_F(CParamTest, SaveConfigWritesTheGoldenFileAndLoadsItBack) {
    CParam::PICDIR = "/srv/阅卷/qy/"; // one trailing separator is dropped
    ASSERT_EQ(CParam::SaveConfig(), 1);
    EXPECT_EQ(ReadBytes(ScanIni()), ReadBytes(TESSAL_COMMON_TEST_DATA "/scan.ini"));
    struct stat st {};
    ASSERT_EQ(stat(ScanIni().c_str(), &st), 0);
    // Owner access only, since the file also holds the database password.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    CParam::RestoreDefaults();
    // Set again after RestoreDefaults, because scan.ini is looked up in this folder.
    CParam::appDir = dir.str();
    // These values differ from the saved ones, so a key that the load skips would show.
    CParam::WIDTH = 3.0f;
    CParam::UseThread = 0;
    CParam::scontrast = 1;
    CParam::PICDIR = "elsewhere";
    CParam::LoadAppConfig();
    EXPECT_EQ(CParam::PICDIR.get(), "/srv/阅卷/qy");
    EXPECT_EQ(CParam::WIDTH.get(), 8.0f);
    EXPECT_EQ(CParam::UseThread.get(), 1);
    EXPECT_EQ(CParam::scontrast.get(), 540);
    EXPECT_EQ(CParam::dbpwd.get(), "");
    EXPECT_EQ(CParam::servername.get(), "127.0.0.1");
}

TEST_F(CParamTest, ChangedValuesSurviveSaveAndLoad) {
    CParam::usehttp = 1;
    CParam::IsDc = 1;
    CParam::CHK_RESOLUTION = 0;
    CParam::TYPE = ".jpg";
    CParam::ROTATE_VALUE = -90.5f;
    CParam::ERASE_HEIGHT = 75;
    CParam::OmrBinarize = 128;
    CParam::dbpwd = "p@ss=word";
    CParam::servername = "exam.example";
    CParam::port = 8443;
    CParam::scheme = "https";
    CParam::PAGEMAP = "3:1,B;4:2,B";
    ASSERT_EQ(CParam::SaveConfig(), 1);

    CParam::RestoreDefaults();
    CParam::appDir = dir.str();
    CParam::LoadAppConfig();
    EXPECT_EQ(CParam::usehttp.get(), 1);
    EXPECT_EQ(CParam::IsDc.get(), 1);
    EXPECT_EQ(CParam::IsDemo.get(), 0);
    EXPECT_EQ(CParam::CHK_RESOLUTION.get(), 0);
    EXPECT_EQ(CParam::TYPE.get(), ".jpg");
    // An ini key can match inside a longer one, as the CIniFile tests show. TYPE must therefore
    // not pick up the line of SCANTYPE, nor HEIGHT that of ERASE_HEIGHT, which makes the order of
    // the written lines matter.
    EXPECT_EQ(CParam::SCANTYPE.get(), 1);
    EXPECT_EQ(CParam::ROTATE_VALUE.get(), -90.5f);
    EXPECT_EQ(CParam::ERASE_HEIGHT.get(), 75);
    EXPECT_EQ(CParam::HEIGHT.get(), 11.0f);
    EXPECT_EQ(CParam::OmrBinarize.get(), 128);
    EXPECT_EQ(CParam::dbpwd.get(), "p@ss=word");
    EXPECT_EQ(CParam::GetServerUrl(), "https://exam.example:8443/mark");
    // There is no ParsePageMap call here: loading the settings rebuilds the map from PAGEMAP.
    EXPECT_EQ(CParam::LookupPageMap("4").page, "2");
}

TEST_F(CParamTest, LegacyChineseCodePageFileLoads) {
    // PICDIR=/home/u/图片\ in the Chinese code page, with a Windows-style trailing separator,
    // and no DB or SERVER sections.
    WriteBytes(ScanIni(),
               "[CONTROL]\r\nPICDIR=/home/u/\xcd\xbc\xc6\xac\\\r\nUseDmk=1\r\n[SCAN]\r\nWIDTH=9\r\n");
    // Set before the load to show that settings without a line in the file keep their value.
    CParam::servername = "kept";
    CParam::scontrast = 7;
    CParam::LoadAppConfig();
    EXPECT_EQ(CParam::PICDIR.get(), "/home/u/图片");
    EXPECT_EQ(CParam::UseDmk.get(), 1);
    EXPECT_EQ(CParam::WIDTH.get(), 9.0f);
    EXPECT_EQ(CParam::UseThread.get(), 0); // a missing flag reads as off
    EXPECT_EQ(CParam::scontrast.get(), 7); // a missing int stays as it was
    EXPECT_EQ(CParam::servername.get(), "kept");
}

TEST_F(CParamTest, DeliveredSettingsNeverChangeTheServerOrDatabaseAccount) {
    WriteBytes(ScanIni(), "[DB]\r\ndbuser=other\r\ndbpwd=x\r\n[SERVER]\r\nservername=evil\r\nport=1\r\n");
    // With false as second argument the DB and SERVER sections are passed over; the call with true
    // below reads the same file and does apply them.
    CParam::LoadConfig(dir.str(), false);
    EXPECT_EQ(CParam::servername.get(), "127.0.0.1");
    EXPECT_EQ(CParam::port.get(), 80);
    EXPECT_EQ(CParam::dbuser.get(), "qy");
    EXPECT_EQ(CParam::dbpwd.get(), "");
    CParam::LoadConfig(dir.str(), true);
    EXPECT_EQ(CParam::servername.get(), "evil");
    EXPECT_EQ(CParam::dbpwd.get(), "x");
}

// The scan settings and the picture folder go back to defaults, so WIDTH 3 becomes 8, while
// scontrast keeps its 7. A missing file is a normal state and shows no message.
TEST_F(CParamTest, MissingFileGivesScanDefaults) {
    CParam::WIDTH = 3.0f;
    CParam::scontrast = 7;
    CParam::PAGEMAP = "1:2";
    CParam::LoadAppConfig();
    EXPECT_EQ(CParam::PICDIR.get(), CParam::GetDataDir() + "/markpic");
    EXPECT_EQ(CParam::WIDTH.get(), 8.0f);
    EXPECT_EQ(CParam::scontrast.get(), 7);
    EXPECT_EQ(CParam::LookupPageMap("1").page, "2"); // the page map is rebuilt all the same
    EXPECT_TRUE(messages.empty());
}

TEST_F(CParamTest, ValueWithALineBreakCannotWriteOtherSettings) {
    ASSERT_EQ(CParam::SaveConfig(), 1);
    const std::string saved = ReadBytes(ScanIni());
    // Written unchanged, this would close the PICDIR line and add a [DB] section that sets the
    // password at the next load.
    CParam::PICDIR = "/pic\r\n[DB]\r\ndbpwd=x";
    EXPECT_EQ(CParam::SaveConfig(), 0);
    // The save fails as a whole: the file keeps its earlier bytes and does not lose the bad line
    // only.
    EXPECT_EQ(ReadBytes(ScanIni()), saved);
    CParam::LoadAppConfig();
    EXPECT_EQ(CParam::dbpwd.get(), "");
    EXPECT_EQ(messages, (std::vector<std::string>{"无法保存 Ini 文件！"}));
}

TEST_F(CParamTest, FolderNamedLikeTheFileGivesScanDefaults) {
    std::filesystem::create_directory(ScanIni());
    CParam::WIDTH = 3.0f;
    CParam::LoadAppConfig();
    EXPECT_EQ(CParam::WIDTH.get(), 8.0f);
    EXPECT_TRUE(messages.empty());
}

TEST_F(CParamTest, FailedSaveReportsAndKeepsTheOldFile) {
    WriteBytes(ScanIni(), "[CONTROL]\r\nPICDIR=/old\r\n");
    {
        FullDiskSimulation full;
        EXPECT_EQ(CParam::SaveConfig(), 0);
    }
    EXPECT_EQ(ReadBytes(ScanIni()), "[CONTROL]\r\nPICDIR=/old\r\n");
    // The single entry is scan.ini itself, so the failed save left no partial file.
    EXPECT_EQ(dir.entryCount(), 1u);

    CParam::appDir = "/nonexistent-folder";
    EXPECT_EQ(CParam::SaveConfig(), 0);
    // One message for each of the two failed saves, the full disk and the missing folder.
    EXPECT_EQ(messages, (std::vector<std::string>{"无法保存 Ini 文件！", "无法保存 Ini 文件！"}));
}

// An entry reads code:page,ab and entries are separated by ";". Looking up 4 in
// "3:1,B;4:2,B;3:9,A" gives page 2 and ab B.
TEST_F(CParamTest, PageMap) {
    struct Case {
        const char* map;
        const char* code;
        const char* page;
        const char* ab;
    } cases[] = {
        {"3:1,B;4:2,B;3:9,A", "3", "1", "B"}, // the first entry of a code wins
        {"3:1,B;4:2,B;3:9,A", "4", "2", "B"},
        {":1,B;5;6:2", "6", "2", ""},
        {":1,B;5;6:2", "5", "5", ""}, // unmapped: the code itself
        {"7:,B", "7", ",B", ""},      // a "," first in the rest belongs to the page
        {"", "9", "9", ""},
    };
    for (const Case& c : cases) {
        CParam::PAGEMAP = c.map;
        // PAGEMAP is only the text. It must be parsed again after a change for LookupPageMap to
        // follow it.
        CParam::ParsePageMap();
        OMR r = CParam::LookupPageMap(c.code);
        EXPECT_EQ(r.page, c.page) << c.map << " / " << c.code;
        EXPECT_EQ(r.ab, c.ab) << c.map << " / " << c.code;
        EXPECT_EQ(r.qkflag, "0");
    }
}

TEST_F(CParamTest, ProgramFolderComesFromTessalHome) {
    // Emptied so that GetAppDir works the folder out from the environment instead of returning the
    // one set by the fixture.
    CParam::appDir = "";
    const char* old = std::getenv("TESSAL_HOME");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    setenv("TESSAL_HOME", "/opt/tessal-test/", 1);
    EXPECT_EQ(CParam::GetAppDir(), "/opt/tessal-test");
    // The environment belongs to the whole process, so the old state is put back, including the
    // case where the variable was not set.
    if (old)
        setenv("TESSAL_HOME", saved.c_str(), 1);
    else
        unsetenv("TESSAL_HOME");
    // Emptied once more so that the earlier answer cannot be returned again.
    CParam::appDir = "";
    if (!old) { // without it, the folder of the running test program
        EXPECT_EQ(CParam::GetAppDir(),
                  std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
    }
}

// The two paths differ greatly in length and content, so a read that mixed an old and a new value
// would match neither and be counted in bad.
TEST_F(CParamTest, WorkersReadWhileTheUiThreadWrites) {
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    CParam::PICDIR = "/a/short";
    std::thread reader([&] {
        while (!stop) {
            std::string dir = CParam::PICDIR;
            if (dir != "/a/short" && dir != std::string(200, 'L'))
                ++bad;
            (void)CParam::LookupPageMap("3");
        }
    });
    for (int i = 0; i < 2000; ++i) {
        CParam::PICDIR = (i % 2) ? std::string(200, 'L') : std::string("/a/short");
        CParam::PAGEMAP = (i % 2) ? "3:1,B" : "3:2,A";
        CParam::ParsePageMap();
    }
    // Must come before join, as the reader loops until it sees the flag.
    stop = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
}

} // namespace
