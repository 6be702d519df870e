// One student's homework card: its pages, kept in the order of their page keys (zypno) as texts
// ("10" before "2"), the order in which the stored records and the server take a card's questions.
#pragma once

#include "common/OMR_ZY.h"

#include <string>
#include <vector>

class XS_ZYK {
public:
    XS_ZYK() = default;
    virtual ~XS_ZYK() = default;
    XS_ZYK(const XS_ZYK&) = default;
    XS_ZYK& operator=(const XS_ZYK&) = default;

    // Adds a recognised page, replacing the page with the same key, renumbers the questions of all pages
    // and returns the number of the new page's first question.
    int BuildPages(OMR_ZY page);
    int CountQuestions() const;
    bool HasQuestions(int n) const { return CountQuestions() >= n; }
    // "k=value,1,mark" for questions 1 to n across the pages, joined by ";".
    std::string BuildScoreText(int n) const;
    // Empty when the card fits a question set of n questions; else what is missing or extra, and the
    // invalid scores: "多了2道题", "4,5", "4,5;分数非法:2:7".
    std::string CheckScores(int n) const;
    int GetPageCount() const { return static_cast<int>(pages.size()); }
    // A copy of page index, or an empty page when there is no such page.
    OMR_ZY GetPage(int index) const;
    bool HasPage(const std::string& zypno) const;
    // The index of the page with that key, -1 when the card has none.
    int FindPage(const std::string& zypno) const;

    std::vector<OMR_ZY> pages;
};
