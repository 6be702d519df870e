// The list texts of a group definition (cell texts, borders, densities): tokens each
// closed by ",". Reads exactly count tokens; false when the text holds fewer. Text
// after the last token read is ignored.
#pragma once

#include <string>
#include <vector>

bool readOmrTokens(const std::string& text, long long count, std::vector<std::string>& tokens);
