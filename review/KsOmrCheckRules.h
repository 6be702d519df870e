// The recognition check screen's plain rules: the state texts of the list, the filter codes sent with
// "queryks" and the re-check, the card choice and the statistics message.
#pragma once

#include "data/COmrCheckTj.h"

#include <optional>
#include <string>

namespace KsOmrCheckRules {

// "未查" for every flag but the exact texts "9", "11", "12" and "19".
std::string CheckStateText(const std::string& flag);
// The check filter's items 0 to 5 as the codes -1, 0, 9, 11, 12, 19; nothing for another index.
std::optional<int> CheckFilterCode(int index);
// The absent and scan filters: -1 for "全部", 1 for the second item, 0 for every other.
int YesNoFilterCode(int index);
// The card combo's item for a row's card text: "A", "B", "AB", else the blank item.
int CardIndex(const std::string& card);
std::string StatisticsText(const COmrCheckTj& stats);

} // namespace KsOmrCheckRules
