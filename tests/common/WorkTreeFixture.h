// Base of the working-tree tests: settings at their defaults, the program folder at <tmp>/app and the
// picture root at <tmp>/pic, both existing; Snapshot() lists everything below the temporary folder.
#pragma once

#include "SettingsFixture.h"

#include <filesystem>
#include <set>
#include <string>

class WorkTreeFixture : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        app = dir.file("app");
        root = dir.file("pic");
        std::filesystem::create_directories(app);
        std::filesystem::create_directories(root);
        CParam::appDir = app;
        CParam::PICDIR = root;
    }

    std::set<std::string> Snapshot() const {
        std::set<std::string> entries;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.str()))
            entries.insert(e.path().string());
        return entries;
    }

    static bool IsDir(const std::string& path) { return std::filesystem::is_directory(path); }

    std::string app;
    std::string root;
};
