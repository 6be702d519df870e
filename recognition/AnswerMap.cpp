/*
 * Measures a page's option groups and turns their results into the page's map of answers. The two
 * halves meet in the groups themselves: countMarkedGroups runs recalcOmrGroup over them, and
 * evaluateAnswers reads the status and message stored there instead of measuring again, so the
 * counting belongs first. evaluateAnswers collects one entry per group key in a local map, then
 * folds the parts of composite questions into the page's answers.
 */
#include "recognition/AnswerMap.h"

#include "recognition/GroupPosition.h"
#include "recognition/TOmrFlatGroup.h"
#include "recognition/TOmrGroup.h"
#include "recognition/TOmrGroupDef.h"
#include "recognition/TPaperPage.h"

#include <algorithm>
#include <cctype>

namespace {

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    // The four-iterator form also compares the lengths, so "A" and "AB" differ. unsigned char
    // keeps bytes above 127, as in UTF-8 text, valid arguments for tolower.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

bool isRead(int status) {
    return status >= 0;
}

TPaperAnswer mergeParts(const std::string& question, int separator, const TPaperAnswer& prev,
                        const TPaperAnswer& cur) {
    TPaperAnswer merged = prev;
    if (isRead(prev.status) && isRead(cur.status)) {
        if (separator == '.') {
            merged.answer = prev.answer + cur.answer;
        } else if (sameIgnoringCase(prev.answer, prev.spacechar)) {
            // A blank alternative yields to the other one: with spacechar " ", the parts " " and
            // "B" give "B", and two blanks stay blank.
            merged.answer = cur.answer;
        } else if (sameIgnoringCase(cur.answer, cur.spacechar)) {
            merged.answer = prev.answer;
        } else {
            merged.answer = prev.answer + cur.answer;
            // Both places hold an answer here, so "A" and "C" have become "AC", which a question
            // with multOption 1 does not accept.
            if (merged.multOption == 1) {
                merged.status = TPaperAnswer::kFlagged;
                merged.message = question + "单选但选多了";
            }
        }
        return merged;
    }
    // A part failed: the question keeps what was read, and the failure with its
    // text, so that the screens report it; a flagged part keeps the answer stored.
    merged.answer = prev.answer + cur.answer;
    if (prev.status == TPaperAnswer::kFlagged || cur.status == TPaperAnswer::kFlagged)
        merged.status = TPaperAnswer::kFlagged;
    else
        merged.status = isRead(prev.status) ? cur.status : prev.status;
    merged.message = prev.message;
    if (!cur.message.empty())
        merged.message += merged.message.empty() ? cur.message : "\n" + cur.message;
    return merged;
}

} // namespace

std::string splitAtText(const std::string& text, std::string& left, std::string& right,
                        const std::string& separator) {
    const std::size_t p = separator.empty() ? std::string::npos : text.find(separator);
    if (p == std::string::npos)
        return {};
    left = text.substr(0, p);
    right = text.substr(p + separator.size());
    return separator;
}

int recalcOmrGroup(TOmrGroup* g) {
    if (!g)
        return TOmrGroup::kOverMarked;
    if (g->status < 0)
        return g->status;
    if (g->fillType == 4 || g->fillType == 8)
        return TPaperAnswer::kFlagged;
    g->status = 0;
    g->message.clear();
    // The place is settled before the densities are taken. The result is ignored, so a search that
    // finds nothing still leads to a measurement, at the shift it left.
    fixPosition(*g);
    g->calcDensities();
    if (g->fillType != 2)
        return g->decide();
    TOmrFlatGroup flat(g);
    flat.copyFrom(g);
    const int result = flat.decide();
    if (result >= 0)
        flat.copyAnswersTo(g);
    return result;
}

int countMarkedGroups(TPaperPage* page) {
    if (!page)
        return 0;
    int count = 0;
    // The kept rates are looked up by image address and place, so starting empty keeps this pass
    // from reusing those of an earlier one.
    page->checkPointSearches.clear();
    for (const auto& g : page->groups)
        if (g && g->fillType != 4 && g->fillType != 8 && recalcOmrGroup(g.get()) > 0)
            ++count;
    return count;
}

int buildAnswerMap(TPaperPage* page, TPaperAnswerMap& out) {
    if (!page)
        return 0;
    int inserted = 0;
    for (const auto& gp : page->groups) {
        if (!gp)
            continue;
        TOmrGroup& g = *gp;
        TPaperAnswer entry;
        const int s = g.status;
        // A flagged group keeps its text beside its message, while other failures clear the text.
        // Positive statuses are stored as 0.
        if (s >= 0 || s == TPaperAnswer::kFlagged) {
            g.answerText = g.groupText(g.omrType == 5 || g.omrType == 6 ? "," : "", nullptr);
            entry.status = s >= 0 ? 0 : s;
            if (s < 0)
                entry.message = g.message;
        } else {
            g.answerText.clear();
            entry.status = s;
            entry.message = g.message;
        }
        entry.answer = g.answerText;
        entry.spacechar = g.definition ? g.definition->spacechar : std::string(" ");
        entry.multOption = g.multOption;
        entry.omrType = g.omrType;
        std::string question, part;
        entry.nameSeparator = splitGroupName(g.ogname, question, part);
        // A name split into T3 and 2 gets the key "T3 2"; nameSeparator keeps the sign that
        // decides later how the parts are joined.
        const std::string key = entry.nameSeparator ? question + " " + part : g.ogname;
        if (out.emplace(key, std::move(entry)).second)
            ++inserted;
    }
    return inserted;
}

int mergeAnswerParts(TPaperPage*, const TPaperAnswerMap& in, TPaperAnswerMap& out) {
    // Keys come in text order, so "T3 1" precedes "T3 2", and that is the order in which parts are
    // joined.
    for (const auto& [key, cur] : in) {
        std::string question, part;
        splitAtText(key, question, part, " ");
        if (cur.nameSeparator == 0) {
            out.emplace(key, cur);
            continue;
        }
        auto it = out.find(question);
        if (it == out.end()) {
            out.emplace(question, cur);
            continue;
        }
        it->second = mergeParts(question, cur.nameSeparator, it->second, cur);
    }
    return 0;
}

int evaluateAnswers(TPaperPage* page) {
    if (!page)
        return 0;
    page->answers.clear();
    TPaperAnswerMap local;
    if (buildAnswerMap(page, local) == 0)
        return 0;
    mergeAnswerParts(page, local, page->answers);
    return 0;
}
