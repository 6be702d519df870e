// Multi-page answer texts: one section per page, each between two copies of its tag "{page}".
#include "common/CUtils.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

std::string Tag(std::string_view key) {
    return fmt::format("{{{}}}", key);
}

std::string PageTag(int page) {
    return fmt::format("{{{}}}", page);
}

// Text that starts with "{" is read as tagged. An empty or one-character text does not count as
// untagged either, so GetTaggedSection finds nothing in "A" even for page 1.
bool IsUntagged(std::string_view text) {
    return text.size() >= 2 && text[0] != '{';
}

// The text between the first two occurrences of tag; empty when there are not two.
std::string StrictSection(std::string_view text, std::string_view tag) {
    std::size_t first = text.find(tag);
    if (first == std::string_view::npos || first + 3 > text.size())
        return {};
    // The search resumes three characters after the first hit, the length of a one-digit tag. In
    // "{1}A,B{1}{2}C{2}" the tag "{2}" is found at 9 and again at 13, and the section from 12 is
    // "C".
    std::size_t second = text.find(tag, first + 3);
    std::size_t start = first + tag.size();
    if (second == std::string_view::npos || second < start)
        return {};
    return std::string(text.substr(start, second - start));
}

void AppendAnswers(std::string& answers, std::string_view section) {
    if (!answers.empty())
        answers += ',';
    answers += CUtils::JoinGroupAnswers(section);
}

// Rebuilds pages 1 to pageCount with page key's section replaced by value; the answers of the pages
// that keep a section are collected when answers is given.
std::string Rebuild(std::string_view text, int pageCount, std::string_view key, std::string_view value,
                    std::string* answers) {
    const std::string keyTag = Tag(key);
    std::string result;
    for (int page = 1; page <= pageCount; ++page) {
        const std::string tag = PageTag(page);
        // Tags are compared as text, so a key such as "01" matches no page and value is dropped.
        // An empty section leaves its page out, so an empty value deletes page key. Text outside
        // the sections of pages 1 to pageCount is lost.
        std::string section = tag == keyTag ? std::string(value) : StrictSection(text, tag);
        if (section.empty())
            continue;
        result += tag + section + tag;
        if (answers)
            AppendAnswers(*answers, section);
    }
    return result;
}

} // namespace

std::string CUtils::GetTaggedSection(std::string_view text, std::string_view key) {
    const std::string tag = Tag(key);
    // A tag that occurs only once gives an empty result: the untagged fallback is for texts
    // without the tag.
    if (text.find(tag) != std::string_view::npos)
        return StrictSection(text, tag);
    if (key == "1" && IsUntagged(text))
        return std::string(text);
    return {};
}

std::string CUtils::GetBracedSection(std::string_view text, std::string_view key) {
    return StrictSection(text, Tag(key));
}

std::string CUtils::SetTaggedSection(std::string_view text, int pageCount, std::string_view key,
                                     std::string_view value) {
    return Rebuild(text, pageCount, key, value, nullptr);
}

std::string CUtils::CollectPageAnswers(std::string_view text, int pageCount, std::string_view key,
                                       std::string_view value, std::string& answers) {
    // Collected in a local because AppendAnswers adds to what is there, while the caller's answers
    // are to be replaced.
    std::string collected;
    std::string result = Rebuild(text, pageCount, key, value, &collected);
    // Untagged text is page 1 as a whole and overrides what Rebuild made: key "1" swaps it for
    // value, another key returns it unchanged. No tags are added and pageCount plays no part.
    if (IsUntagged(text)) {
        if (key == "1") {
            result = std::string(value);
            collected = JoinGroupAnswers(value);
        } else {
            result = std::string(text);
            collected = JoinGroupAnswers(text);
        }
    }
    answers = std::move(collected);
    return result;
}

std::string CUtils::JoinPageAnswers(std::string_view text, int pageCount) {
    std::string answers;
    for (int page = 1; page <= pageCount; ++page) {
        std::string section = StrictSection(text, PageTag(page));
        if (!section.empty())
            AppendAnswers(answers, section);
    }
    return answers;
}

std::string CUtils::JoinAllPageAnswers(std::string_view text, int pageCount) {
    if (IsUntagged(text))
        return JoinGroupAnswers(text);
    return JoinPageAnswers(text, pageCount);
}

std::string CUtils::BuildPageResultText(std::string_view answers, const PageGroupNames& groups,
                                        int pageCount) {
    if (answers.empty())
        return {};
    // Only the table's pages from 1 to pageCount take part, in page order: walking the table instead
    // of every number up to pageCount keeps a huge page count cheap.
    std::vector<std::pair<int, const std::vector<std::string>*>> pages;
    long long questions = 0;
    for (const auto& [name, keys] : groups) {
        const int page = ToInt(name);
        // ToInt also reads "01" or "2x" as a page, so the number must print back to exactly the
        // same name.
        if (page < 1 || page > pageCount || std::to_string(page) != name)
            continue;
        pages.emplace_back(page, &keys);
        // A negative count adds nothing. The limit is tested before any text is built, and a table
        // over it gives an empty result.
        for (const std::string& key : keys)
            questions += std::max(GetQuestionCount(key), 0);
        if (questions > kMaxQuestions)
            return {};
    }
    std::sort(pages.begin(), pages.end());

    // SplitItems stops at the first empty item, so "A,,B" supplies only "A".
    const std::vector<std::string> items = SplitItems(answers, ',');
    std::string result;
    // The index runs on across keys and pages, so page order decides which question gets which
    // answer. With answers "A,B" and page 1 holding k1 (two questions) and k2 (one), the result is
    // "{1}k1:A,B|k2: {1}": questions past the last item get a blank.
    std::size_t next = 0;
    for (const auto& [page, keys] : pages) {
        std::string pageText;
        for (const std::string& key : *keys) {
            std::string part = key + ":";
            int count = GetQuestionCount(key);
            for (int q = 0; q < count; ++q) {
                if (q > 0)
                    part += ',';
                part += next < items.size() ? items[next] : std::string(" ");
                ++next;
            }
            if (!pageText.empty())
                pageText += '|';
            pageText += part;
        }
        if (!pageText.empty())
            result += PageTag(page) + pageText + PageTag(page);
    }
    return result;
}
