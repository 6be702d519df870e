/*
 * Moves one page's answers between the tagged text and the rows an operator edits, and decides
 * whether a page may go through with or without answers. The group codes taken from the template
 * give the rows, and JoinPageRows turns each displayed name back into its code, so the two
 * conversions must stay inverse. Nothing is kept between calls.
 */
#include "review/PageRows.h"

#include "common/CUtils.h"
#include "recognition/TMbTemplate.h"

PageGroupNames BuildPageGroupNames(const TMbTemplate& tpl, int pagesPerPaper) {
    return BuildPageGroupNames(pagesPerPaper, [&tpl](int i) -> std::optional<std::vector<std::string>> {
        const TMbPage* page = tpl.page(i);
        // nullopt says there is no such page, while a page without groups yields an empty list.
        if (page == nullptr)
            return std::nullopt;
        std::vector<std::string> names;
        page->listQuestionGroupNames(names);
        return names;
    });
}

std::vector<std::string> GroupsOfPage(const PageGroupNames& groups, const std::string& page) {
    auto it = groups.find(page);
    return it == groups.end() ? std::vector<std::string>{} : it->second;
}

std::vector<PageRow> FillPageRows(const std::vector<std::string>& groupNames, std::string_view pageAnswers) {
    std::vector<PageRow> rows;
    rows.reserve(groupNames.size());
    for (const std::string& name : groupNames)
        rows.push_back({CUtils::TypeCodeToName(name), CUtils::FindItemValue(pageAnswers, name)});
    return rows;
}

PageRowsJoin JoinPageRows(const std::vector<PageRow>& rows) {
    PageRowsJoin join;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string key = CUtils::TypeNameToCode(rows[i].group);
        std::string answers = rows[i].answers;
        // CheckResultCount gets a copy of the answers because it can fill them in: an empty text
        // comes back as blanks, one per question. The caller's rows stay unchanged.
        std::string message = CUtils::CheckResultCount(key, answers);
        if (!message.empty()) {
            // Nothing is handed back until every row fits.
            return {{}, static_cast<int>(i), std::move(message)};
        }
        // Row "单选1-3" with "A,C,B" adds "S#1-3:A,C,B|".
        join.text += key + ":" + answers + "|";
    }
    return join;
}

AnswerPresence CheckAnswerPresence(const PageGroupNames& groups, const std::string& page,
                                   const std::string& answers) {
    auto it = groups.find(page);
    // A page missing from the map and a page with an empty list both count as having no groups.
    if (it != groups.end() && !it->second.empty())
        return answers.empty() ? AnswerPresence::AskNoAnswers : AnswerPresence::Accept;
    return answers.empty() ? AnswerPresence::Accept : AnswerPresence::Refuse;
}

std::string ReplacePageSection(std::string_view tagged, int pagesPerPaper, std::string_view page,
                               std::string_view section) {
    std::string joined;
    return CUtils::CollectPageAnswers(tagged, pagesPerPaper, page, section, joined);
}
