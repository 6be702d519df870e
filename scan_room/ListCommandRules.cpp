/*
 * Builds display texts from a row's progress and answer strings, using nothing but its arguments.
 */
#include "scan_room/ListCommandRules.h"

#include <fmt/format.h>

namespace ListCommandRules {

std::string MissingPagesText(const std::string& progress) {
    std::string text;
    // Pages count from 1 while the index starts at 0, hence i + 1.
    for (std::size_t i = 0; i < progress.size(); ++i)
        if (progress[i] == '0')
            text += fmt::format("缺第{}页,", i + 1);
    return text;
}

std::string ViewerAnswerText(const std::string& answers) {
    if (answers.size() >= 2 && answers.front() != '{')
        return "{1}" + answers + "{1}";
    return answers;
}

} // namespace ListCommandRules
