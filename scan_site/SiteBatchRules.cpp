/*
 * Works out which batch a scanned page belongs to, by arithmetic on the run page counter and by
 * reading image and folder names, and builds cell texts and sums for the batch list. The functions
 * share no state, and apart from BatchFolders, which reads a directory, they work on their
 * arguments alone. Taking a counter apart and building one must stay in step, since NameInBatch
 * does both, with RunPagesScanned and then RebasedCounter.
 */
#include "scan_site/SiteBatchRules.h"

#include "common/ImageFolderRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace SiteBatchRules {

namespace {

int ToInt(const std::string& text) {
    return std::atoi(text.c_str());
}

} // namespace

int BatchFromFileName(const std::string& name) {
    const std::size_t first = name.find('_');
    if (first == std::string::npos || first == 0)
        return -1;
    const std::size_t second = name.find('_', first + 1);
    if (second == std::string::npos)
        return -1;
    // For "7_102005_1.jpg" the part is "102005", and its first three digits, 102, give batch 2.
    const std::string part = name.substr(first + 1, second - first - 1);
    if (part.size() < 3 ||
        !std::all_of(part.begin(), part.begin() + 3, [](unsigned char c) { return std::isdigit(c) != 0; }))
        return -1;
    return ToInt(part.substr(0, 3)) - 100;
}

std::string NameInBatch(const std::string& name, int batch) {
    int a = 0, b = 0, c = 0;
    if (!ImageFolderRules::ParseImageNumbers(name, a, b, c))
        return {};
    const auto dot = name.find('.');
    // With batch 3, "7_101005_2.jpg" becomes "7_103005_2.jpg"; the extension runs from the first
    // dot.
    return fmt::format("{}_{}_{}{}", a, RebasedCounter(batch, RunPagesScanned(b)), c,
                       dot == std::string::npos ? std::string() : name.substr(dot));
}

std::vector<int> BatchFolders(const std::string& siteFolder) {
    std::vector<int> batches;
    std::error_code ec;
    // A folder that cannot be opened sets ec and gives an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(siteFolder, ec)) {
        const std::string name = entry.path().filename().string();
        // At most nine digits pass, so the number fits the int of ToInt.
        if (name.size() <= 3 || name.compare(0, 3, "pc_") != 0 ||
            name.find_first_not_of("0123456789", 3) != std::string::npos || name.size() > 12 ||
            !entry.is_directory(ec))
            continue;
        batches.push_back(ToInt(name.substr(3)));
    }
    std::sort(batches.begin(), batches.end());
    return batches;
}

int BatchFromCounter(int runCounter) {
    return runCounter / 1000 - 100;
}

int RunPagesScanned(int runCounter) {
    return runCounter % 1000;
}

int FirstRunCounter(int batch) {
    return (100 + batch) * 1000 + 1;
}

int RebasedCounter(int batch, int pages) {
    return (100 + batch) * 1000 + std::clamp(pages, 0, kPagesPerBatch);
}

int LastPageOfBatch(bool twoSided) {
    return twoSided ? kPagesPerBatch - 1 : kPagesPerBatch;
}

bool NextPageOpensBatch(int pagesOfRun, int runCounter, bool twoSided) {
    // Two-sided, counter 102998 already gives true; one-sided, it takes 102999.
    return pagesOfRun == 0 || RunPagesScanned(runCounter) >= LastPageOfBatch(twoSided);
}

std::string AddRelatedRoom(const std::string& cell, const std::string& room) {
    if (room.empty())
        return cell;
    if (cell.empty())
        return room;
    std::istringstream items(cell);
    // Whole items are compared, so room 1 is still added to "11,12".
    for (std::string item; std::getline(items, item, ',');)
        if (item == room)
            return cell;
    return cell + "," + room;
}

BatchTotals Totals(const std::vector<std::vector<std::string>>& rows) {
    BatchTotals totals;
    for (const std::vector<std::string>& row : rows) {
        if (row.size() < 3 || row[0] == kTotalsRow)
            continue;
        totals.images += ToInt(row[1]);
        totals.errors += ToInt(row[2]);
    }
    return totals;
}

int ProgressPercent(int scanned, int examinees) {
    // The division truncates: 2 of 3 gives 66.
    return examinees > 0 ? scanned * 100 / examinees : 0;
}

std::string SiteSummary(int site, int examinees, int scanned) {
    return fmt::format("考场号: {}, 考生数: {}, 已扫描数: {}, 进度: {}%", site, examinees, scanned,
                       ProgressPercent(scanned, examinees));
}

} // namespace SiteBatchRules
