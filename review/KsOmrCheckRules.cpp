#include "review/KsOmrCheckRules.h"

#include "common/CUtils.h"
#include "data/WSClient.h"

#include <fmt/format.h>

#include <algorithm>

namespace KsOmrCheckRules {

std::string CheckStateText(const std::string& flag) {
    if (flag == "9")
        return "检查中";
    if (flag == "11")
        return "没问题";
    if (flag == "12")
        return "有问题";
    if (flag == "19")
        return "已修改";
    return "未查";
}

std::optional<int> CheckFilterCode(int index) {
    static constexpr int kCodes[] = {WSClient::kCheckAny,     WSClient::kCheckNone,
                                     WSClient::kCheckBusy,    WSClient::kCheckNoProblem,
                                     WSClient::kCheckProblem, WSClient::kCheckModified};
    if (index < 0 || index >= static_cast<int>(std::size(kCodes)))
        return std::nullopt;
    return kCodes[index];
}

int YesNoFilterCode(int index) {
    return index == 0 ? -1 : index == 1 ? 1 : 0;
}

int CardIndex(const std::string& card) {
    return card == "A" ? 0 : card == "B" ? 1 : card == "AB" ? 2 : 3;
}

std::string StatisticsText(const COmrCheckTj& s) {
    return fmt::format(
        "考生数: {} \n已扫数: {} \n未查数: {} \n正查数: {} \n没问题: {} \n有问题: {} \n修改数: {}",
        s.examinees, s.scanned, s.unchecked, s.checking, s.noProblem, s.withProblem, s.modified);
}

std::string AnswersBeyondGroups(const std::string& answers, const PageGroupNames& groups, int pageCount) {
    if (answers.empty())
        return {};
    // The questions the result list is built with, counted as the page texts are built from the list.
    long long questions = 0;
    for (const auto& [name, keys] : groups) {
        const int page = CUtils::ToInt(name);
        if (page < 1 || page > pageCount || std::to_string(page) != name)
            continue;
        for (const std::string& key : keys)
            questions += std::max(CUtils::GetQuestionCount(key), 0);
    }
    // Groups too many to build the page texts from show nothing.
    if (questions > CUtils::kMaxQuestions)
        questions = 0;
    // Cut at the separator before answer questions + 1, so that the rest goes on byte for byte.
    std::size_t at = 0;
    for (long long n = 0; n < questions; ++n) {
        at = answers.find(',', at);
        if (at == std::string::npos)
            return {};
        ++at;
    }
    return answers.substr(at);
}

} // namespace KsOmrCheckRules
