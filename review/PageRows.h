// The rules of a page's result list, shared by every review dialog that shows the objective answers
// of one page as rows of a group and its answers: filling the rows from a page answer text, joining
// them back with the count check, the answer-presence rule before a sheet is accepted, and the
// replacement of one page's section of a tagged answer text.
//
// Page answer text: "S#1-3:A,C,B|M#4-5:AB,D|", one item per group, a blank for a question without
// an answer. Tagged answer text: "{1}S#1-3:A,C,B|{1}{2}M#4-5:AB,D|{2}".
#pragma once

#include "common/PageGroupNames.h"

#include <string>
#include <string_view>
#include <vector>

class TMbTemplate;

// One row: the group in its display form ("单选1-3") and its answers.
struct PageRow {
    std::string group;
    std::string answers;
    bool operator==(const PageRow&) const = default;
};

// The map of a loaded template: the answer groups of its first pagesPerPaper pages (at most 14).
PageGroupNames BuildPageGroupNames(const TMbTemplate& tpl, int pagesPerPaper);

// The group names of page; empty when the page has no key.
std::vector<std::string> GroupsOfPage(const PageGroupNames& groups, const std::string& page);

// One row per group name, in the given order, with the group's value in the page answer text.
std::vector<PageRow> FillPageRows(const std::vector<std::string>& groupNames, std::string_view pageAnswers);

struct PageRowsJoin {
    std::string text;    // the page answer text, when no row was refused
    int refusedRow = -1; // the first row whose answers do not fit its group
    std::string message; // what the operator is told about that row
    bool Refused() const { return refusedRow >= 0; }
};
// Joins the rows back into a page answer text; empty answers become one blank per question. Stops at
// the first row whose answer count differs from its group's question count.
PageRowsJoin JoinPageRows(const std::vector<PageRow>& rows);

// Answer-presence rule, checked before a sheet is accepted.
enum class AnswerPresence {
    Accept,
    AskNoAnswers, // the page has groups but no answers were given: ask kAskNoAnswers (Yes accepts)
    Refuse,       // the page has no groups but answers were given: refuse with kRefuseAnswers
};
inline constexpr const char* kAskNoAnswers = "你没有输入客观答案,该图片确认没有填涂客观答案吗?";
inline constexpr const char* kRefuseAnswers = "本页没有客观答案，你却输入了客观答案，且确认页码是否正确";
AnswerPresence CheckAnswerPresence(const PageGroupNames& groups, const std::string& page,
                                   const std::string& answers);

// The tagged answer text rebuilt for pages 1 to pagesPerPaper with page's section replaced; empty
// sections are left out, and an untagged text changes only when page is "1".
std::string ReplacePageSection(std::string_view tagged, int pagesPerPaper, std::string_view page,
                               std::string_view section);
