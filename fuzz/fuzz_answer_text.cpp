// Feeds arbitrary texts to the answer-definition and multi-page answer readers of CUtils. The texts
// come from the server (answer keys, stored results) and from templates; a bad one must give a
// failure result, never an exception, a hang or an allocation the size of its numbers.
#include "common/CUtils.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Group keys of a text such as "S#1-5:A,B|M#6:1": the parts before ":" of its "|" pieces.
std::vector<std::string> KeysOf(const std::string& definition) {
    std::vector<std::string> keys;
    for (const std::string& group : CUtils::SplitToList(definition, "|")) {
        if (keys.size() >= 32)
            break;
        keys.push_back(group.substr(0, group.find(':')));
    }
    return keys;
}

void Definitions(const std::string& definition, const std::string& other) {
    // One code per letter of the single-choice groups, at most kMaxQuestions for the others together.
    if (CUtils::ParseAnswerDefinition(definition).size() > definition.size() + CUtils::kMaxQuestions)
        std::abort();
    std::vector<std::string> groups;
    CUtils::SortAnswerDefinition(definition, groups);
    CUtils::JoinGroupAnswers(definition);
    CUtils::SortRangeItems(definition);
    CUtils::FormatDefinition(definition);
    CUtils::TypeNameToCode(CUtils::TypeCodeToName(definition));
    CUtils::AnswerLettersToBits(definition);
    CUtils::LettersToCodeString(definition);

    std::vector<std::string> keys = KeysOf(definition);
    CUtils::SortGroupKeys(keys);
    for (const std::string& key : keys) {
        CUtils::GetQuestionCount(key);
        CUtils::GetGroupAnswers(definition, key);
        std::string answers = other;
        CUtils::CheckResultCount(key, answers);
        std::string none;
        CUtils::CheckResultCount(key, none);
    }
}

void Pages(const std::string& text, const std::string& value, const std::string& key, int pageCount) {
    CUtils::GetTaggedSection(text, key);
    CUtils::GetBracedSection(text, key);
    CUtils::SetTaggedSection(text, pageCount, key, value);
    std::string answers;
    CUtils::CollectPageAnswers(text, pageCount, key, value, answers);
    CUtils::JoinPageAnswers(text, pageCount);
    CUtils::JoinAllPageAnswers(text, pageCount);

    // The page groups as a template names them: page "1", "2", ... each with the keys of one
    // "|"-separated piece of value.
    PageGroupNames groups;
    int page = 1;
    for (const std::string& piece : CUtils::SplitToList(value, ";")) {
        if (page > 8)
            break;
        groups[std::to_string(page++)] = KeysOf(piece);
    }
    CUtils::BuildPageResultText(text, groups, pageCount);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // A template has a handful of pages; the count is the caller's, not the text's.
    const int pageCount = in.ConsumeIntegralInRange(0, 8);
    const std::string key = in.ConsumeRandomLengthString(8);
    const std::string value = in.ConsumeRandomLengthString(256);
    const std::string text = in.ConsumeRemainingBytesAsString();

    Definitions(text, value);
    Pages(text, value, key, pageCount);
    // The count the option numbers are spread over comes from a key's question range: exactly that
    // many codes, none for a count outside 1 to kMaxQuestions.
    const int count = CUtils::GetQuestionCount(key);
    const std::size_t codes = CUtils::OptionNumbersToCodes(value, count).size();
    if (codes != (count >= 1 && count <= CUtils::kMaxQuestions ? static_cast<std::size_t>(count) : 0))
        std::abort();
    return 0;
}
