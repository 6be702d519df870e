/*
 * Keeps the program's settings in static values and drives their defaults, loading and saving from
 * one table that ties each scan.ini section and key to its value. RestoreDefaults runs from a
 * static initializer, so the values are filled before main starts; LoadConfig then overwrites
 * those found in the file, and SaveConfig writes them all back in table order. PAGEMAP is the one
 * setting with a parsed form: ParsePageMap turns it into PageOmrMap after every load and save, and
 * LookupPageMap answers from that map. A new scan.ini setting needs its definition here and a line
 * in the table; a run-time value gets its default in RestoreDefaults instead.
 */
#include "common/CParam.h"

#include "common/CIniFile.h"
#include "common/CMessage.h"
#include "common/CUtils.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <variant>
#include <vector>

// [CONTROL]
SettingValue<std::string> CParam::PICDIR;
SettingValue<int> CParam::usehttp;
SettingValue<int> CParam::usefdlfile;
SettingValue<int> CParam::security;
SettingValue<int> CParam::debugtype;
SettingValue<int> CParam::checktype;
SettingValue<int> CParam::UseDmk;
SettingValue<int> CParam::UseThread;
SettingValue<int> CParam::OpBorder;
SettingValue<int> CParam::OpDeskew;
SettingValue<int> CParam::OpDespeckle;
SettingValue<std::string> CParam::ctrlstr;
// [SCAN]
SettingValue<float> CParam::TOP;
SettingValue<float> CParam::LEFT;
SettingValue<float> CParam::WIDTH;
SettingValue<float> CParam::HEIGHT;
SettingValue<float> CParam::SIZEX;
SettingValue<float> CParam::SIZEY;
SettingValue<int> CParam::scolortype;
SettingValue<int> CParam::sfiltercolor;
SettingValue<int> CParam::scontrast;
SettingValue<int> CParam::sbrighten;
SettingValue<int> CParam::LowThreshold;
SettingValue<int> CParam::HighThreshold;
SettingValue<int> CParam::BContrast;
SettingValue<int> CParam::BLowThreshold;
SettingValue<int> CParam::BHighThreshold;
SettingValue<int> CParam::BBContrast;
SettingValue<std::string> CParam::TYPE;
SettingValue<int> CParam::SCANTYPE;
SettingValue<int> CParam::SHOWUI;
SettingValue<int> CParam::CLIP;
SettingValue<int> CParam::SAVEDMK;
SettingValue<int> CParam::SAVEDTK;
SettingValue<int> CParam::JPEGChromFactor;
SettingValue<int> CParam::JPEGLumFactor;
SettingValue<int> CParam::ERASE;
SettingValue<int> CParam::ERASE_X;
SettingValue<int> CParam::ERASE_Y;
SettingValue<int> CParam::ERASE_WIDTH;
SettingValue<int> CParam::ERASE_HEIGHT;
SettingValue<int> CParam::NEED_ROTATE;
SettingValue<int> CParam::BMERROR;
SettingValue<float> CParam::ROTATE_VALUE;
SettingValue<int> CParam::UseDtkOrder;
SettingValue<int> CParam::UseBigRoom;
SettingValue<int> CParam::IsDemo;
SettingValue<int> CParam::IsDc;
// [DB]
SettingValue<std::string> CParam::dbsrc;
SettingValue<std::string> CParam::dbuser;
SettingValue<std::string> CParam::dbpwd;
// [SERVER]
SettingValue<std::string> CParam::servername;
SettingValue<int> CParam::port;
SettingValue<std::string> CParam::appname;
SettingValue<std::string> CParam::scheme;
SettingValue<int> CParam::readtimeout;
SettingValue<std::string> CParam::cafile;
SettingValue<int> CParam::maxreplymb;
SettingValue<int> CParam::minspeed;
// [SCANPARAMCTRL]
SettingValue<int> CParam::CHK_WIDTH;
SettingValue<int> CParam::CHK_RESOLUTION;
SettingValue<int> CParam::CHK_CONSTRAST;
SettingValue<int> CParam::CHK_BRIGHT;
SettingValue<int> CParam::CHK_RGB;
SettingValue<int> CParam::CHK_REMOVE_BORDER;
SettingValue<int> CParam::CHK_FILTER;
SettingValue<int> CParam::CROP_BORDER_L;
SettingValue<int> CParam::CROP_BORDER_R;
SettingValue<int> CParam::CROP_BORDER_T;
SettingValue<int> CParam::CROP_BORDER_B;
SettingValue<int> CParam::JpegParam;
SettingValue<int> CParam::OmrImage;
SettingValue<int> CParam::OmrBinarize;
SettingValue<int> CParam::BarcodeBinarize;
SettingValue<int> CParam::CqImageSource;
SettingValue<int> CParam::singleErrorCope;
SettingValue<int> CParam::IMAGE_SHARE;
SettingValue<int> CParam::BATCH_OMR_HF;
SettingValue<int> CParam::OMR_AB;
SettingValue<int> CParam::ZBAR;
SettingValue<std::string> CParam::PAGEMAP;
// Run-time values
SettingValue<std::string> CParam::startMode;
SettingValue<std::string> CParam::ssoId;
SettingValue<std::string> CParam::ssoUrl;
SettingValue<int> CParam::ssoUpload;
SettingValue<std::string> CParam::sessionId;
SettingValue<int> CParam::useBmDb;
SettingValue<std::string> CParam::bmHost;
SettingValue<std::string> CParam::bmPath;
SettingValue<int> CParam::bmPort;
SettingValue<std::string> CParam::bmUser;
SettingValue<int> CParam::securityImage;
SettingValue<std::string> CParam::securityKey;
SettingValue<std::string> CParam::dbType;
// Filled by the first GetAppDir call; while it is non-empty, neither the environment nor the
// executable's path is looked at again.
SettingValue<std::string> CParam::appDir;
SettingValue<std::string> CParam::testDir;
// Unlike its neighbours here, this and ImageKeyTail are in the table below, so they are loaded and
// saved with the section SCANPARAMCTRL.
SettingValue<std::string> CParam::ImageKeyHead;
SettingValue<std::string> CParam::ImageKeyTail;
// Derived from PAGEMAP and not stored in the file itself. Assigning PAGEMAP alone does not change
// it; ParsePageMap has to run afterwards.
SettingValue<std::map<std::string, OMR>> CParam::PageOmrMap;

namespace {

// One line of scan.ini. A flag is an int written "1" or "0" and read as on exactly when its text is "1".
struct Entry {
    const char* section;
    const char* key;
    // The alternative held here selects how the entry is read and written, through std::visit. The
    // pointer refers to a static member of CParam, which the table does not own.
    std::variant<SettingValue<int>*, SettingValue<float>*, SettingValue<std::string>*> value;
    bool flag;
    // A double holds every int exactly, so one field serves all numeric types and is cast back to
    // the setting's own type when applied.
    double number;    // default of an int, flag or float
    const char* text; // default of a text; nullptr for the picture root, which depends on the user
};

// This and the next three helpers keep the address of the setting, so only objects that live as
// long as the table may be passed. The numeric ones fill text with "" because nullptr is reserved
// for the picture root.
Entry Flag(const char* s, const char* k, SettingValue<int>& v, int d) {
    return {s, k, &v, true, static_cast<double>(d), ""};
}
Entry Int(const char* s, const char* k, SettingValue<int>& v, int d) {
    return {s, k, &v, false, static_cast<double>(d), ""};
}
Entry Float(const char* s, const char* k, SettingValue<float>& v, float d) {
    return {s, k, &v, false, static_cast<double>(d), ""};
}
Entry Text(const char* s, const char* k, SettingValue<std::string>& v, const char* d) {
    return {s, k, &v, false, 0, d};
}

// The file's sections and keys in the order they are written.
const std::vector<Entry>& ScanIniEntries() {
    using P = CParam;
    // Built on the first call, so it is ready even when that call comes from a static initializer.
    // The order matters in two ways. Entries of one section must stay together, because SaveConfig
    // starts a new section whenever the name changes. And since CIniFile accepts a line whose key
    // part merely contains the wanted key, a key that is part of another must come first: TYPE
    // before SCANTYPE, LowThreshold before BLowThreshold, ERASE before ERASE_X, WIDTH before
    // ERASE_WIDTH.
    static const std::vector<Entry> entries = {
        Text("CONTROL", "PICDIR", P::PICDIR, nullptr),
        Flag("CONTROL", "usehttp", P::usehttp, 0),
        Flag("CONTROL", "usefdlfile", P::usefdlfile, 0),
        Flag("CONTROL", "security", P::security, 0),
        Int("CONTROL", "debugtype", P::debugtype, 0),
        Int("CONTROL", "checktype", P::checktype, 0),
        Flag("CONTROL", "UseDmk", P::UseDmk, 0),
        Flag("CONTROL", "UseThread", P::UseThread, 1),
        Flag("CONTROL", "OpBorder", P::OpBorder, 1),
        Flag("CONTROL", "OpDeskew", P::OpDeskew, 1),
        Flag("CONTROL", "OpDespeckle", P::OpDespeckle, 1),
        Text("CONTROL", "ctrlstr", P::ctrlstr, "1100000111111100000110"),

        Float("SCAN", "TOP", P::TOP, 0),
        Float("SCAN", "LEFT", P::LEFT, 0),
        Float("SCAN", "WIDTH", P::WIDTH, 8),
        Float("SCAN", "HEIGHT", P::HEIGHT, 11),
        Float("SCAN", "SIZEX", P::SIZEX, 150),
        Float("SCAN", "SIZEY", P::SIZEY, 150),
        Int("SCAN", "scolortype", P::scolortype, 1),
        Int("SCAN", "sfiltercolor", P::sfiltercolor, 3),
        Int("SCAN", "scontrast", P::scontrast, 540),
        Int("SCAN", "sbrighten", P::sbrighten, 280),
        Int("SCAN", "LowThreshold", P::LowThreshold, 158),
        Int("SCAN", "HighThreshold", P::HighThreshold, 198),
        Int("SCAN", "BContrast", P::BContrast, 60),
        Int("SCAN", "BLowThreshold", P::BLowThreshold, 158),
        Int("SCAN", "BHighThreshold", P::BHighThreshold, 198),
        Int("SCAN", "BBContrast", P::BBContrast, 60),
        Text("SCAN", "TYPE", P::TYPE, ".tif"),
        Flag("SCAN", "SCANTYPE", P::SCANTYPE, 1),
        Flag("SCAN", "SHOWUI", P::SHOWUI, 1),
        Flag("SCAN", "CLIP", P::CLIP, 1),
        Flag("SCAN", "SAVEDMK", P::SAVEDMK, 1),
        Flag("SCAN", "SAVEDTK", P::SAVEDTK, 1),
        Int("SCAN", "JPEGChromFactor", P::JPEGChromFactor, 30),
        Int("SCAN", "JPEGLumFactor", P::JPEGLumFactor, 60),
        Flag("SCAN", "ERASE", P::ERASE, 1),
        Int("SCAN", "ERASE_X", P::ERASE_X, 400),
        Int("SCAN", "ERASE_Y", P::ERASE_Y, 0),
        Int("SCAN", "ERASE_WIDTH", P::ERASE_WIDTH, 400),
        Int("SCAN", "ERASE_HEIGHT", P::ERASE_HEIGHT, 60),
        Flag("SCAN", "NEED_ROTATE", P::NEED_ROTATE, 0),
        Flag("SCAN", "BMERROR", P::BMERROR, 0),
        Float("SCAN", "ROTATE_VALUE", P::ROTATE_VALUE, 90),
        Flag("SCAN", "UseDtkOrder", P::UseDtkOrder, 0),
        Flag("SCAN", "UseBigRoom", P::UseBigRoom, 0),
        Flag("SCAN", "IsDemo", P::IsDemo, 0),
        Flag("SCAN", "IsDc", P::IsDc, 0),

        Text("DB", "dbsrc", P::dbsrc, "localhost"),
        Text("DB", "dbuser", P::dbuser, "qy"),
        Text("DB", "dbpwd", P::dbpwd, ""),

        Text("SERVER", "servername", P::servername, "127.0.0.1"),
        Int("SERVER", "port", P::port, 80),
        Text("SERVER", "appname", P::appname, "mark"),
        Text("SERVER", "scheme", P::scheme, "http"),
        Int("SERVER", "readtimeout", P::readtimeout, 300),
        Text("SERVER", "cafile", P::cafile, ""),
        Int("SERVER", "maxreplymb", P::maxreplymb, 256),
        Int("SERVER", "minspeed", P::minspeed, 100),

        Flag("SCANPARAMCTRL", "CHK_WIDTH", P::CHK_WIDTH, 0),
        Flag("SCANPARAMCTRL", "CHK_RESOLUTION", P::CHK_RESOLUTION, 1),
        Flag("SCANPARAMCTRL", "CHK_CONSTRAST", P::CHK_CONSTRAST, 0),
        Flag("SCANPARAMCTRL", "CHK_BRIGHT", P::CHK_BRIGHT, 0),
        Flag("SCANPARAMCTRL", "CHK_RGB", P::CHK_RGB, 1),
        Flag("SCANPARAMCTRL", "CHK_REMOVE_BORDER", P::CHK_REMOVE_BORDER, 1),
        Flag("SCANPARAMCTRL", "CHK_FILTER", P::CHK_FILTER, 0),
        Int("SCANPARAMCTRL", "CROP_BORDER_L", P::CROP_BORDER_L, 10),
        Int("SCANPARAMCTRL", "CROP_BORDER_R", P::CROP_BORDER_R, 10),
        Int("SCANPARAMCTRL", "CROP_BORDER_T", P::CROP_BORDER_T, 10),
        Int("SCANPARAMCTRL", "CROP_BORDER_B", P::CROP_BORDER_B, 15),
        Int("SCANPARAMCTRL", "JpegParam", P::JpegParam, 80),
        Int("SCANPARAMCTRL", "OmrImage", P::OmrImage, 0),
        Int("SCANPARAMCTRL", "OmrBinarize", P::OmrBinarize, -1),
        Int("SCANPARAMCTRL", "BarcodeBinarize", P::BarcodeBinarize, -1),
        Int("SCANPARAMCTRL", "CqImageSource", P::CqImageSource, 1),
        Int("SCANPARAMCTRL", "singleErrorCope", P::singleErrorCope, -1),
        Int("SCANPARAMCTRL", "IMAGE_SHARE", P::IMAGE_SHARE, 0),
        Int("SCANPARAMCTRL", "BATCH_OMR_HF", P::BATCH_OMR_HF, 0),
        Flag("SCANPARAMCTRL", "OMR_AB", P::OMR_AB, 0),
        Flag("SCANPARAMCTRL", "ZBAR", P::ZBAR, 0),
        Text("SCANPARAMCTRL", "PAGEMAP", P::PAGEMAP, ""),
        Text("SCANPARAMCTRL", "ImageKeyHead", P::ImageKeyHead, "tqz"),
        Text("SCANPARAMCTRL", "ImageKeyTail", P::ImageKeyTail, "vmk"),
    };
    return entries;
}

// Compares the text through string_view; a plain == on two const char pointers would compare
// addresses.
bool IsServerSection(const char* section) {
    return std::string_view(section) == "DB" || std::string_view(section) == "SERVER";
}

// Picture roots were written with a trailing separator by some versions; one is dropped.
std::string WithoutTrailingSeparator(std::string path) {
    // The size check keeps a path that is only "/" from becoming empty. Just one separator goes:
    // "/data/pic/" becomes "/data/pic", while "/data/pic//" becomes "/data/pic/".
    if (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

// Gives the values their defaults when the program starts.
const bool g_defaultsSet = (CParam::RestoreDefaults(), true);

} // namespace

// Only builds the path and creates nothing. The places are tried in order: XDG_DATA_HOME, HOME,
// the home folder in the user database, and finally /tmp, which gives "/tmp/.local/share/tessal".
std::string CParam::GetDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored, since it would make the folder depend on the current directory.
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/tessal";
    const char* home = std::getenv("HOME");
    std::string homeDir = home && home[0] ? home : "";
    if (homeDir.empty()) {
        // getpwuid returns a pointer to storage that later calls may overwrite, so the folder is
        // copied into homeDir at once.
        if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir)
            homeDir = pw->pw_dir;
    }
    if (homeDir.empty())
        homeDir = "/tmp";
    return homeDir + "/.local/share/tessal";
}

// Applies the table first, then sets the values the table cannot supply. As a static initializer
// calls it, the definitions at the top of the file must stay above that initializer: objects
// within one source file are constructed in the order they are defined. Clearing appDir and
// testDir also drops the cached folders, so the next GetAppDir looks the folder up again.
void CParam::RestoreDefaults() {
    for (const Entry& e : ScanIniEntries()) {
        std::visit(
            [&](auto* v) {
                using T = std::decay_t<decltype(v->get())>;
                // The lambda is compiled once for each setting type, and if constexpr drops the
                // branch that would not compile for that type, such as casting a number to
                // std::string.
                if constexpr (std::is_same_v<T, std::string>)
                    v->set(e.text ? e.text : "");
                else
                    v->set(static_cast<T>(e.number));
            },
            e.value);
    }
    // The table holds nullptr for PICDIR and the loop left it empty, so this line must follow the
    // loop.
    PICDIR = GetDataDir() + "/qy";
    startMode = "scankc";
    ssoId = "";
    ssoUrl = "";
    ssoUpload = 1;
    sessionId = "";
    useBmDb = 0;
    bmHost = "";
    bmPath = "";
    bmPort = -1;
    bmUser = "";
    securityImage = 0;
    securityKey = "";
    dbType = "oracle";
    appDir = "";
    testDir = "";
    PageOmrMap.set({});
}

std::string CParam::GetAppDir() {
    std::string dir = appDir;
    if (!dir.empty())
        return dir;
    if (const char* home = std::getenv("TESSAL_HOME"); home && home[0]) {
        dir = home;
    } else {
        // The error_code overloads report failure without throwing. When the link cannot be read,
        // the current directory is used; if that fails too, the result is empty, and an empty
        // appDir makes the next call try again.
        std::error_code ec;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        dir = ec ? std::filesystem::current_path(ec).string() : exe.parent_path().string();
    }
    // Callers append "/" and a name, so a TESSAL_HOME of "/opt/tessal/" is cached as
    // "/opt/tessal".
    dir = WithoutTrailingSeparator(dir);
    appDir = dir;
    return dir;
}

void CParam::LoadAppConfig() {
    LoadConfigFrom(GetAppDir());
}

void CParam::LoadConfigFrom(const std::string& folder) {
    LoadConfig(folder, true);
}

// Touches only the picture root, the scan area, the resolution and the image type; all other
// settings keep their current values. The picture root here ends in "/markpic", not in the "/qy"
// that RestoreDefaults uses.
void CParam::ResetScanDefaults() {
    PICDIR = GetDataDir() + "/markpic";
    TOP = 0.0f;
    LEFT = 0.0f;
    WIDTH = 8.0f;
    HEIGHT = 11.0f;
    SIZEX = 150.0f;
    SIZEY = 150.0f;
    TYPE = ".tif";
}

void CParam::LoadConfig(const std::string& folder, bool withServer) {
    CIniFile ini;
    ini.SetFileName("scan");
    ini.SetFolder(folder);
    // Without a file the server, database and recognition settings stay as they are, and the page
    // map is rebuilt from the PAGEMAP already in memory.
    if (!ini.OpenRead()) {
        ResetScanDefaults();
        ParsePageMap();
        return;
    }
    for (const Entry& e : ScanIniEntries()) {
        if (!withServer && IsServerSection(e.section))
            continue;
        if (e.flag) {
            // A missing flag reads as off, whatever it was before.
            std::string text;
            // The result needs no check, because text stays empty when the key is missing. Only
            // the exact text "1" turns a flag on, so "true" or "01" reads as off.
            ini.ReadString(e.section, e.key, text);
            std::get<SettingValue<int>*>(e.value)->set(text == "1" ? 1 : 0);
            continue;
        }
        std::visit(
            [&](auto* v) {
                using T = std::decay_t<decltype(v->get())>;
                // Starts from the current value and is stored only when the key was found, so a
                // missing number or text keeps what it had, unlike a flag.
                T value = v->get();
                int found;
                if constexpr (std::is_same_v<T, std::string>)
                    found = ini.ReadString(e.section, e.key, value);
                else if constexpr (std::is_same_v<T, float>)
                    found = ini.ReadFloat(e.section, e.key, value);
                else
                    found = ini.ReadInt(e.section, e.key, value);
                if (found)
                    v->set(value);
            },
            e.value);
    }
    // Must wait until the loop has read PICDIR, just as ParsePageMap below needs the PAGEMAP read
    // there.
    PICDIR = WithoutTrailingSeparator(PICDIR);
    ini.Close();
    ParsePageMap();
}

int CParam::SaveConfig() {
    CIniFile ini;
    ini.SetFileName("scan");
    ini.SetFolder(GetAppDir());
    ini.SetPrivate(true); // it holds the database password
    if (!ini.OpenWrite()) {
        CMessage::Show("无法保存 Ini 文件！");
        return 0;
    }
    // Done before the loop, so the file and the value in memory hold the same text.
    PICDIR = WithoutTrailingSeparator(PICDIR);
    // Differs from every section name in the table, so the first entry also writes its section
    // line.
    const char* section = "";
    for (const Entry& e : ScanIniEntries()) {
        if (std::string_view(section) != e.section) {
            section = e.section;
            ini.WriteSection(section);
        }
        // The results of the single writes are ignored, because a failed one makes Close() report
        // failure below. A flag holding anything other than 1 is written as "0", so a 2 comes back
        // as 0 at the next load.
        std::visit(
            [&](auto* v) {
                using T = std::decay_t<decltype(v->get())>;
                if constexpr (std::is_same_v<T, std::string>)
                    ini.WriteString(e.key, v->get());
                else if constexpr (std::is_same_v<T, float>)
                    ini.WriteFloat(e.key, v->get());
                else if (e.flag)
                    ini.WriteString(e.key, v->get() == 1 ? "1" : "0");
                else
                    ini.WriteInt(e.key, v->get());
            },
            e.value);
    }
    int ok = ini.Close();
    // Runs even when saving failed: the settings in memory apply either way, and the map has to
    // match the current PAGEMAP.
    ParsePageMap();
    if (!ok) {
        CMessage::Show("无法保存 Ini 文件！");
        return 0;
    }
    return 1;
}

// Only 0 selects the unprocessed image; any other value, such as the default 1, gives 0 here.
int CParam::IsCqImageFromScan() {
    return CqImageSource == 0 ? 1 : 0;
}

// Rebuilds the map from PAGEMAP. For example "A1:3,B;7:2" maps A1 to page 3 with ab "B", and 7 to
// page 2 with an empty ab. Pieces without a colon, or with nothing before it, are skipped, so "9"
// and ":5" add no entry. An empty PAGEMAP gives an empty map.
void CParam::ParsePageMap() {
    std::map<std::string, OMR> map;
    std::string text = PAGEMAP;
    if (!text.empty()) {
        for (const std::string& piece : CUtils::SplitToList(text, ";")) {
            std::size_t colon = piece.find(':');
            if (colon == std::string::npos || colon == 0)
                continue;
            std::string rest = piece.substr(colon + 1);
            OMR record;
            // Only the first comma separates: "3,B,C" gives page "3" and ab "B,C".
            std::size_t comma = rest.find(',');
            if (comma != std::string::npos && comma > 0) {
                record.page = rest.substr(0, comma);
                record.ab = rest.substr(comma + 1);
            } else {
                record.page = rest;
                record.ab.clear();
            }
            map.emplace(piece.substr(0, colon), std::move(record)); // the first entry of a code wins
        }
    }
    // The finished map is put in place in one assignment, so a worker thread in LookupPageMap does
    // not meet a half-filled one.
    PageOmrMap = std::move(map);
}

OMR CParam::LookupPageMap(const std::string& code) {
    // The lambda returns by value, so the caller gets its own record, which a later ParsePageMap
    // cannot change or destroy.
    return PageOmrMap.read([&](const std::map<std::string, OMR>& map) {
        auto it = map.find(code);
        if (it != map.end())
            return it->second;
        // A code without an entry stands for itself: "12" gives page "12" and an empty ab. The
        // caller cannot tell this from a code mapped to itself.
        OMR record;
        record.page = code;
        record.ab.clear();
        return record;
    });
}
