#include "review/KsOmrCheckRules.h"

#include "data/WSClient.h"

#include <fmt/format.h>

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

} // namespace KsOmrCheckRules
