// A private folder for the targets whose readers take a path rather than bytes: one per fuzzing
// process (parallel jobs never share it), removed when the process ends normally.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class FuzzScratch {
public:
    static const std::string& Folder() {
        static FuzzScratch scratch;
        return scratch.folder_;
    }

    // Replaces folder/name with the bytes and returns its path.
    static std::string Write(const std::string& name, const std::uint8_t* data, std::size_t size) {
        std::string path = Folder() + "/" + name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out.flush())
            std::abort(); // a fuzzer that cannot write its input would report nothing but noise
        return path;
    }

private:
    FuzzScratch() {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "tessal-fuzz-XXXXXX").string();
        if (ec || ::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder_ = pattern;
    }
    ~FuzzScratch() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    std::string folder_;
};
