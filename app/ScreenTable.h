// The nine work screens as data: the commands that open each one, the resource of its child
// frame, how its window title is chosen and whether a frame that cannot be loaded is reported.
// The main frame keeps one child frame per entry and plugs each screen's view in beside it;
// the start mode chooses the screen opened after login.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Command ids of menu 128 that open screens.
constexpr int kCmdRoomScan = 32777;
constexpr int kCmdScanSetup = 32778;
constexpr int kCmdBlankScan = 32790;
constexpr int kCmdRoomBatchScan = 32794;
constexpr int kCmdTemplate = 32820;
constexpr int kCmdTemplate2 = 32821;
constexpr int kCmdSiteScan = 32846;
constexpr int kCmdHomeworkScan = 32858;
constexpr int kCmdCheck = 32867;
constexpr int kCmdBatchRecognize = 32876;

enum class Screen {
    RoomScan,
    ScanSetup,
    BlankScan,
    RoomBatchScan,
    Template,
    SiteScan,
    HomeworkScan,
    Check,
    BatchRecognize,
};

enum class TitleRule {
    None,       // the frame keeps the title it loads with
    Fixed,      // title below
    ByCategory, // from the logged-in user's category (room scanning)
};

struct ScreenEntry {
    Screen screen;
    std::vector<int> commands;
    int childResource;
    TitleRule titleRule;
    std::string title;      // for TitleRule::Fixed
    bool reportLoadFailure; // "装载窗体失败!" when the child frame cannot be loaded
};

class ScreenTable {
public:
    ScreenTable() = delete;

    // One entry per screen, in the order of the Screen values.
    static const std::vector<ScreenEntry>& Entries();
    static const ScreenEntry& Entry(Screen screen);
    // The entry whose commands hold command; null for a command that opens no screen.
    static const ScreenEntry* FindByCommand(int command);
    // The title set on a new frame of the screen; nothing for screens that set none.
    static std::optional<std::string> Title(Screen screen, int category);
    // Room-scanning title by user category: 1 to 5 name the kind of scan, others are unknown.
    static std::string RoomScanTitle(int category);
    // "scan" room scanning, "dtk" blank sheets, "mb" template maker, "zy" homework; "scankc" and
    // every other text the exam-site screen.
    static Screen StartScreen(const std::string& startMode);
};
