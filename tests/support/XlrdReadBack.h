// Reads a workbook back with python3-xlrd (tests/support/xlrd_dump.py), an .xls reader that
// shares no code with ours, and gives the same text for the sheets a test expects.
#pragma once

#include <cstdio>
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

// The script's dump of the file; "xlrd failed: ..." when it could not read it.
inline std::string Dump(const std::string& path) {
    const std::string command = std::string(TESSAL_PYTHON3) + " " + XLRD_DUMP_SCRIPT + " '" + path + "' 2>&1";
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

} // namespace xlrdcheck
