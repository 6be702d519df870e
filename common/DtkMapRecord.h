// The answer-card map of one examinee: what has been stored for the examinee's answer card, as key and
// value pairs in one text (";key:value;key:value"), kept in the file map_<ksh>.ini of the examinee's map
// folder (CParam::GetMapSubDir), section "DtkMap".
#pragma once

#include <string>

class CIniFile;

class DtkMapRecord {
public:
    DtkMapRecord() = default;

    // Stores the three, builds the folder and file name, then loads the file when there is one.
    void Open(int testh, const std::string& kmh, const std::string& ksh);
    // 1 when the file was read (ksh and map take its values where present), 0 otherwise.
    int Load();
    // Writes the whole file; 0 when it cannot be written (the old file then stays as it was).
    int Save();
    // Adds or replaces the pair in map (not in the file). A key must be non-empty and hold no ":" or ";",
    // a value no ";"; neither may hold a line break or "[" (the file could not
    // be read back). 0 when refused, map unchanged; 1 otherwise.
    int SetValue(const std::string& key, const std::string& value);
    // 1 and the value when the key is present, else 0 with value unchanged.
    int GetValue(const std::string& key, std::string& value) const;
    // Empty while testh is below 1 or the examinee number cannot name a folder; otherwise built once and
    // kept. Creates the folder.
    std::string GetFolder();
    std::string GetFileName();
    static std::string KeyPrefix(const std::string& key) { return ";" + key + ":"; }

    int testh = 0;
    std::string kmh;
    std::string ksh;
    std::string map;
    std::string folder;
    std::string fileName;

private:
    // Points ini at the map file; false when there is none to point at.
    bool Locate(CIniFile& ini);
};
