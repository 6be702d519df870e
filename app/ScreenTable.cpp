/*
 * Keeps the work screens in one table and answers lookups by screen, command and start mode. Entry
 * indexes the table with the enum value and FindByCommand searches it; both hand out entries of
 * one static vector, so callers may keep the reference or pointer while the program runs. Title
 * follows the rule stored in the entry and asks RoomScanTitle when the category decides.
 */
#include "app/ScreenTable.h"

const std::vector<ScreenEntry>& ScreenTable::Entries() {
    // The rows must stay in the order of the Screen enum; one put elsewhere would make Entry
    // return another screen's data.
    static const std::vector<ScreenEntry> entries = {
        {Screen::RoomScan, {kCmdRoomScan}, 148, TitleRule::ByCategory, "", true},
        {Screen::ScanSetup, {kCmdScanSetup}, 143, TitleRule::None, "", false},
        {Screen::BlankScan, {kCmdBlankScan}, 161, TitleRule::Fixed, "空白卷扫描", true},
        {Screen::RoomBatchScan, {kCmdRoomBatchScan}, 144, TitleRule::Fixed, "试室批量扫描", true},
        {Screen::Template, {kCmdTemplate, kCmdTemplate2}, 143, TitleRule::None, "", false},
        {Screen::SiteScan, {kCmdSiteScan}, 162, TitleRule::Fixed, "考场扫描识别", true},
        {Screen::HomeworkScan, {kCmdHomeworkScan}, 162, TitleRule::Fixed, "作业扫描识别", true},
        {Screen::Check, {kCmdCheck}, 162, TitleRule::Fixed, "识别检查", true},
        {Screen::BatchRecognize, {kCmdBatchRecognize}, 162, TitleRule::Fixed, "批量识别考生", true},
    };
    return entries;
}

const ScreenEntry& ScreenTable::Entry(Screen screen) {
    // Screen::Template has the value 4 and so picks the fifth row. operator[] does not check the
    // index, so a new Screen value needs its row as well.
    return Entries()[static_cast<std::size_t>(screen)];
}

const ScreenEntry* ScreenTable::FindByCommand(int command) {
    for (const ScreenEntry& entry : Entries()) {
        // A screen can have several commands: 32820 and 32821 both lead to the template row.
        for (int c : entry.commands) {
            if (c == command)
                return &entry;
        }
    }
    return nullptr;
}

std::optional<std::string> ScreenTable::Title(Screen screen, int category) {
    const ScreenEntry& entry = Entry(screen);
    switch (entry.titleRule) {
    case TitleRule::Fixed:
        return entry.title;
    case TitleRule::ByCategory:
        return RoomScanTitle(category);
    case TitleRule::None:
        break;
    }
    // Reached only for TitleRule::None; the empty optional differs from an empty title, which
    // would be a title to set.
    return std::nullopt;
}

std::string ScreenTable::RoomScanTitle(int category) {
    switch (category) {
    case 1:
        return "试室扫描识别";
    case 2:
        return "试室重扫识别";
    case 3:
        return "试室扫描识别(高级)";
    case 4:
        return "试室重扫识别(高级)";
    case 5:
        return "考生重扫识别";
    default:
        return "未知扫描方式";
    }
}

Screen ScreenTable::StartScreen(const std::string& startMode) {
    if (startMode == "scan")
        return Screen::RoomScan;
    if (startMode == "dtk")
        return Screen::BlankScan;
    if (startMode == "mb")
        return Screen::Template;
    if (startMode == "zy")
        return Screen::HomeworkScan;
    return Screen::SiteScan;
}
