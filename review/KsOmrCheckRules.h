// The recognition check screen's plain rules: the state texts of the list, the filter codes sent with
// "queryks" and the re-check, the card choice, the statistics message and the stored answers that
// the result list cannot show.
#pragma once

#include "common/PageGroupNames.h"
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
// The answers of a stored answer string (answers joined by ",") past the questions of the groups of
// pages 1 to pageCount: the result list cannot show them, and a correction sends them on as stored.
// The whole string when the template gives no groups; empty when the groups hold every answer.
std::string AnswersBeyondGroups(const std::string& answers, const PageGroupNames& groups, int pageCount);

} // namespace KsOmrCheckRules
