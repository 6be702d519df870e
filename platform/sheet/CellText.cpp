/*
 * Turns the number in a cell into text in two steps: FormatKind sorts a number format into plain
 * number, date, time or both, and Number then renders a value for that kind. For dates and times
 * Number rounds to whole seconds, splits off the day and has CivilFromDays turn it into a calendar
 * date. A value that cannot be shown that way goes to Plain. Nothing is kept between calls.
 */
#include "platform/sheet/CellText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// The finite test comes first because casting NaN, an infinity or a value beyond long long is
// undefined. Whole values below 1e15 print all their digits, so 2.0 gives "2"; the rest take the
// shortest form of to_chars, so 0.1 gives "0.1".
std::string Plain(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Year, month and day of a count of days since 1970-01-01 (proleptic Gregorian calendar).
void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    // Shifts day 0 to 0000-03-01, so that a leap day ends its year and month lengths follow one
    // formula. Day 0 of 1970 becomes 719468: era 4, year 369 of the era, day 306 of that year,
    // which is 1970-01-01.
    z += 719468;
    // Division truncates toward zero, so a negative z is lowered first to round down.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
}

} // namespace

CellText::Kind CellText::FormatKind(unsigned id, std::string_view code, bool hasCode) {
    if (!hasCode) {
        if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) ||
            id == 57 || id == 58)
            return Kind::Date;
        if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 ||
            id == 56)
            return Kind::Time;
        return id == 22 ? Kind::DateTime : Kind::Number;
    }
    // Letters outside quoted text, escapes, fills and brackets (colours, conditions, locales);
    // the elapsed-time brackets [h], [mm], [ss] count as time.
    bool date = false, time = false, month = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            i = close == std::string_view::npos ? code.size() : close;
        } else if (c == '\\' || c == '_' || c == '*') {
            // The character after one of these is a literal, a width or a fill, so the d in \d is
            // no day.
            ++i;
        } else if (c == '[') {
            const std::size_t close = code.find(']', i + 1);
            const std::string_view inside =
                code.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
            if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos)
                time = true;
            i = close == std::string_view::npos ? code.size() : close;
        } else if (c == ';') {
            break; // the first section decides
        } else {
            switch (c | 0x20) {
            case 'y':
            case 'd':
                date = true;
                break;
            case 'h':
            case 's':
                time = true;
                break;
            case 'm':
                month = true;
                break;
            default:
                break;
            }
        }
    }
    // An m alone is ambiguous: in "mm:ss" the s makes it minutes, while in "mmm" nothing marks a
    // time and it is a month.
    if (month && !time)
        date = true;
    if (date && time)
        return Kind::DateTime;
    return date ? Kind::Date : time ? Kind::Time : Kind::Number;
}

std::string CellText::Number(double value, Kind kind, bool date1904) {
    if (kind == Kind::Number || !std::isfinite(value) || value < 0 || value >= 2958466)
        return Plain(value);
    // Rounding before the split lets a time just short of midnight carry into the next day instead
    // of showing 60 seconds. 1.5 gives 129600 seconds: day 1 and 43200 seconds, or 12:00:00.
    const auto seconds = static_cast<long long>(std::llround(value * 86400.0));
    long long days = seconds / 86400;
    const long long inDay = seconds % 86400;
    char buf[64];
    if (kind == Kind::Time) {
        std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", inDay / 3600, inDay / 60 % 60, inDay % 60);
        return buf;
    }
    long long y = 1900;
    // These values stand for day 60 counting from 1900, the one case below that converts nothing.
    unsigned m = 2, d = 29;
    // Counting from 1900 a day 60 stands for 1900-02-29, which never was: days before it count
    // from 1899-12-31, later ones from 1899-12-30.
    if (date1904)
        CivilFromDays(days - 24107, y, m, d);
    else if (days < 1)
        return Plain(value);
    else if (days != 60)
        CivilFromDays(days - (days < 60 ? 25568 : 25569), y, m, d);
    if (kind == Kind::Date)
        std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", y, m, d);
    else
        std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02lld:%02lld:%02lld", y, m, d, inDay / 3600,
                      inDay / 60 % 60, inDay % 60);
    return buf;
}
