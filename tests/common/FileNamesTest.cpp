/*
 * Checks the day clock and the file names CParam makes from it. Times are milliseconds since
 * midnight, and names that carry a stamp must differ even when made within the same millisecond.
 * Names end in the current CParam::TYPE, which is shared static state read at each call.
 */
#include "common/CParam.h"
#include "common/DayClock.h"

#include "WorkTreeFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <set>
#include <thread>

namespace {

using FileNamesTest = WorkTreeFixture;

TEST(DayClockTest, RunsFromMidnightAndFormatsTimeTexts) {
    EXPECT_EQ(DayMillisOf(0, 0, 0, 0), 0);
    // The last millisecond of a day is 86399999, so values run from 0 to just below 86400000.
    EXPECT_EQ(DayMillisOf(23, 59, 59, 999), 86399999);
    int now = GetDayMillis();
    EXPECT_GE(now, 0);
    EXPECT_LT(now, 86400000);

    std::tm t{};
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 1;
    // Hours, minutes, months and days are written without leading zeros, and tm_mon counts from 0,
    // so 2 means March.
    EXPECT_EQ(FormatTimeText(t), "9:5:7 2024-3-1");
    EXPECT_TRUE(std::regex_match(CParam::GetNowText(), std::regex(R"(\d+:\d+:\d+ \d{4}-\d+-\d+)")));
}

TEST_F(FileNamesTest, NamesFollowTheirPatternsAndTheCurrentImageType) {
    EXPECT_EQ(CParam::MakeRoomImageName(3600000, 1000, 1001, 0), "1000_1001_3600000.tif");
    // With 1 as the last argument the name comes without its extension.
    EXPECT_EQ(CParam::MakeRoomImageName(3600000, 1000, 1001, 1), "1000_1001_3600000");
    EXPECT_EQ(CParam::MakeCropFileName("12", "3", 1), "12_3_1.tif");
    EXPECT_EQ(CParam::MakeCardFileName("12", "2"), "12_2.tif");
    EXPECT_EQ(CParam::MakeMapFileName("20123456789"), "map_20123456789");
    CParam::TYPE = ".jpg";
    EXPECT_EQ(CParam::MakeCropFileName("12", "3", 1), "12_3_1.jpg");
    EXPECT_TRUE(std::regex_match(CParam::MakeOverNewName(7, "a", "b", "c"),
                                 std::regex(R"(over-7-a-b-c-new-\d+\.jpg)")));
    EXPECT_TRUE(std::regex_match(CParam::MakeOverOldName(7, "a", "b", "c"),
                                 std::regex(R"(over-7-a-b-c-old-\d+\.jpg)")));
    EXPECT_TRUE(
        std::regex_match(CParam::MakeSiteLogName(7, "a", "b", "c"), std::regex(R"(log-7-a-b-c-\d+\.jpg)")));
}

// Copies are named in bursts (a whole room's over copies in a loop): no two may share a name.
TEST_F(FileNamesTest, ClockNamesMadeInTheSameMillisecondDiffer) {
    std::set<std::string> names;
    // 2000 rounds make two names each, so 4000 remain in the set only if none repeats, within one
    // kind or across both.
    for (int i = 0; i < 2000; ++i) {
        names.insert(CParam::MakeLogName(1, "a", "b", "c"));
        names.insert(CParam::MakeSiteLogName(1, "a", "b", "c"));
    }
    EXPECT_EQ(names.size(), 4000u);

    // The stamps stay day-clock values: close to the clock, not a counter of their own.
    int stamp = GetUniqueDayMillis();
    int now = GetDayMillis();
    // Near midnight the clock falls back to 0, and a stamp from before it would seem almost a
    // whole day away. The bound is ten seconds and not equality because a burst can push the
    // stamps ahead of the clock.
    if (now > 10000 && now < 86390000) { // away from midnight
        EXPECT_LT(std::abs(stamp - now), 10000);
    }
}

TEST(SteadyClockTest, MeasuresElapsedTime) {
    std::int64_t start = GetSteadyMillis();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Only a lower bound holds: sleep_for may sleep longer than asked, but not shorter.
    EXPECT_GE(GetSteadyMillis() - start, 20);
}

} // namespace
