/*
 * Pins down how CIniFile finds values and how it replaces files. Reading is a loose text search,
 * so the tests record which line answers when names overlap or sections run into each other.
 * Writing goes from OpenWrite through the Write calls to Close, and the old file must survive
 * unless all of them succeeded. Tests that touch the disk work in a temporary folder and count its
 * entries to prove that no extra file stays behind.
 */
#include "common/CIniFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace {

// Mixed line ends, a last line without one, and the traps of the matching rules.
const char kFixture[] = "[A]\r\n"
                        "STOP=5\r\n"
                        "KEY =  v1  \r\n"
                        "NAME=a[1]\r\n"
                        "TYPE=\r\n"
                        "EQ=x=y\r\n"
                        "=orphan\r\n"
                        "[B]\n"
                        "ERASE_HEIGHT=60\n"
                        "NAME=b";

// The lookup finds the section and then takes the first usable line further down whose key
// contains the wanted name. HEIGHT asked for in A is therefore answered by ERASE_HEIGHT=60 in B.
TEST(CIniFile, MatchingRules) {
    struct Case {
        const char* section;
        const char* key;
        int found;
        const char* value;
    } cases[] = {
        {"A", "TOP", 1, "5"},       // a key inside another key matches
        {"A", "KEY", 1, "v1"},      // blanks around "=" and the value
        {"A", "NAME", 1, "b"},      // a value with "[" is never read; a later section answers
        {"A", "HEIGHT", 1, "60"},   // the search runs past the end of its section
        {"A", "TYPE", 1, ""},       // an empty value is a match
        {"A", "EQ", 1, "x=y"},      // further "=" belong to the value
        {"A", "orphan", 0, "keep"}, // a line without key part is skipped
        {"A", "MISSING", 0, "keep"}, {"C", "NAME", 0, "keep"}, // missing section
        {"B", "STOP", 0, "keep"},                              // keys above the section are not seen
    };
    CIniFile ini;
    ASSERT_EQ(ini.OpenText(kFixture), 1);
    for (const Case& c : cases) {
        // The preset value tells a miss from an empty match: MISSING leaves "keep", while TYPE=
        // returns 1 and sets "".
        std::string value = "keep";
        EXPECT_EQ(ini.ReadString(c.section, c.key, value), c.found) << c.section << "/" << c.key;
        EXPECT_EQ(value, c.value) << c.section << "/" << c.key;
    }
    int n = -1;
    EXPECT_EQ(ini.ReadInt("A", "STOP", n), 1);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(ini.ReadInt("A", "KEY", n), 1); // not a number reads as 0
    EXPECT_EQ(n, 0);
}

// The section is found by its bare name, here already in PATH=/SCAN/dir. The search for WIDTH
// starts from there and meets WIDTH=1 before it reaches [SCAN].
TEST(CIniFile, SectionNameInsideAnEarlierValueMovesTheSearchUp) {
    CIniFile ini;
    ini.OpenText("[X]\nPATH=/SCAN/dir\nWIDTH=1\n[SCAN]\nWIDTH=2\n");
    float width = 0;
    ASSERT_EQ(ini.ReadFloat("SCAN", "WIDTH", width), 1);
    EXPECT_EQ(width, 1.0f);
}

// The check for an existing extension is case-sensitive, so SCAN.INI gets a second one.
TEST(CIniFile, FileNameGetsIniExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"scan", "scan.ini"}, {"scan.ini", "scan.ini"}, {"SCAN.INI", "SCAN.INI.ini"}, {"", ".ini"}};
    for (auto [in, out] : cases) {
        CIniFile ini;
        ini.SetFileName(in);
        EXPECT_EQ(ini.GetFileName(), out);
    }
}

TEST(CIniFile, WritesWholeFileWithCrLfAndReadsItBack) {
    TempDir dir;
    WriteBytes(dir.file("t.ini"), "[OLD]\r\nGONE=1\r\n");
    CIniFile ini;
    ini.SetFolder(dir.str());
    ini.SetFileName("t");
    ASSERT_EQ(ini.OpenWrite(), 1);
    EXPECT_EQ(ini.WriteSection("S"), 1);
    EXPECT_EQ(ini.WriteString("A", "文字"), 1);
    EXPECT_EQ(ini.WriteInt("I", -7), 1);
    EXPECT_EQ(ini.WriteFloat("F", 8.0f), 1);
    ASSERT_EQ(ini.Close(), 1);
    // The [OLD] section is gone: a write replaces the whole file and merges nothing. Floats are
    // written with six decimals.
    EXPECT_EQ(ReadBytes(dir.file("t.ini")), "[S]\r\nA=文字\r\nI=-7\r\nF=8.000000\r\n");
    EXPECT_EQ(dir.entryCount(), 1u);

    // The same object can be opened for reading once Close has ended the write.
    ASSERT_EQ(ini.OpenRead(), 1);
    std::string a;
    int i = 0;
    float f = 0;
    EXPECT_EQ(ini.ReadString("S", "A", a), 1);
    EXPECT_EQ(ini.ReadInt("S", "I", i), 1);
    EXPECT_EQ(ini.ReadFloat("S", "F", f), 1);
    EXPECT_EQ(a, "文字");
    EXPECT_EQ(i, -7);
    EXPECT_EQ(f, 8.0f);
    EXPECT_EQ(ini.ReadString("OLD", "GONE", a), 0);
}

TEST(CIniFile, ClosedFileRefusesReadsAndWrites) {
    CIniFile ini;
    std::string v = "keep";
    EXPECT_EQ(ini.ReadString("S", "K", v), 0);
    EXPECT_EQ(ini.WriteString("K", "v"), 0);
    EXPECT_EQ(v, "keep");
    ini.SetFolder("/nonexistent-folder");
    ini.SetFileName("x");
    EXPECT_EQ(ini.OpenRead(), 0);
}

// Written as it stands, the first value would end its line and start a [DB] section of its own, so
// CR and LF are refused singly as well as together.
TEST(CIniFile, ValueWithALineBreakFailsTheWholeFile) {
    TempDir dir;
    const std::string old = "[S]\r\nKEEP=1\r\n";
    for (const char* value : {"/pic\r\n[DB]\r\ndbpwd=x", "a\nb", "a\rb"}) {
        WriteBytes(dir.file("t.ini"), old);
        CIniFile ini;
        ini.SetFolder(dir.str());
        ini.SetFileName("t");
        ASSERT_EQ(ini.OpenWrite(), 1);
        EXPECT_EQ(ini.WriteSection("CONTROL"), 1);
        EXPECT_EQ(ini.WriteString("PICDIR", value), 0);
        // A later good write still returns 1, but the earlier failure is remembered, so Close is
        // the result that decides whether the file was replaced.
        EXPECT_EQ(ini.WriteString("after", "1"), 1);
        EXPECT_EQ(ini.Close(), 0);
        EXPECT_EQ(ReadBytes(dir.file("t.ini")), old);
        EXPECT_EQ(dir.entryCount(), 1u);
    }
}

TEST(CIniFile, WhatIsNoPlainFileReadsAsNoFile) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("folder.ini"));
    ASSERT_EQ(::mkfifo(dir.file("pipe.ini").c_str(), 0600), 0); // would block a reader with no writer
    for (const char* name : {"folder", "pipe"}) {
        CIniFile ini;
        ini.SetFolder(dir.str());
        ini.SetFileName(name);
        // The pipe has to be turned down without waiting for a writer, or the test would hang
        // here.
        EXPECT_EQ(ini.OpenRead(), 0) << name;
        std::string value = "keep";
        EXPECT_EQ(ini.ReadString("S", "K", value), 0);
        EXPECT_EQ(value, "keep");
    }
}

TEST(CIniFile, LegacyChineseCodePageLoads) {
    // "[S]\r\nDIR=/数据/图片\r\n" in the Chinese code page.
    CIniFile ini;
    // These bytes are not valid UTF-8, yet the value comes back as UTF-8, so the text is converted
    // when it is loaded.
    ini.OpenText("[S]\r\nDIR=/\xca\xfd\xbe\xdd/\xcd\xbc\xc6\xac\r\n");
    std::string dir;
    ASSERT_EQ(ini.ReadString("S", "DIR", dir), 1);
    EXPECT_EQ(dir, "/数据/图片");
}

TEST(CIniFile, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    const std::string old = "[S]\r\nKEEP=1\r\n";
    WriteBytes(dir.file("t.ini"), old);
    CIniFile ini;
    ini.SetFolder(dir.str());
    ini.SetFileName("t.ini");
    {
        // The simulation ends with this block, so the checks after it run on a normal disk.
        FullDiskSimulation full;
        ASSERT_EQ(ini.OpenWrite(), 1);
        ini.WriteSection("S");
        EXPECT_EQ(ini.WriteString("LONG", std::string(100, 'x')), 0);
        EXPECT_EQ(ini.Close(), 0);
    }
    EXPECT_EQ(ReadBytes(dir.file("t.ini")), old);
    EXPECT_EQ(dir.entryCount(), 1u); // no temporary file left behind

    // The first folder does not exist; /proc exists but takes no new files.
    for (const char* place : {"/nonexistent-folder", "/proc"}) {
        ini.SetFolder(place);
        EXPECT_EQ(ini.OpenWrite(), 0) << place;
        // Nothing is open after a failed OpenWrite, so Close reports success, and the failure of
        // the previous write is not carried over.
        EXPECT_EQ(ini.Close(), 1);
    }
}

} // namespace
