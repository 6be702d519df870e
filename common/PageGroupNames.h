// Which question groups each page of an answer sheet has: page number text ("1", "2", ...) to the
// group keys (such as "S#1-3") of that page, ordered by first question number. Built whenever a screen
// loads the subject's template, and copied into the review dialogs.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using PageGroupNames = std::map<std::string, std::vector<std::string>>;

// Pages beyond the fourteenth are never listed.
inline constexpr int kMaxGroupPages = 14;

// Builds the map for the first pagesPerPaper pages of a template. pageGroups(i) gives the answer
// group names of template page i (0-based), or nothing when the template has no page i; a page
// without groups still gets its (empty) entry.
PageGroupNames
BuildPageGroupNames(int pagesPerPaper,
                    const std::function<std::optional<std::vector<std::string>>(int)>& pageGroups);
