// A compound document file (the container of .xls workbooks) held in memory: every stream and
// storage under the root, with the storages' class ids, read and written through libgsf.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class CompoundDocument {
public:
    struct Entry {
        std::string name;
        bool storage = false;
        std::array<std::uint8_t, 16> classId{};
        std::string data; // a stream's bytes
        std::vector<Entry> children;
    };

    // false when path is not a compound document that can be read whole.
    bool Read(const std::string& path);
    // Writes root and everything under it to file (path names the file for the library).
    bool Write(std::FILE* file, const std::string& path) const;
    // The stream of that name (without regard to ASCII letter case) directly under the root.
    Entry* Stream(std::string_view name);

    Entry root{"", true, {}, {}, {}};
};
