#include "recognition/OmrTokens.h"

bool readOmrTokens(const std::string& text, long long count, std::vector<std::string>& tokens) {
    tokens.clear();
    if (count <= 0)
        return true;
    // Each token takes at least its closing ",": a count beyond that cannot be met,
    // and is refused before anything is allocated for it.
    if (count > static_cast<long long>(text.size()))
        return false;
    tokens.reserve(static_cast<std::size_t>(count));
    std::size_t pos = 0;
    for (long long i = 0; i < count; ++i) {
        std::size_t comma = text.find(',', pos);
        if (comma == std::string::npos) {
            tokens.clear();
            return false;
        }
        tokens.push_back(text.substr(pos, comma - pos));
        pos = comma + 1;
    }
    return true;
}
