// Answer definitions and their code strings.
#include "common/CUtils.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>

namespace {

// Length in bytes of the UTF-8 character that starts with byte c.
std::size_t CharLength(unsigned char c) {
    if (c >= 0xF0)
        return 4;
    if (c >= 0xE0)
        return 3;
    if (c >= 0xC0)
        return 2;
    return 1;
}

// A to F are powers of two, so the sum of different letters still tells which were marked.
// Characters outside A to U, lower case included, weigh 0.
int LetterWeight(char c) {
    switch (c) {
    case 'A':
        return 1;
    case 'B':
        return 2;
    case 'C':
        return 4;
    case 'D':
        return 8;
    case 'E':
        return 16;
    case 'F':
        return 32;
    default:
        break;
    }
    if (c >= 'G' && c <= 'U')
        return -(c - 'F');
    return 0;
}

// No letter gives "0", A to F together (63) give "o", and the negative weights run from "/" for G
// down to "!" for U.
char CodeChar(int sum) {
    return static_cast<char>(static_cast<unsigned char>((48 + sum) & 0xFF));
}

// The text after the first ":", or the whole text when there is none.
std::string_view AfterColon(std::string_view group) {
    std::size_t c = group.find(':');
    return c == std::string_view::npos ? group : group.substr(c + 1);
}

// Splits an upper-cased definition into groups. An empty group ("||") ends the splitting and the
// rest, with its leading "|", becomes one last group.
std::vector<std::string> SplitGroups(std::string_view text, bool rangeItems) {
    std::vector<std::string> groups;
    // A leading "|" would count as an empty group and end the splitting at once. Range items keep
    // theirs, so such a text stays one item.
    if (!rangeItems && !text.empty() && text[0] == '|')
        text.remove_prefix(1);
    for (;;) {
        std::size_t bar = text.find('|');
        if (bar == std::string_view::npos || bar == 0)
            break;
        groups.emplace_back(text.substr(0, bar));
        text.remove_prefix(bar + 1);
    }
    // For range items a lone "|" left at the end is dropped; a definition keeps it as a last
    // group.
    if (!text.empty() && !(rangeItems && text == "|"))
        groups.emplace_back(text);
    return groups;
}

// The ordering number of a group: read after the first "#" up to the first "-", or ":" when there is no "-".
int GroupOrder(std::string_view group) {
    std::size_t hash = group.find('#');
    std::size_t start = hash == std::string_view::npos ? 0 : hash + 1;
    std::size_t end = group.find('-');
    if (end == std::string_view::npos)
        end = group.find(':');
    if (end == std::string_view::npos)
        return CUtils::ToInt(group.substr(start));
    // The length is unsigned, so a "-" or ":" standing before the number must not reach the
    // subtraction; such a group gets number 0.
    return end > start ? CUtils::ToInt(group.substr(start, end - start)) : 0;
}

// Orders groups by their numbers. Groups with equal numbers keep their order, so none is lost.
std::vector<std::string> OrderGroups(std::vector<std::string> groups, int (*order)(std::string_view)) {
    std::stable_sort(groups.begin(), groups.end(),
                     [order](const std::string& a, const std::string& b) { return order(a) < order(b); });
    return groups;
}

std::vector<std::string> OrderedGroups(std::string_view definition) {
    // Upper-casing comes first because the type codes and letter weights are compared in upper
    // case: "s#1-2:ab" then reads like "S#1-2:AB". The groups handed back are therefore
    // upper-cased too.
    return OrderGroups(SplitGroups(CUtils::ToUpperAscii(std::string(definition)), false), GroupOrder);
}

// last - first + 1 without wrapping, held within the range of int.
int QuestionSpan(int first, int last) {
    // A reversed range gives a count below 1, for example 5 to 3 gives -1, which callers must
    // expect.
    const long long span = static_cast<long long>(last) - first + 1;
    return static_cast<int>(std::clamp<long long>(span, INT_MIN, INT_MAX));
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

} // namespace

std::string CUtils::AnswerLettersToBits(std::string_view letters) {
    int sum = 0;
    for (char c : letters)
        sum += LetterWeight(c); // bytes of other characters weigh nothing
    // "AC" sums to 1 + 4 and gives "5".
    return std::string(1, CodeChar(sum));
}

std::string CUtils::LettersToCodeString(std::string_view letters) {
    std::string out;
    for (std::size_t i = 0; i < letters.size();) {
        // A character of several bytes takes one question's place, not one for each byte, and the
        // minimum keeps a cut-off character within the text. Blanks and commas take a place as
        // well: "A B" gives "102".
        std::size_t len = std::min(CharLength(static_cast<unsigned char>(letters[i])), letters.size() - i);
        out += CodeChar(len == 1 ? LetterWeight(letters[i]) : 0);
        i += len;
    }
    return out;
}

std::string CUtils::OptionNumbersToCodes(std::string_view numbers, int count) {
    // Checked before the vector is sized, so a huge range in the definition cannot cause a huge
    // allocation.
    if (count < 1 || count > kMaxQuestions)
        return {};
    std::vector<std::string> letters(static_cast<std::size_t>(count));
    auto mark = [&](std::string_view item) {
        // Number 8 gives t = 7, q = 1 and r = 1, letter B of the second question. The subtraction
        // is done in 64 bits because ToInt may return the smallest int.
        long long t = static_cast<long long>(ToInt(item)) - 1;
        long long q = t / 6;
        long long r = t - 6 * q;
        // Numbers whose question lies outside the group mark nothing.
        if (q < 0 || q >= count)
            return;
        // Division rounds toward zero, so number 0 gives q = 0 and r = -1; it passes the range
        // check and becomes "Z", which weighs nothing.
        letters[static_cast<std::size_t>(q)] += (r >= 0 && r <= 5) ? "ABCDEF"[r] : 'Z';
    };
    for (const std::string& item : SplitItems(numbers, ','))
        mark(item);
    std::string out;
    // Unmarked questions give "0", so later groups keep their positions: "1,3,8" with count 3
    // gives "520".
    for (const std::string& l : letters)
        out += AnswerLettersToBits(l);
    return out;
}

// Builds the code string group by group after sorting by first question: "M#3-4:1,8|S#1-2:AB"
// gives "12" for the S group, then "12" for the M group, together "1212".
std::string CUtils::ParseAnswerDefinition(std::string_view definition) {
    std::string out;
    std::size_t optionQuestions = 0;
    for (const std::string& group : OrderedGroups(definition)) {
        std::string_view g = group;
        std::size_t hash = g.find('#');
        std::string_view type = hash == std::string_view::npos ? std::string_view() : g.substr(0, hash);
        std::string_view answers = AfterColon(g);
        // An S group takes its length from its answers, not from the range in its key, so it does
        // not count toward the question limit.
        if (type == "S") {
            out += LettersToCodeString(answers);
            continue;
        }
        std::string_view key = g.substr(0, g.find(':'));
        // A "#" after the ":" (":#") leaves no number to read.
        std::string_view numbers = hash == std::string_view::npos ? key
                                   : hash < key.size()            ? key.substr(hash + 1)
                                                                  : std::string_view();
        // ToInt stops at the "-", so "3-4" reads as 3.
        int first = ToInt(numbers);
        std::size_t dash = numbers.find('-');
        int last = dash == std::string_view::npos ? first : ToInt(numbers.substr(dash + 1));
        const int count = QuestionSpan(first, last);
        if (count > 0) {
            // The sum is checked as well as each group, since many groups within the limit could
            // together exceed it. Counts below 1 are left out because the total is unsigned; their
            // groups add no characters.
            optionQuestions += static_cast<std::size_t>(count);
            if (optionQuestions > static_cast<std::size_t>(kMaxQuestions))
                return {};
        }
        out += OptionNumbersToCodes(answers, count);
    }
    return out;
}

std::string CUtils::SortAnswerDefinition(std::string_view definition, std::vector<std::string>& groups) {
    std::vector<std::string> ordered = OrderedGroups(definition);
    // Groups already in the caller's vector stay in front of the new ones.
    groups.insert(groups.end(), ordered.begin(), ordered.end());
    return Join(ordered, "|");
}

// The "," between groups looks the same as one inside a group: "S#3-4:CD|M#1-2:1,8" gives
// "1,8,CD", so group borders cannot be told from the result.
std::string CUtils::JoinGroupAnswers(std::string_view definition) {
    std::vector<std::string> answers;
    for (const std::string& group : OrderedGroups(definition))
        answers.emplace_back(AfterColon(group));
    return Join(answers, ",");
}

std::string CUtils::SortRangeItems(std::string_view items) {
    // Reading stops at the "-", so the start number alone decides the order: "6-7:FG|1-5:ABCDE"
    // gives "ABCDEFG".
    auto order = [](std::string_view item) { return ToInt(item); };
    std::string out;
    for (const std::string& item : OrderGroups(SplitGroups(ToUpperAscii(std::string(items)), true), order))
        out += AfterColon(item);
    return out;
}

bool CUtils::GroupStartsNotBefore(std::string_view a, std::string_view b) {
    auto first = [](std::string_view key) {
        std::size_t hash = key.find('#');
        std::size_t start = hash == std::string_view::npos ? 0 : hash + 1;
        std::size_t dash = key.find('-');
        if (dash == std::string_view::npos)
            return ToInt(key.substr(start));
        return dash > start ? ToInt(key.substr(start, dash - start)) : 0;
    };
    // Equal numbers also give true, which is what makes SortGroupKeys swap them.
    return first(a) >= first(b);
}

void CUtils::SortGroupKeys(std::vector<std::string>& keys) {
    // Exchanges pairs by hand because GroupStartsNotBefore is true for equal keys, which std::sort
    // does not allow in a comparison. Three keys a, b, c with the same number end as c, b, a.
    for (std::size_t i = 0; i + 1 < keys.size(); ++i)
        for (std::size_t j = i + 1; j < keys.size(); ++j)
            if (GroupStartsNotBefore(keys[i], keys[j]))
                std::swap(keys[i], keys[j]);
}

int CUtils::GetQuestionCount(std::string_view key) {
    constexpr std::size_t npos = std::string_view::npos;
    std::size_t h = key.find('#');
    if (h == npos)
        h = 0;
    std::size_t d = key.find('-');
    std::size_t c = key.find(':');
    if (d == npos)
        d = c;
    if (c == npos)
        c = key.size();
    auto piece = [&](std::size_t start, std::size_t count) {
        // A start at the end of the key reads as empty text and so as 0: "S#1-" gives 0 - 1 + 1 =
        // 0 questions.
        return start >= key.size() ? std::string_view() : key.substr(start, count);
    };
    // d and c are positions used as lengths, so a piece may run past its number; ToInt stops at
    // the first character that is no digit. "S#1-5:A" reads "1-5" as 1 and "5:A" as 5, which makes
    // 5 questions.
    int first = d == npos ? 0 : ToInt(piece(h + 1, d));
    int last = d == c ? first : ToInt(piece(d == npos ? 0 : d + 1, c));
    return QuestionSpan(first, last);
}

std::string CUtils::GetGroupAnswers(std::string_view definition, std::string_view key) {
    if (!definition.empty() && definition[0] == '|')
        definition.remove_prefix(1);
    while (!definition.empty()) {
        std::size_t bar = definition.find('|');
        // An empty group ends the search: the rest, with its "|", is compared once more as the
        // last group.
        bool last = bar == std::string_view::npos || bar == 0;
        std::string_view group = last ? definition : definition.substr(0, bar);
        // This is a prefix test that respects case, so the key has to be the whole text before the
        // ":". With "S#1" the group "S#10:A" matches too and gives ":A".
        if (group.substr(0, key.size()) == key) {
            std::size_t sep = key.size();
            if (sep >= group.size())
                return {};
            // Skips one whole character after the key without checking which it is, so a
            // full-width colon of three bytes works like ":".
            sep += CharLength(static_cast<unsigned char>(group[sep]));
            return std::string(group.substr(std::min(sep, group.size())));
        }
        if (last)
            break;
        definition.remove_prefix(bar + 1);
    }
    return {};
}

std::string CUtils::FormatDefinition(std::string_view definition) {
    std::string text(definition);
    // The numbers and answers stay: "S#1-2:AB|M#3:1" becomes "1-2:AB  3:1".
    for (const char* code : {"S#", "M#", "X#", "F#"})
        text = ReplaceAll(std::move(text), code, "");
    return ReplaceAll(std::move(text), "|", "  ");
}

std::string CUtils::TypeCodeToName(std::string_view text) {
    // Codes are replaced wherever they occur, so a whole definition can be passed as well as one
    // key; lower-case codes stay as they are.
    std::string out(text);
    out = ReplaceAll(std::move(out), "S#", "单选");
    out = ReplaceAll(std::move(out), "M#", "多选");
    out = ReplaceAll(std::move(out), "X#", "选做");
    return ReplaceAll(std::move(out), "F#", "分数");
}

std::string CUtils::TypeNameToCode(std::string_view text) {
    std::string out(text);
    out = ReplaceAll(std::move(out), "单选", "S#");
    out = ReplaceAll(std::move(out), "多选", "M#");
    out = ReplaceAll(std::move(out), "选做", "X#");
    return ReplaceAll(std::move(out), "分数", "F#");
}

std::string CUtils::CheckResultCount(std::string_view key, std::string& answers) {
    const int count = GetQuestionCount(key);
    // Three questions give " , , ", which the count below would accept as three results. A count
    // below 1 leaves the answers empty and still reports no error.
    if (answers.empty() && count <= kMaxQuestions) {
        answers.clear();
        for (int i = 0; i < count; ++i)
            answers += i == 0 ? " " : ", ";
        return {};
    }
    // The first piece, then every non-empty piece after a ","; a text that begins with "," is one.
    long long found = answers.empty() ? 0 : 1;
    if (!answers.empty() && answers[0] != ',') {
        // Empty pieces are not counted, so "A,,B" has two results, while a blank between commas
        // counts as one.
        for (std::size_t comma = answers.find(','); comma != std::string::npos;
             comma = answers.find(',', comma + 1))
            if (comma + 1 < answers.size() && answers[comma + 1] != ',')
                ++found;
    }
    if (found == count)
        return {};
    return fmt::format("{}\n定义的题目数有: {}  \n但识别结果数是: {}  ", TypeCodeToName(key), count, found);
}
