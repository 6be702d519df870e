#include "recognition/OmrTokens.h"

#include "common/CUtils.h"

#include <climits>

bool readOmrTokens(const std::string& text, long long count, std::vector<std::string>& tokens) {
    tokens.clear();
    if (count <= 0)
        return true;
    // Each token takes at least its closing ",": a count beyond that cannot be met,
    // and is refused before anything is allocated for it.
    if (count > static_cast<long long>(text.size()) || text.size() > INT_MAX)
        return false;
    tokens.reserve(static_cast<std::size_t>(count));
    int pos = 0;
    for (long long i = 0; i < count; ++i) {
        std::string token;
        int comma = TextBefore(token, text, pos, ",");
        if (comma < 0) {
            tokens.clear();
            return false;
        }
        tokens.push_back(std::move(token));
        pos = comma + 1;
    }
    return true;
}
