// One file delivered by the server (a template ".mb" or cut-definition ".cq" at login and from
// "/pullfiles", or a stored page image from the centre service), or a file sent to it.
// The entry owns its bytes: copies carry their own, so each file's memory is released exactly once.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class Sosfile {
public:
    Sosfile() = default;
    Sosfile(std::string name, std::vector<unsigned char> bytes)
        : fn(std::move(name)), content(std::move(bytes)) {}
    virtual ~Sosfile() = default;
    Sosfile(const Sosfile&) = default;
    Sosfile& operator=(const Sosfile&) = default;
    Sosfile(Sosfile&&) = default;
    Sosfile& operator=(Sosfile&&) = default;

    // Number of content bytes.
    std::size_t size() const { return content.size(); }

    std::string fn;    // file name as the server stores it, no folder
    std::string text2; // second text; the session calls neither send nor fill it
    std::vector<unsigned char> content;
};
