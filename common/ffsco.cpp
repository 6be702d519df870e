/*
 * Find resets the results of the previous search, lists the top folder and hands over to Walk,
 * which reads one folder completely, sorts it and then descends into subfolders. All levels append
 * to the same member lists, whose joint size is compared with the limit. Once limitReached is set,
 * each level returns without taking further entries.
 */
#include "common/ffsco.h"

#include "common/CUtils.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace helper_coffs {

namespace {

// The extension of a name as the finder compares it: from the last "." on, or the whole name.
std::string ExtensionOf(const std::string& name) {
    std::size_t dot = name.rfind('.');
    return CUtils::ToUpperAscii(dot == std::string::npos ? name : name.substr(dot));
}

struct Entry {
    std::string name;
    bool folder = false;
    bool link = false;
};

} // namespace

int ffsco::Find(std::string folder, std::string patterns) {
    files.clear();
    folders.clear();
    limitReached = false;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    folders.push_back(folder);
    // Empty patterns tell Walk to take every file without asking Match.
    if (patterns == "*" || patterns == "*.*")
        patterns.clear();
    Walk(folder, patterns);
    return static_cast<int>(Count());
}

bool ffsco::Match(std::string patterns, std::string name) {
    const std::string ext = ExtensionOf(name);
    std::string token;
    // "*.jpg" loses its star and is compared as ".JPG" with the upper-case extension. Empty
    // tokens, as between the two separators in "; ", match nothing.
    auto matches = [&]() {
        if (token.empty())
            return false;
        if (token == "*" || token == "*.*")
            return true;
        if (token[0] == '*')
            token.erase(0, 1);
        return CUtils::ToUpperAscii(token) == ext;
    };
    for (char c : patterns) {
        if (c == ';' || c == ',' || c == ' ' || c == '\t') {
            if (matches())
                return true;
            token.clear();
        } else {
            token += c;
        }
    }
    // The last pattern has no separator behind it, so it is tested here.
    return matches();
}

void ffsco::Walk(const std::string& folder, const std::string& patterns) {
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    // A folder that cannot be read adds no entries and reports no error, but stays in the folder
    // list.
    if (ec)
        return;
    std::vector<Entry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        Entry e;
        e.name = it->path().filename().string();
        // Kept apart from ec, so an entry whose type cannot be read is treated as a file and does
        // not end the listing.
        std::error_code typeError;
        e.folder = it->is_directory(typeError);
        e.link = it->is_symlink(typeError);
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

    // A limit of 0 or less stops at the first visible entry, since the searched folder itself
    // already counts as one.
    const std::size_t max = limit > 0 ? static_cast<std::size_t>(limit) : 0;
    for (const Entry& e : entries) {
        if (e.name.empty() || e.name[0] == '.')
            continue;
        if (Count() >= max) {
            limitReached = true;
            return;
        }
        if (!e.folder) {
            if (patterns.empty() || Match(patterns, e.name))
                files.push_back(folder + e.name);
            continue;
        }
        std::string sub = folder + e.name + "/";
        folders.push_back(sub);
        // Links are not entered because one pointing back to a parent folder would make the
        // recursion run in circles.
        if (recursive && !e.link) {
            // The search of a subfolder lists that folder first, as every search lists its own folder,
            // so an entered subfolder appears (and counts) twice in the folder list.
            if (Count() >= max) {
                limitReached = true;
                return;
            }
            folders.push_back(sub);
            Walk(sub, patterns);
            if (limitReached)
                return;
        }
    }
}

} // namespace helper_coffs
