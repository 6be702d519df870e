/*
 * Checks the text formats for answer keys: definitions such as "S#1-3:DBC|M#4-5:1,8", the code
 * strings made from them, and the group keys and answer lists cut out of them. A group is a type
 * letter, "#", a question or range of questions, and its answers after ":"; "|" separates groups.
 * The small converters for letters and option numbers come first, then whole definitions that
 * combine them, then sizes that must be refused, and last the lookup, display and counting of
 * groups.
 */
#include "common/CUtils.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(AnswerDefinition, CodeCharacters) {
    // A code is the character '0' plus the sum of the letter weights A=1, B=2, C=4, D=8, E=16,
    // F=32. "AC" gives 1+4=5, so '5'; "ABCDEF" gives 63, and 48+63=111 is 'o'. Lower case weighs
    // nothing at this level.
    const std::pair<const char*, const char*> bits[] = {{"", "0"},   {"A", "1"},      {"E", "@"}, {"F", "P"},
                                                        {"AC", "5"}, {"ABCDEF", "o"}, {"G", "/"}, {"Z", "0"},
                                                        {"a", "0"},  {"U", "!"}};
    for (auto [letters, code] : bits)
        EXPECT_EQ(CUtils::AnswerLettersToBits(letters), code) << letters;

    const std::pair<const char*, const char*> strings[] = {
        {"ABCDEF", "1248@P"}, {"DBC", "824"}, {"", ""}, {"A选B", "102"}}; // one code per whole character
    for (auto [letters, code] : strings)
        EXPECT_EQ(CUtils::LettersToCodeString(letters), code) << letters;
}

TEST(AnswerDefinition, OptionNumbers) {
    // Each question owns six option numbers: 1-6 belong to the first, 7-12 to the second. In
    // "1,2,9,10" the first question gets 1+2=3, so '3'; 9 and 10 are options 3 and 4 of the
    // second, 4+8=12, so '<'; the third has no mark and stays '0'. An empty item ends the reading:
    // in "1,,9" the 9 leaves no mark.
    struct Case {
        const char* numbers;
        int count;
        const char* code;
    } cases[] = {
        {"1,2,9,10", 3, "3<0"},
        {"1,2,9,10,", 3, "3<0"},
        {"1,,9", 2, "10"},
        {"7", 1, "0"},
        {"1,2", 0, ""},
        {"1", -3, ""},
        {"0", 1, "0"},                        // -4 to 0 weigh nothing
        {"-5,-100,-7,2,-2147483648", 1, "2"}, // numbers further below stay outside the group
        {"13", 2, "00"},                      // question 3 of a two-question group is ignored
        {"6,12", 2, "PP"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CUtils::OptionNumbersToCodes(c.numbers, c.count), c.code) << c.numbers << " / " << c.count;
}

TEST(AnswerDefinition, WholeDefinitions) {
    // Codes follow the question order, not the text order: DBC gives 824 for questions 1-3, then 1
    // and 8 are the first option of question 4 and the second of question 5, giving 12.
    EXPECT_EQ(CUtils::ParseAnswerDefinition("M#4-5:1,8|S#1-3:DBC"), "82412");
    EXPECT_EQ(CUtils::ParseAnswerDefinition("s#1-2:ab"), "12");
    EXPECT_EQ(CUtils::ParseAnswerDefinition("|S#1-2:AB|M#3:1,2"),
              CUtils::ParseAnswerDefinition("S#1-2:AB|M#3:1,2"));

    // The sorted groups are appended, so a caller that reuses its list must clear it first.
    std::vector<std::string> groups = {"kept"};
    EXPECT_EQ(CUtils::SortAnswerDefinition("|m#4-5:1,8|S#1-3:dbc", groups), "S#1-3:DBC|M#4-5:1,8");
    EXPECT_EQ(groups, (std::vector<std::string>{"kept", "S#1-3:DBC", "M#4-5:1,8"}));

    groups.clear();
    EXPECT_EQ(CUtils::SortAnswerDefinition("S#1-2:AB||M#3:1", groups), "S#1-2:AB||M#3:1");
    EXPECT_EQ(groups, (std::vector<std::string>{"S#1-2:AB", "|M#3:1"})); // "||" ends the splitting

    // Groups with the same first question are all kept.
    groups.clear();
    EXPECT_EQ(CUtils::SortAnswerDefinition("S#5:A|S#1:B|S#5:C", groups), "S#1:B|S#5:A|S#5:C");

    EXPECT_EQ(CUtils::JoinGroupAnswers("M#4-5:1,8|S#1-3:DBC"), "DBC,1,8");
    EXPECT_EQ(CUtils::SortRangeItems("6-10:FGHIJ|1-5:ABCDE"), "ABCDEFGHIJ");
    EXPECT_EQ(CUtils::SortRangeItems("6-10:fghij|1-5:ABCDE|"), "ABCDEFGHIJ");
}

TEST(AnswerDefinition, OutsizedAndBrokenTextsFailAtOnce) {
    // The size is checked before codes are built, both for one group and for the sum of groups:
    // 6000+6000 is over the bound of 10000, and the result is empty, not cut short.
    const std::pair<const char*, std::string> definitions[] = {
        {":#", "0"},                        // a "#" after the ":" leaves no number: one question, no mark
        {"M#1-200000000:1", ""},            // more questions than any paper
        {"M#1-6000:1|M#6001-12000:1", ""},  // together more than any paper
        {"M#-2147483648-2147483647:1", ""}, // the span does not wrap
        {"M#2147483647--2147483648:1", ""},
        {"M#1-10000:1", "1" + std::string(9999, '0')}, // the bound itself is a paper
    };
    for (const auto& [definition, code] : definitions)
        EXPECT_EQ(CUtils::ParseAnswerDefinition(definition), code) << definition;
    EXPECT_EQ(CUtils::OptionNumbersToCodes("1", CUtils::kMaxQuestions + 1), "");

    // The true counts, 4294967296 and -4294967294, do not fit an int and are held at its limits.
    EXPECT_EQ(CUtils::GetQuestionCount("S#-2147483648-2147483647"), INT_MAX);
    EXPECT_EQ(CUtils::GetQuestionCount("S#2147483647--2147483648"), INT_MIN);

    std::string answers;
    // An empty result is normally filled with blanks, as "S#1-3" shows further down; for a count
    // this large only the message is made and the answers stay empty.
    EXPECT_EQ(CUtils::CheckResultCount("S#1-20000000", answers),
              "单选1-20000000\n定义的题目数有: 20000000  \n但识别结果数是: 0  ");
    EXPECT_EQ(answers, "");
    answers = "A,B";
    EXPECT_NE(CUtils::CheckResultCount("S#1-2147483647", answers), "");
    EXPECT_EQ(answers, "A,B");
}

TEST(AnswerDefinition, GroupKeys) {
    std::vector<std::string> keys = {"M#6-9", "S#1-3", "M#4-5"};
    CUtils::SortGroupKeys(keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"S#1-3", "M#4-5", "M#6-9"}));
    keys = {"S#11-15", "M#1-5"};
    CUtils::SortGroupKeys(keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"M#1-5", "S#11-15"}));
    // Both groups begin at question 3; M#3 goes first although it came second.
    keys = {"S#3-4", "M#3"};
    CUtils::SortGroupKeys(keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"M#3", "S#3-4"}));

    const std::pair<const char*, int> counts[] = {{"S#1-5", 5}, {"S#1-5:ABCDE", 5}, {"M#12-15:1,2", 4},
                                                  {"S#7:A", 1}, {"S#7", 1},         {"F#6-6", 1}};
    for (auto [key, count] : counts)
        EXPECT_EQ(CUtils::GetQuestionCount(key), count) << key;
}

TEST(AnswerDefinition, GroupAnswersAndDisplay) {
    EXPECT_EQ(CUtils::GetGroupAnswers("S#1-3:DBC|M#4-5:1,8", "M#4-5"), "1,8");
    EXPECT_EQ(CUtils::GetGroupAnswers("|S#1-3:DBC|M#4-5:1,8", "S#1-3"), "DBC");
    EXPECT_EQ(CUtils::GetGroupAnswers("S#1-3:DBC|M#4-5:1,8", "M#9"), "");
    // The key "S#1-5" also matches the start of "S#1-50:A". The key and one more character are cut
    // off, here the "0" instead of the ":", which leaves ":A".
    EXPECT_EQ(CUtils::GetGroupAnswers("S#1-50:A", "S#1-5"), ":A"); // a prefix test
    EXPECT_EQ(CUtils::GetGroupAnswers("S#1-3", "S#1-3"), "");

    EXPECT_EQ(CUtils::FormatDefinition("S#1-3:DBC|M#4-5:1,8"), "1-3:DBC  4-5:1,8");
    EXPECT_EQ(CUtils::TypeCodeToName("S#1-3|M#4|X#5|F#6"), "单选1-3|多选4|选做5|分数6");
    EXPECT_EQ(CUtils::TypeNameToCode("单选1-3|多选4|选做5|分数6"), "S#1-3|M#4|X#5|F#6");
}

TEST(AnswerDefinition, CheckResultCount) {
    // The answers are taken by reference and may change: an empty text becomes one blank per
    // question, " , , " for three, and raises no message. Empty items in the middle are not
    // counted, so "A,,B" has 2 answers and is reported against 3.
    struct Case {
        const char* key;
        const char* answers;
        const char* after;
        const char* message;
    } cases[] = {
        {"S#1-3", "A,B", "A,B", "单选1-3\n定义的题目数有: 3  \n但识别结果数是: 2  "},
        {"S#1-3", "A,B,C", "A,B,C", ""},
        {"S#1-3", "", " , , ", ""},
        {"S#1-3", "A,,B", "A,,B", "单选1-3\n定义的题目数有: 3  \n但识别结果数是: 2  "},
        {"S#1", ",A", ",A", ""}, // a leading "," counts as one answer
    };
    for (const auto& c : cases) {
        std::string answers = c.answers;
        EXPECT_EQ(CUtils::CheckResultCount(c.key, answers), c.message) << c.key << " " << c.answers;
        EXPECT_EQ(answers, c.after);
    }
}

} // namespace
