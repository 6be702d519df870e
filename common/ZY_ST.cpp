/*
 * Derives score text and validity from a question's last value; FormatScore uses that value
 * untouched, while IsInvalidScore trims it first and rejects an empty one.
 */
#include "common/ZY_ST.h"

#include "common/CUtils.h"

std::string ZY_ST::GetLastValue() const {
    return values.empty() ? std::string() : values.back();
}

std::string ZY_ST::FormatScore() const {
    std::string value = GetLastValue();
    const char* mark = (value == "0" || value == "1") ? "2" : value == "2" ? "1" : "0";
    return "=" + value + ",1," + mark;
}

bool ZY_ST::IsInvalidScore() const {
    std::string score = CUtils::TrimBlanks(GetLastValue());
    return !(score.size() == 1 && score[0] >= '0' && score[0] <= '5');
}
