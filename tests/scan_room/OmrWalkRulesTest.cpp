/*
 * Checks the rules of the recognition walk that need no dialog or server: when a front page is
 * followed by a back page, and how the status texts are put together from counts, room numbers and
 * reasons.
 */
#include "scan_room/OmrWalkRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace OmrWalkRules;

TEST(OmrWalkRules, BackPageOnlyAfterAnOddFrontThatIsNotTheLastPage) {
    const struct {
        int twoSided;
        const char* front;
        int pages;
        bool wanted;
    } cases[] = {
        {1, "1", 4, true},  {1, "3", 4, true}, {1, "2", 4, false}, // even front
        {1, "3", 3, false},                                        // last page of an odd paper
        {0, "1", 4, false},                                        // one-sided
        {1, "", 4, false},                                         // no front kept: page 0
        {1, "1", 1, false},
    };
    // Front 3 of 4 pages is odd and has a page after it, so a back is wanted; front 3 of 3 has
    // none.
    for (const auto& c : cases)
        EXPECT_EQ(WantsBackPage(c.twoSided, c.front, c.pages), c.wanted)
            << c.twoSided << " " << c.front << " " << c.pages;
}

TEST(OmrWalkRules, Texts) {
    EXPECT_EQ(NoRoomText(2, ""), "没有要识别的试室,暂停2秒");
    EXPECT_EQ(NoRoomText(1, ""), "没有要识别的试室,暂停1秒");
    EXPECT_EQ(NoRoomText(2, "连接服务器失败"), "获取试室失败:连接服务器失败,暂停2秒");
    EXPECT_EQ(StoreFailedText(7, -3, "试室已锁定"), "暂存试室7失败，返回值:-3 试室已锁定");
    EXPECT_EQ(StoreFailedText(7, -3, ""), "暂存试室7失败，返回值:-3");
    // Rooms 7 and 9 failed to load, and 9 also failed to unlock; the reason belongs to the unlock
    // part and ends the text.
    EXPECT_EQ(UnloadedRoomsText({7, 9}, true, {9}, "试室正在识别"),
              "试室7,9的考生资料获取失败,未识别,图片仍在scan;试室9解锁失败:试室正在识别");
    EXPECT_EQ(WalkDoneText(0, ""), "处理完成!");
    EXPECT_EQ(WalkDoneText(2, "1001_1001_5.jpg"),
              "处理完成!有2张图片未能移到备份,仍在原文件夹:1001_1001_5.jpg");
}
