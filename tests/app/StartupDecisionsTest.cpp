/*
 * Checks the decisions of start-up as tables of inputs and expected results, without a main window
 * or a server double: whether the command line ends the program, what the rights text says about
 * mode and rights, which menu commands go and which screen opens first. Two tests read the real
 * menu 128 through UiLayout, so a change to that menu can make them fail. The pruning rows pass
 * plain values to Decide and look only at what it returns, so their order does not matter.
 */
#include "app/MenuPruning.h"
#include "app/RegisterComServer.h"
#include "app/ScreenTable.h"
#include "app/SsoRightsText.h"

#include "platform/ui/UiLayout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A result of 0 ends the program and 1 lets it go on. The switch counts in either letter case and
// after "/" or "-", but only as the last thing on the line: "-Embedding /UNREGSERVER" gives 0,
// while "/RegServer x" gives 1.
TEST(StartupSwitches, OnlyABareRegistrationSwitchEndsTheProgram) {
    struct Case {
        const char* commandLine;
        int goOn;
    } cases[] = {
        {"/RegServer", 0},
        {"-unregserver", 0},
        {"-Embedding /UNREGSERVER", 0},
        {"/RegServer x", 1},
        {"/other", 1},
        {"RegServer", 1},
        {"", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegisterComServer(c.commandLine), c.goOn) << c.commandLine;

    // The same rule on a line built from argv: the trailing "x" keeps the program going, and the
    // slashes in the program's own path must not hide the switch that follows.
    const char* argv[] = {"tessal", "/RegServer", "x"};
    EXPECT_EQ(RegisterComServer(CommandLineText(3, argv)), 1);
    const char* bare[] = {"/opt/tessal/bin/tessal", "-RegServer"};
    EXPECT_EQ(RegisterComServer(CommandLineText(2, bare)), 0);
}

// ApplySsoRightsText changes both of its arguments. "1111:{mk=dtk;sxh=3}" leaves "1111" as the
// rights and gives mode "dtk", sxh "3" and start mode "dtk". A text without a mode leaves the
// start mode alone, and ":scan", with nothing before the colon, stays whole as the rights.
TEST(StartupSsoRights, ModeAndRightsComeFromTheRightsText) {
    struct Case {
        const char* text;
        const char* rights;
        const char* loginMode;
        const char* sxh;
        const char* startMode;
        bool right2;
    } cases[] = {
        {"1111:{mk=dtk;sxh=3}", "1111", "dtk", "3", "dtk", true},
        {"1111:scankc", "1111", "scankc", "", "scankc", true},
        {"1111:zy", "1111", "zy", "", "zy", true},
        {"0100000111", "0100000111", "", "", "scankc", true},
        {"", "", "", "", "scankc", false},
        {"1111:{qx=;mk=mb}", "", "mb", "", "mb", false},
        {":scan", ":scan", "", "", "scankc", false},
    };
    for (const Case& c : cases) {
        CUser user;
        user.rights = c.text;
        // Starts from the same mode in each row, so a row that expects "scankc" with an empty
        // login mode shows that the value was not touched.
        std::string startMode = "scankc";
        ApplySsoRightsText(user, startMode);
        EXPECT_EQ(user.rights, c.rights) << c.text;
        EXPECT_EQ(user.param.mk, c.loginMode) << c.text;
        EXPECT_EQ(user.param.sxh, c.sxh) << c.text;
        EXPECT_EQ(startMode, c.startMode) << c.text;
        EXPECT_EQ(user.CanLoadTemplate(), c.right2) << c.text;
        // "1111" is too short to hold a fifth right, which must count as not granted.
        EXPECT_FALSE(user.HasRight(5)) << c.text;
    }
}

// The command ids standing on menu 128's bar as the program loads it (0 for a popup).
std::vector<int> Menu128Bar() {
    std::string error;
    auto menu = ui::UiLayout::LoadMenu(128, &error);
    // Not an assertion that stops the test, so the code below must cope with a missing menu: the
    // caller then gets an empty bar.
    EXPECT_TRUE(menu) << error;
    std::vector<int> bar;
    if (menu) {
        // Looks at the top level only; commands inside a popup are not listed, the popup itself
        // stands as 0.
        for (const ui::UiMenuSpec& item : menu->items)
            bar.push_back(item.items.empty() ? item.id : 0);
    }
    return bar;
}

// A testh of 0 means no exam. With an exam and a password login, "scankc" becomes "scan" and the
// room screen opens, as site scanning is removed. A ticket still counts when its login failed:
// without a login mode only homework scanning goes, so "scankc" stays and opens the site screen.
TEST(StartupMenuPruning, RemovedCommandsAndStartScreenByExamTicketAndMode) {
    const std::vector<int> bar = Menu128Bar();
    struct Case {
        const char* what;
        int testh;
        const char* ticket;
        const char* loginMode;
        const char* startMode;
        std::set<int> removed;
        const char* newStartMode;
        Screen start;
    } cases[] = {
        {"ticket, mode dtk",
         7,
         "T1",
         "dtk",
         "dtk",
         {kCmdRoomBatchScan, kCmdRoomScan, kCmdCheck, kCmdBatchRecognize, kCmdSiteScan, kCmdHomeworkScan},
         "dtk",
         Screen::BlankScan},
        {"ticket, mode scankc",
         7,
         "T1",
         "scankc",
         "scankc",
         {kCmdRoomBatchScan, kCmdRoomScan, kCmdCheck, kCmdBatchRecognize, kCmdBlankScan, kCmdHomeworkScan},
         "scankc",
         Screen::SiteScan},
        {"ticket whose login failed", 7, "T1", "", "scankc", {kCmdHomeworkScan}, "scankc", Screen::SiteScan},
        {"ticket, mode mb", 7, "T1", "mb", "mb", {kCmdHomeworkScan}, "mb", Screen::Template},
        {"password, no exam",
         0,
         "",
         "",
         "zy",
         {kCmdRoomBatchScan, kCmdRoomScan, kCmdSiteScan, kCmdBlankScan},
         "zy",
         Screen::HomeworkScan},
        {"ticket, no exam",
         0,
         "T1",
         "dtk",
         "dtk",
         {kCmdRoomBatchScan, kCmdRoomScan, kCmdSiteScan, kCmdBlankScan},
         "zy",
         Screen::HomeworkScan},
        {"password with an exam",
         7,
         "",
         "",
         "scankc",
         {kCmdSiteScan, kCmdHomeworkScan},
         "scan",
         Screen::RoomScan},
        {"password with an exam, start mode zy",
         7,
         "",
         "",
         "zy",
         {kCmdSiteScan, kCmdHomeworkScan},
         "zy",
         Screen::HomeworkScan},
    };
    for (const Case& c : cases) {
        MenuPruning p = MenuPruning::Decide(bar, c.testh, c.ticket, c.loginMode, c.startMode);
        EXPECT_EQ(p.removed, c.removed) << c.what;
        EXPECT_EQ(p.startMode, c.newStartMode) << c.what;
        EXPECT_EQ(p.startScreen, c.start) << c.what;
    }
}

// The start mode moves only together with a removal. On the full bar, exam 7 with a password turns
// "scankc" into "scan"; here site scanning is already gone from the bar, so the mode must stay as
// it is.
TEST(StartupMenuPruning, StartModeChangesOnlyThroughACommandOnTheBar) {
    // A bar already pruned, as the second pass sees it, changes nothing more.
    MenuPruning noExam = MenuPruning::Decide({0, kCmdHomeworkScan, kCmdCheck, 0}, 0, "", "", "scankc");
    EXPECT_TRUE(noExam.removed.empty());
    EXPECT_EQ(noExam.startMode, "scankc");
    MenuPruning exam = MenuPruning::Decide({0, kCmdRoomScan, 0}, 7, "", "", "scankc");
    EXPECT_TRUE(exam.removed.empty());
    EXPECT_EQ(exam.startMode, "scankc");
}

// A category without a title of its own, such as 7, gets the text for an unknown way of scanning
// instead of an empty title.
TEST(StartupScreens, RoomScanTitleByCategory) {
    const std::pair<int, const char*> cases[] = {
        {1, "试室扫描识别"},       {2, "试室重扫识别"}, {3, "试室扫描识别(高级)"},
        {4, "试室重扫识别(高级)"}, {5, "考生重扫识别"}, {7, "未知扫描方式"},
    };
    for (const auto& [category, title] : cases) {
        EXPECT_EQ(ScreenTable::RoomScanTitle(category), title) << category;
        EXPECT_EQ(ScreenTable::Title(Screen::RoomScan, category), title) << category;
    }
    // The category matters for the room screen only; other screens ignore it, and some have no
    // title at all.
    EXPECT_EQ(ScreenTable::Title(Screen::BatchRecognize, 3), "批量识别考生");
    EXPECT_FALSE(ScreenTable::Title(Screen::ScanSetup, 1));
    EXPECT_FALSE(ScreenTable::Title(Screen::Template, 1));
}

TEST(StartupScreens, EveryScreenCommandOfMenu128OpensOneScreen) {
    std::string error;
    auto menu = ui::UiLayout::LoadMenu(128, &error);
    ASSERT_TRUE(menu) << error;
    // A set, so a screen reached by several commands counts once.
    std::set<Screen> opened;
    // Walks the menu tree with a stack of pointers into menu, which must stay alive and unchanged
    // until the loop ends. Popups and commands are both pushed; a command has no items and adds
    // nothing further.
    std::vector<const ui::UiMenuSpec*> pending = {&*menu};
    while (!pending.empty()) {
        const ui::UiMenuSpec* m = pending.back();
        pending.pop_back();
        for (const ui::UiMenuSpec& item : m->items) {
            pending.push_back(&item);
            if (const ScreenEntry* entry = ScreenTable::FindByCommand(item.id))
                opened.insert(entry->screen);
        }
    }
    // All but the template maker, which only the start mode "mb" opens.
    EXPECT_EQ(opened.size(), ScreenTable::Entries().size() - 1);
    EXPECT_FALSE(opened.count(Screen::Template));
    // The template maker is absent from the menu but still has a command id in the table, while an
    // id that opens no screen finds null.
    EXPECT_EQ(ScreenTable::FindByCommand(kCmdTemplate2)->screen, Screen::Template);
    EXPECT_EQ(ScreenTable::FindByCommand(32805), nullptr);
    // Compares addresses, not contents: Entry must return the table's own row, so a screen entered
    // twice would fail at its second row.
    for (const ScreenEntry& entry : ScreenTable::Entries())
        EXPECT_EQ(&ScreenTable::Entry(entry.screen), &entry);

    EXPECT_EQ(ui::UiLayout::LoadString(151), "澄岚软件");
    // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
    // rest of the text open.
    EXPECT_EQ(ui::UiLayout::LoadString(150).rfind("登录用户:", 0), 0u);
}

} // namespace
