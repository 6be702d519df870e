/*
 * Checks DtkMapRecord, which keeps key and value pairs in one string and stores it in an ini file
 * for each examinee number. Open sets the exam, subject and number and reads a map that is already
 * there; SetValue and GetValue work on the string in memory, and nothing reaches the disk until
 * Save.
 */
#include "common/DtkMapRecord.h"

#include "TestFiles.h"
#include "WorkTreeFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using DtkMapRecordTest = WorkTreeFixture;

TEST(DtkMapPairsTest, SetAndGetValues) {
    // Every pair starts with ";", the first one too, and the search includes it. That is why key
    // "2" finds ";2:" and not the end of ";12:". A known key is changed in its place, a new one
    // goes to the end.
    struct SetCase {
        const char* map;
        const char* key;
        const char* value;
        const char* result;
    } sets[] = {
        {";1:a;2:x;3:c", "2", "b", ";1:a;2:b;3:c"},
        {";1:a", "2", "b", ";1:a;2:b"},
        {"", "2", "b", ";2:b"},
        {";1:a", "1", "z", ";1:z"},
        {";12:a;2:x", "2", "b", ";12:a;2:b"},
    };
    for (const SetCase& c : sets) {
        DtkMapRecord r;
        r.map = c.map;
        EXPECT_EQ(r.SetValue(c.key, c.value), 1);
        EXPECT_EQ(r.map, c.result) << c.map << " " << c.key;
    }

    DtkMapRecord r;
    r.map = ";1:a;2:b;3:c:d";
    std::string value = "unchanged";
    EXPECT_EQ(r.GetValue("4", value), 0);
    EXPECT_EQ(value, "unchanged");
    EXPECT_EQ(r.GetValue("2", value), 1);
    EXPECT_EQ(value, "b");
    // Only the first ":" separates key and value, so a value may contain more of them.
    EXPECT_EQ(r.GetValue("3", value), 1);
    EXPECT_EQ(value, "c:d");

    // Pairs the control string or the file could not give back are refused.
    for (auto [key, val] : {std::pair{"a:b", "v"},
                            {"a;b", "v"},
                            {"", "v"},
                            {"k", "x;y"},
                            {"k", "a[1].jpg"},
                            {"k", "two\nlines"}}) {
        // A refused pair returns 0 and leaves the map as it was.
        EXPECT_EQ(r.SetValue(key, val), 0) << key << " " << val;
        EXPECT_EQ(r.map, ";1:a;2:b;3:c:d");
    }
}

TEST_F(DtkMapRecordTest, SavedMapIsReadBack) {
    DtkMapRecord w;
    w.Open(2012, "03", "20123456789");
    EXPECT_EQ(w.map, "");
    w.SetValue("1", "2012-03-020123456789-1.jpg");
    w.SetValue("2", "b.jpg");
    ASSERT_EQ(w.Save(), 1);
    // The folders come from the number padded to 12 digits, 020123456789, so 0201 and then 2345.
    // The file name keeps the number as given.
    const std::string file = root + "/2012/03/map/0201/2345/map_20123456789.ini";
    std::string text = ReadBytes(file);
    // The comparison stops at "sj=", so the value after it is not checked.
    EXPECT_EQ(text.rfind("[DtkMap]\r\nksh=20123456789\r\nmap=;1:2012-03-020123456789-1.jpg;2:b.jpg\r\n"
                         "testh=2012\r\nkmh=03\r\nsj=",
                         0),
              0u);

    DtkMapRecord r;
    r.Open(2012, "03", "20123456789");
    EXPECT_EQ(r.map, w.map);
    std::string value;
    EXPECT_EQ(r.GetValue("2", value), 1);
    EXPECT_EQ(value, "b.jpg");
}

TEST_F(DtkMapRecordTest, FolderNamedLikeTheMapFileIsNoMap) {
    DtkMapRecord w;
    w.Open(2012, "03", "20123456789");
    std::filesystem::create_directories(root + "/2012/03/map/0201/2345/map_20123456789.ini");
    DtkMapRecord r;
    r.Open(2012, "03", "20123456789");
    EXPECT_EQ(r.map, "");
    EXPECT_EQ(r.Load(), 0);
}

TEST_F(DtkMapRecordTest, NoFolderWithoutAnExamOrForABadNumber) {
    DtkMapRecord r;
    r.testh = 0;
    EXPECT_EQ(r.GetFolder(), "");
    // The folder tree is compared before and after, because a number that cannot name a folder
    // must leave no trace, not just make Save return 0.
    const auto before = Snapshot();
    DtkMapRecord bad;
    bad.Open(2012, "03", "../x");
    bad.SetValue("1", "a");
    EXPECT_EQ(bad.Save(), 0);
    EXPECT_EQ(bad.GetFolder(), "");
    EXPECT_EQ(Snapshot(), before);
}

} // namespace
