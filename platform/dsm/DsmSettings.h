// The manager's own settings, a small per-user file of "key=value" lines:
//   folder=<path>    the folder whose image files the folder source delivers
//   default=<name>   the source the operator chose last (the default source)
// The file is $TESSAL_DSM_CONFIG when that is set, otherwise tessal/dsm.ini under
// the XDG config folder ($XDG_CONFIG_HOME, or ~/.config).
#pragma once

#include <filesystem>
#include <string>

class DsmSettings {
public:
    std::string folder;
    std::string defaultSource;

    static std::filesystem::path location();
    // Missing file: empty settings.
    static DsmSettings load();
    // Replaces the file through a temporary name; false when it cannot be written.
    bool save() const;
};
