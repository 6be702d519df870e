// Texts of the examinee list's commands that need no widget: the missing pages of a row's
// progress and the answer text the result viewer is given.
#pragma once

#include <string>

namespace ListCommandRules {

// "缺第n页," for every page whose progress character is "0", in page order ("1010" gives the items
// of pages 2 and 4); empty when no page is missing.
std::string MissingPagesText(const std::string& progress);

// The answer text of a row as the result viewer takes it: a text of two or more characters that
// is not tagged by page is page 1's, wrapped in "{1}" on both sides.
std::string ViewerAnswerText(const std::string& answers);

} // namespace ListCommandRules
