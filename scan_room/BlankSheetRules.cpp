/*
 * Builds the paper type texts and reads page numbers back out of them, from which come the pages
 * per scan and the file names. A text that is no page entry counts as page 0, which means the test
 * sheet.
 */
#include "scan_room/BlankSheetRules.h"

#include <charconv>
#include <string_view>

namespace BlankSheetRules {

namespace {

constexpr std::string_view kPageStart = "第";
constexpr std::string_view kPageEnd = "页";
constexpr int kMaxPages = 1000;

} // namespace

std::vector<std::string> PaperTypes(int pages) {
    std::vector<std::string> types{"测试"};
    // The same limit applies in PageNumber, so each entry built here can be read back.
    for (int i = 1; i <= pages && i <= kMaxPages; ++i)
        types.push_back(std::string(kPageStart) + std::to_string(i) + std::string(kPageEnd));
    return types;
}

int PageNumber(const std::string& paperType) {
    const std::string_view text = paperType;
    if (!text.starts_with(kPageStart) || !text.ends_with(kPageEnd))
        return 0;
    const std::string_view digits =
        text.substr(kPageStart.size(), text.size() - kPageStart.size() - kPageEnd.size());
    int n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // from_chars stops at the first character that is no digit, so the end check is what rejects
    // "第3a页".
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || n < 1 || n > kMaxPages)
        return 0;
    return n;
}

int TransferCount(bool twoSided, const std::string& paperType, int lastPage) {
    const int n = PageNumber(paperType);
    if (!twoSided || n == 0 || n % 2 == 0)
        return 1;
    // Two-sided with last page 5, page 3 takes two transfers and page 5 takes one.
    return n == lastPage ? 1 : 2;
}

PageFile FileOf(const std::string& paperType, bool twoSided, int counter, const std::string& type) {
    const int n = PageNumber(paperType);
    if (n == 0)
        return {true, "test" + type};
    // For two-sided "第3页", counters 0 and 1 give "p3" and counter 2 gives "p4".
    const bool backPage = twoSided && counter != 0 && counter % 2 == 0;
    return {false, "p" + std::to_string(backPage ? n + 1 : n) + type};
}

} // namespace BlankSheetRules
