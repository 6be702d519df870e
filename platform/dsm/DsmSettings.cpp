/*
 * Finds, reads and rewrites the per-user settings file. load and save each ask location for the
 * path anew, so a changed environment between them means a different file. save writes just the
 * two known keys, so comments and other keys in the old file are not carried over.
 */
#include "platform/dsm/DsmSettings.h"

#include "platform/files/ReplaceFile.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

fs::path DsmSettings::location() {
    // An empty variable counts as unset, here and below.
    if (const char* own = std::getenv("TESSAL_DSM_CONFIG"); own && *own)
        return own;
    fs::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".config";
    else
        base = fs::temp_directory_path();
    return base / "tessal" / "dsm.ini";
}

DsmSettings DsmSettings::load() {
    DsmSettings settings;
    std::ifstream in(location());
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Splits at the first '=', so a folder path may contain more of them. An empty line has
        // none and is skipped before line[0] is looked at.
        const auto eq = line.find('=');
        if (eq == std::string::npos || line[0] == '#')
            continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "folder")
            settings.folder = value;
        else if (key == "default")
            settings.defaultSource = value;
    }
    return settings;
}

bool DsmSettings::save() const {
    const fs::path target = location();
    std::error_code ec;
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    const std::string text = "folder=" + folder + "\ndefault=" + defaultSource + "\n";
    return replaceFileBytes(target.string(), text.data(), text.size());
}
