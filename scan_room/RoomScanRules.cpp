/*
 * Advances counting match values, parses crop definition lines and derives a row's state and the
 * recognition options. Numbers are read with from_chars, which ignores the locale and does not
 * throw, so the helpers deal with blanks and plus signs themselves. AdvanceNumberText combines
 * LeadingNumber and Padded; ParseCropLine relies on WholeInt.
 */
#include "scan_room/RoomScanRules.h"

#include "common/CUtils.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <vector>

namespace RoomScanRules {

namespace {

// The leading number of a text as strtol reads it; 0 when there is none.
std::int64_t LeadingNumber(std::string_view text) {
    // from_chars skips neither blanks nor "+", so both are stepped over first. value stays 0 when
    // no number follows or it overflows.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    std::int64_t value = 0;
    std::from_chars(text.data() + i, text.data() + text.size(), value);
    return value;
}

// Padded(7, 3) gives "007"; a number wider than width comes back whole.
std::string Padded(std::int64_t value, std::size_t width) {
    std::string digits = std::to_string(value);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return digits;
}

bool WholeInt(std::string_view token, int& out) {
    const char* first = token.data();
    const char* last = first + token.size();
    if (first != last && *first == '+')
        ++first;
    auto [end, ec] = std::from_chars(first, last, out);
    // end == last refuses trailing characters, as in "12a".
    return ec == std::errc() && end == last && first != last;
}

} // namespace

std::string AdvanceNumberText(const std::string& value) {
    // "099" becomes "100", "99" grows to "100", and an empty text becomes "1".
    if (value.size() < 11)
        return Padded(LeadingNumber(value) + 1, value.size());
    // For "20240100099" keep is 2: "20" stays and 240100099 becomes 240100100. Nine nines carry
    // into a tenth digit, which lengthens the text by one.
    const std::size_t keep = value.size() - 9;
    return value.substr(0, keep) + Padded(LeadingNumber(std::string_view(value).substr(keep)) + 1, 9);
}

bool ParseCropLine(std::string_view line, CClips& clip) {
    constexpr std::size_t kLineMax = 509;
    constexpr std::size_t kFieldMax = 31;
    if (line.size() > kLineMax)
        return false;
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    // Stops at ten values, so anything after them on the line is ignored.
    while (tokens.size() < 10) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i == line.size())
            break;
        const std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        tokens.push_back(line.substr(start, i - start));
    }
    if (tokens.size() != 10)
        return false;
    const std::string_view dth = tokens[0];
    const std::string_view type = tokens[8];
    if (dth.size() > kFieldMax || type.size() > kFieldMax || !CUtils::IsSafePathComponent(dth) ||
        !CUtils::IsSafePathComponent(type))
        return false;
    // Filled apart from clip, because WholeInt may store a value before refusing the token; a
    // damaged line thus leaves clip untouched.
    CClips c;
    // The order must match tokens 1 to 7. Token 8 is the file type and token 9 goes to spareInt.
    int* numbers[] = {&c.kno, &c.pageno, &c.x1, &c.y1, &c.x2, &c.y2, &c.xlen};
    for (int k = 0; k < 7; ++k)
        if (!WholeInt(tokens[k + 1], *numbers[k]))
            return false;
    if (!WholeInt(tokens[9], c.spareInt))
        return false;
    c.dth = std::string(dth);
    std::string lower(type);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    c.fntype = "." + lower;
    clip = c;
    return true;
}

std::string StateOfProgress(const std::string& progress) {
    // An empty progress has no "0" and so counts as completed.
    return progress.find('0') == std::string::npos ? "已完成" : "正在扫描";
}

std::array<int, 5> RecognitionOptions(int singleErrorCope, int omrImage, int omrBinarize,
                                      bool recognitionFlag) {
    return {singleErrorCope, -1, omrImage == 0 ? 1 : 0, omrBinarize, recognitionFlag ? 1 : 0};
}

} // namespace RoomScanRules
