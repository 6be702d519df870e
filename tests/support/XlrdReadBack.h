// Reads a workbook back with python3-xlrd (tests/support/xlrd_dump.py), an .xls reader that
// shares no code with ours, and gives the same text for the sheets a test expects. Sections runs
// tests/support/xls_check.py, which dumps a workbook's records, cells or what ssconvert reads.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace xlrdcheck {

using Rows = std::vector<std::vector<std::string>>;
using Sheets = std::vector<std::pair<std::string, Rows>>;

inline std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// The dump the script prints for these sheets.
inline std::string Expected(const Sheets& sheets) {
    std::string out;
    for (const auto& [name, rows] : sheets) {
        out += "[" + name + "]\n";
        for (auto row : rows) {
            while (!row.empty() && row.back().empty())
                row.pop_back();
            for (std::size_t i = 0; i < row.size(); ++i)
                out += (i ? "\t" : "") + Escape(row[i]);
            out += "\n";
        }
    }
    return out;
}

// The output of a script run on a file; "xlrd failed: ..." when it could not read it.
inline std::string Run(const std::string& script, const std::string& arguments) {
    const std::string command = std::string(TESSAL_PYTHON3) + " " + script + " " + arguments + " 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return "xlrd failed: cannot run python3";
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    return ::pclose(pipe) == 0 ? out : "xlrd failed: " + out;
}

// The script's dump of the file; "xlrd failed: ..." when it could not read it.
inline std::string Dump(const std::string& path) {
    return Run(XLRD_DUMP_SCRIPT, "'" + path + "'");
}

// xls_check.py's dump of the file in mode "records", "cells" or "gnumeric", by section heading
// ("globals", "sheet <name>", "stream <name>"; the sheet name in the other modes). A failed run
// gives the one section "failed".
inline std::map<std::string, std::string> Sections(const std::string& mode, const std::string& path) {
    const std::string out = Run(XLS_CHECK_SCRIPT, mode + " '" + path + "'");
    if (out.rfind("xlrd failed: ", 0) == 0)
        return {{"failed", out}};
    std::map<std::string, std::string> sections;
    std::string* current = &sections[""];
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(start, end - start);
        if (line.size() > 6 && line.rfind("== ", 0) == 0 && line.compare(line.size() - 3, 3, " ==") == 0)
            current = &sections[line.substr(3, line.size() - 6)];
        else
            *current += line + "\n";
        start = end + 1;
    }
    return sections;
}

// What differs between two versions of a workbook in the parts that were to be kept: the
// globals' records, the container's other streams and, for each named sheet, its records, its
// cells as xlrd reads them and what ssconvert reads (formulas and styles). Empty when nothing
// does; a part missing from before counts as a difference, so that nothing passes unread.
inline std::string KeptDifferences(const std::string& before, const std::string& after,
                                   const std::vector<std::string>& sheets) {
    std::string out;
    for (const std::string mode : {"records", "cells", "gnumeric"}) {
        auto was = Sections(mode, before), now = Sections(mode, after);
        std::vector<std::string> keys;
        for (const auto& [key, text] : was)
            if (key == "globals" || key.rfind("stream ", 0) == 0 || key == "failed")
                keys.push_back(key);
        for (const auto& name : sheets)
            keys.push_back(mode == "records" ? "sheet " + name : name);
        for (const auto& key : keys)
            if (!was.count(key) || was[key].empty() || was[key] != now[key])
                out += mode + " differ in " + key + (was.count("failed") ? ": " + was["failed"] : "") +
                       (now.count("failed") ? ": " + now["failed"] : "") + "\n";
    }
    return out;
}

} // namespace xlrdcheck
