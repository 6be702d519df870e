// Feeds arbitrary bytes to the INI reader and to the scan.ini loader: any file on the disk (a copy
// from another workstation, a half-written one, one in the old code page) must load or be passed
// over without a crash, hang or unbounded allocation.
#include "common/CIniFile.h"
#include "common/CParam.h"
#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Sections and keys named by the text itself, the way a caller would ask for them: every line with
// an "=" gives its key under the last section line before it. Bounded, since each read walks the
// whole file.
void ReadNamedKeys(CIniFile& ini, std::string_view text) {
    std::string section;
    int asked = 0;
    std::size_t start = 0;
    while (start < text.size() && asked < 64) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (auto open = line.find('['); open != std::string_view::npos) {
            auto close = line.find(']', open);
            section = std::string(
                line.substr(open + 1, close == std::string_view::npos ? close : close - open - 1));
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string key(line.substr(0, eq));
        std::string s;
        int i = 0;
        float f = 0;
        ini.ReadString(section, key, s);
        if (asked++ < 8) {
            ini.ReadInt(section, key, i);
            ini.ReadFloat(section, key, f);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    CIniFile ini;
    ini.OpenText(text);
    ReadNamedKeys(ini, text);
    std::string value;
    ini.ReadString("", "", value);
    ini.ReadString("SCANPARAMCTRL", "PAGEMAP", value);
    ini.Close();

    // The loader reads scan.ini from a folder, with and without the server sections.
    FuzzScratch::Write("scan.ini", data, size);
    CParam::RestoreDefaults();
    CParam::LoadConfig(FuzzScratch::Folder(), true);
    CParam::LookupPageMap("1");
    CParam::LoadConfig(FuzzScratch::Folder(), false);

    // Through the reader's own file path as well.
    CIniFile file;
    file.SetFolder(FuzzScratch::Folder());
    file.SetFileName("scan");
    if (file.OpenRead())
        file.ReadString("SERVER", "servername", value);
    return 0;
}
