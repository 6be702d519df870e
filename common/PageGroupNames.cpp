/*
 * Files each template page's sorted group names under its 1-based number as text, so page index 0
 * becomes "1"; a page the template lacks leaves a gap.
 */
#include "common/PageGroupNames.h"

#include "common/CUtils.h"

#include <fmt/format.h>

PageGroupNames
BuildPageGroupNames(int pagesPerPaper,
                    const std::function<std::optional<std::vector<std::string>>(int)>& pageGroups) {
    PageGroupNames map;
    for (int i = 0; i < pagesPerPaper && i < kMaxGroupPages; ++i) {
        std::optional<std::vector<std::string>> names = pageGroups(i);
        if (!names)
            continue;
        CUtils::SortGroupKeys(*names);
        map[fmt::format("{}", i + 1)] = std::move(*names);
    }
    return map;
}
