/*
 * Pairs of stateless conversions turn stored setting values into combo indices or display texts
 * and back, and a line filter copies an INI text without one entry. The yes/no, sides, colour and
 * filter pairs fold unlisted input into one of their choices, so a round trip normalises it: a
 * stored 5 comes back from the yes/no pair as 1. The single-choice pair only shifts by one and
 * checks no range.
 */
#include "scan_room/ScanSetupRules.h"

#include <algorithm>
#include <cctype>

namespace ScanSetupRules {

int YesNoIndex(int value) {
    return value != 0 ? 0 : 1;
}

int YesNoValue(int index) {
    return index == 0 ? 1 : 0;
}

std::string SidesText(int value) {
    return value != 0 ? "双面" : "单面";
}

int SidesValue(const std::string& text) {
    return text == "双面" ? 1 : 0;
}

std::string ColourText(int value) {
    return value == 0 ? "黑白" : value == 2 ? "彩色" : "灰度";
}

int ColourValue(const std::string& text) {
    return text == "黑白" ? 0 : text == "彩色" ? 2 : 1;
}

std::string FilterText(int value) {
    switch (value) {
    case 0:
        return "红";
    case 1:
        return "绿";
    case 2:
        return "蓝";
    default:
        return "无";
    }
}

int FilterValue(const std::string& text) {
    return text == "红" ? 0 : text == "绿" ? 1 : text == "蓝" ? 2 : 3;
}

int SingleErrorCopeIndex(int value) {
    return value + 1;
}

int SingleErrorCopeValue(int index) {
    return index - 1;
}

std::string SubjectCode(const std::string& comboText) {
    // Without a "." find gives npos and substr then returns the whole text.
    return comboText.substr(0, comboText.find('.'));
}

namespace {

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool SameKey(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal reads as many characters of b
    // as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::string WithoutDbPassword(std::string_view ini) {
    std::string out;
    out.reserve(ini.size());
    bool inDb = false;
    while (!ini.empty()) {
        const size_t end = ini.find('\n');
        // The line keeps its "\n", so appending it unchanged preserves the line endings; a last
        // line without one is taken whole.
        const std::string_view line = ini.substr(0, end == std::string_view::npos ? ini.size() : end + 1);
        ini.remove_prefix(line.size());
        const std::string_view text = Trimmed(line);
        if (!text.empty() && text.front() == '[') {
            const size_t close = text.find(']');
            // For "[ db ]" close is 5, the four characters between the brackets trim to "db", and
            // the section matches. Every other line starting with "[" ends it.
            inDb = close != std::string_view::npos && SameKey(Trimmed(text.substr(1, close - 1)), "DB");
        } else if (inDb) {
            const size_t eq = text.find('=');
            if (eq != std::string_view::npos && SameKey(Trimmed(text.substr(0, eq)), "dbpwd"))
                continue;
        }
        out.append(line);
    }
    return out;
}

} // namespace ScanSetupRules
