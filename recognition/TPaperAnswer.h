// The answer of one group of a recognised page, as the scanning screens store it.
#pragma once

#include <string>

struct TPaperAnswer {
    // A single-choice question marked in two of its places: read, but flagged.
    static constexpr int kFlagged = -2222;
    static constexpr std::size_t kSpaceCharMax = 11;

    std::string answer;
    std::string spacechar; // the definition's text of a blank part, at most 11 bytes
    int multOption = 1;    // 1 single choice
    int omrType = 0;
    int status = 0;        // 0 read, kFlagged, any other negative value failed
    int nameSeparator = 0; // 0, '.' or ':' splitting the name into question and part
    std::string message;   // the failure text of a negative status
};
