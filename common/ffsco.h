// The file finder: lists the files of a folder (optionally of its sub-folders too) whose extension is one
// of a pattern list such as "*.jpg;*.tif". Entries are taken in name order, so every listing of the
// program is sorted; names beginning with "." are never listed or entered. One search collects at most
// limit entries, folders and files counted together, and says when it stopped there.
#pragma once

#include <string>
#include <vector>

namespace helper_coffs {

class ffsco {
public:
    static constexpr int kDefaultLimit = 65536;

    ffsco() = default;
    virtual ~ffsco() = default;

    // Collects the files of folder that match patterns ("*" or "*.*" admit every file; otherwise the
    // patterns are separated by ";", "," or blanks, and a file matches when its extension equals one of
    // theirs, whatever the case). Returns the number of folders (the searched one included) plus files;
    // with recursion each entered subfolder is in the folder list twice (once as an entry of its parent,
    // once as the folder of its own search).
    int Find(std::string folder, std::string patterns);
    // Whether the file name's extension (from its last ".", or the whole name) is one of the patterns'.
    virtual bool Match(std::string patterns, std::string name);
    // Full paths of the files found: the folder (with a "/" added), then the name.
    std::vector<std::string> GetFiles() const { return files; }
    const std::vector<std::string>& GetFolders() const { return folders; }
    // True when the last search stopped at the limit with entries left unlisted.
    bool LimitReached() const { return limitReached; }

    int limit = kDefaultLimit;
    int recursive = 0; // not 0: sub-folders are searched too (links to folders are listed, not entered)
    std::vector<std::string> files;
    std::vector<std::string> folders; // each ending in "/"

private:
    void Walk(const std::string& folder, const std::string& patterns);
    std::size_t Count() const { return files.size() + folders.size(); }

    bool limitReached = false;
};

} // namespace helper_coffs
