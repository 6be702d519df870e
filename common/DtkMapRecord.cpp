/*
 * Keeps one examinee's key and value text together with its INI file. Open drops the cached folder
 * and file name, rebuilds them and loads what is on disk. SetValue and GetValue work on the text
 * in memory, so a change reaches the file only through a later Save. Load and Save both go through
 * Locate and return 0 when it finds no folder or file name.
 */
#include "common/DtkMapRecord.h"

#include "common/CIniFile.h"
#include "common/CParam.h"
#include "common/PathError.h"

namespace {

const char kSection[] = "DtkMap";

// Line breaks would end the INI line, and the file reader skips every line that holds "[".
bool UnfitForLine(const std::string& text) {
    return text.find_first_of("\r\n[") != std::string::npos;
}

} // namespace

void DtkMapRecord::Open(int testhValue, const std::string& kmhValue, const std::string& kshValue) {
    testh = testhValue;
    kmh = kmhValue;
    ksh = kshValue;
    folder.clear();
    fileName.clear();
    GetFolder();
    GetFileName();
    Load();
}

std::string DtkMapRecord::GetFolder() {
    if (folder.empty() && testh >= 1) {
        try {
            folder = CParam::GetMapSubDir(testh, kmh, ksh);
        } catch (const PathError&) {
            // An examinee number that cannot name a folder has no map file.
        }
    }
    return folder;
}

std::string DtkMapRecord::GetFileName() {
    if (fileName.empty() && testh >= 1) {
        try {
            fileName = CParam::MakeMapFileName(ksh);
        } catch (const PathError&) {
        }
    }
    return fileName;
}

bool DtkMapRecord::Locate(CIniFile& ini) {
    // The getters fill folder and fileName as a side effect; the lines below rely on those fields
    // being set.
    if (GetFolder().empty() || GetFileName().empty())
        return false;
    ini.SetFolder(folder);
    ini.SetFileName(fileName);
    return true;
}

int DtkMapRecord::Load() {
    CIniFile ini;
    if (!Locate(ini) || !ini.OpenRead())
        return 0;
    ini.ReadString(kSection, "ksh", ksh);
    ini.ReadString(kSection, "map", map);
    ini.Close();
    return 1;
}

int DtkMapRecord::Save() {
    CIniFile ini;
    if (!Locate(ini) || !ini.OpenWrite())
        return 0;
    ini.WriteSection(kSection);
    ini.WriteString("ksh", ksh);
    ini.WriteString("map", map);
    // Load reads back just ksh and map; testh, kmh and sj are written without being read there.
    ini.WriteInt("testh", testh);
    ini.WriteString("kmh", kmh);
    ini.WriteString("sj", CParam::GetNowText());
    return ini.Close();
}

int DtkMapRecord::SetValue(const std::string& key, const std::string& value) {
    if (key.empty() || key.find_first_of(":;") != std::string::npos || value.find(';') != std::string::npos ||
        UnfitForLine(key) || UnfitForLine(value))
        return 0;
    const std::string prefix = KeyPrefix(key);
    const std::string item = prefix + value;
    std::size_t p = map.find(prefix);
    if (p == std::string::npos) {
        map += item;
        return 1;
    }
    // The search starts past the pair's own ";". With map ";a:1;b:2", key "a" and value "9", p is
    // 0 and next is 4, giving ";a:9;b:2".
    std::size_t next = map.find(';', p + 1);
    map = map.substr(0, p) + item + (next == std::string::npos ? std::string() : map.substr(next));
    return 1;
}

int DtkMapRecord::GetValue(const std::string& key, std::string& value) const {
    if (map.empty())
        return 0;
    std::size_t p = map.find(KeyPrefix(key));
    if (p == std::string::npos)
        return 0;
    std::size_t start = p + 1;
    std::size_t end = map.find(';', start);
    std::string item = map.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Cuts at the first ":", which ends the key, so a value may itself hold ":".
    value = item.substr(item.find(':') + 1);
    return 1;
}
