// A private temporary folder for the files a test writes, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class SheetTestFolder {
public:
    SheetTestFolder() {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string, and the
        // path is taken from it only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "tessal_review_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "no temporary folder";
        dir_ = pattern;
    }
    ~SheetTestFolder() {
        std::error_code ec;
        // A test may have taken rights away from the folder; without them its entries could not be
        // removed. The error_code overloads keep failures here from throwing out of the
        // destructor.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    const std::filesystem::path& dir() const { return dir_; }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Write(const std::string& path, const std::string& bytes) {
        // The temporary stream is closed at the end of the statement, so the bytes can be read
        // back at once.
        std::ofstream(path, std::ios::binary) << bytes;
    }

private:
    std::filesystem::path dir_;
};
