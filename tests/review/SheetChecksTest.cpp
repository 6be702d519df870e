/*
 * Runs the field check of a sheet against a table-driven owner and looks at which field is blamed
 * and with what message. The check stops at the first field that fails, so cases with several bad
 * values show the order of the checks.
 */
#include "review/SheetChecks.h"

#include "TestOwner.h"

#include <gtest/gtest.h>

namespace {

TEST(SheetChecks, RoomThenPageThenExamineeAndNoRoomCheckOnASite) {
    struct Case {
        bool roomScreen;
        const char *room, *page, *ksh, *seat;
        SheetField field;
        const char* message;
    };
    // In the first case both room 13 and page 9 are bad, and the room is the one reported.
    const Case cases[] = {
        {true, "13", "9", "", "", SheetField::Room, "试室号必须为12"},
        {false, "13", "9", "", "", SheetField::Page, "页码非法,必须在0到3间"},
        {true, "12", "9", "", "", SheetField::Page, "页码非法,必须在0到3间"},
        {true, "12", "1", "", "", SheetField::Seat, "考生号跟座位号必须有一个不为空!"},
        {false, "13", "1", "K9", "", SheetField::Seat, "考生号不存在!"},
        {true, "12", "1", "K1", "", SheetField::None, ""},
        {false, "13", "1", "K1", "", SheetField::None, ""},
    };
    for (const Case& c : cases) {
        TestOwner owner(c.roomScreen);
        owner.rooms = {{"13", "试室号必须为12"}};
        owner.pages = {{"9", "页码非法,必须在0到3间"}};
        owner.examinees = {{{"", ""}, "考生号跟座位号必须有一个不为空!"}, {{"K9", ""}, "考生号不存在!"}};
        SheetCheck check = CheckSheetFields(owner, c.room, c.page, c.ksh, c.seat);
        EXPECT_EQ(check.field, c.field) << c.room << "/" << c.page << "/" << c.ksh;
        EXPECT_EQ(check.message, c.message);
        // Room 13 would fail if asked about, so the zero count shows that the check was skipped,
        // not passed.
        if (!c.roomScreen) {
            EXPECT_EQ(owner.roomChecks, 0);
        }
    }
}

} // namespace
