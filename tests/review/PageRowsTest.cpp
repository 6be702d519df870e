/*
 * Checks how a page's result string and the rows a person edits are turned into each other. The
 * string is a run of items, each a group name, a colon and comma-separated answers, closed by "|";
 * the tests look items up, fill rows from them, join rows back and swap the section of one page.
 * Groups per page come from a template built in memory, so neither a server nor a dialog takes
 * part.
 */
#include "review/PageRows.h"

#include "common/CUtils.h"
#include "recognition/TMbTemplate.h"

#include <gtest/gtest.h>

namespace {

TEST(PageRows, FindItemValue) {
    struct Case {
        const char* text;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"|S#1-3:A,C,B|M#4-5:AB,D|", "M#4-5", "AB,D"}, // a leading "|" is ignored
        {"S#1-3:A,C,B|M#4-5:AB,D|", "S#1-3", "A,C,B"},
        {"S#1-3:A,C,B|M#4-5:AB,D|", "F#6-6", ""},
        {"S#1-3:A||M#4-5:AB", "M#4-5", ""}, // an empty item ends the search
        {"S#1-3:A|S#1-3:B", "S#1-3", "A"},  // the first item wins
        {"", "S#1-3", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUtils::FindItemValue(c.text, c.name), c.value) << c.text << " / " << c.name;
}

TEST(PageRows, FillingTheRowsOfAPage) {
    EXPECT_EQ(FillPageRows({"S#1-3", "M#4-5", "F#6-6"}, "|S#1-3:A,C,B|M#4-5:AB,D|"),
              (std::vector<PageRow>{{"单选1-3", "A,C,B"}, {"多选4-5", "AB,D"}, {"分数6-6", ""}}));
    // Page "2" has a key with an empty list, while page "3" has no key at all.
    PageGroupNames groups = {{"1", {"S#1-3"}}, {"2", {}}};
    EXPECT_EQ(GroupsOfPage(groups, "1"), std::vector<std::string>{"S#1-3"});
    EXPECT_TRUE(GroupsOfPage(groups, "3").empty()); // a page without a key gets no rows
}

TEST(PageRows, JoiningWithTheCountCheck) {
    struct Case {
        std::vector<PageRow> rows;
        const char* text;
        int refusedRow;
        const char* message;
    };
    // The range in the name fixes the count: 1-3 needs three answers. An empty value is filled
    // with one blank for each question and passes, but the gap in "A,,B" is not counted, so only 2
    // are found. One refused row leaves the whole text empty, even when the row before it was
    // good.
    const Case cases[] = {
        {{}, "", -1, ""},
        {{{"单选1-3", ""}}, "S#1-3: , , |", -1, ""},
        {{{"单选1-3", "A,C,B"}, {"多选4-5", "AB,D"}}, "S#1-3:A,C,B|M#4-5:AB,D|", -1, ""},
        {{{"多选4-5", "AB,D"}, {"单选1-3", "A,B"}},
         "",
         1,
         "单选1-3\n定义的题目数有: 3  \n但识别结果数是: 2  "},
        {{{"单选1-3", "A,,B"}}, "", 0, "单选1-3\n定义的题目数有: 3  \n但识别结果数是: 2  "},
    };
    for (const Case& c : cases) {
        PageRowsJoin join = JoinPageRows(c.rows);
        EXPECT_EQ(join.text, c.text);
        EXPECT_EQ(join.refusedRow, c.refusedRow) << c.text;
        EXPECT_EQ(join.message, c.message);
    }
}

TEST(PageRows, AnswerPresence) {
    PageGroupNames groups = {{"1", {"S#1-3"}}, {"2", {}}};
    struct Case {
        const char* page;
        const char* answers;
        AnswerPresence expected;
    };
    // Groups without answers lead to a question, answers without groups to a refusal. A page with
    // an empty list and a page without a key are judged alike.
    const Case cases[] = {
        {"1", "", AnswerPresence::AskNoAnswers},       {"1", "S#1-3:A,B,C|", AnswerPresence::Accept},
        {"2", "S#1-3:A,B,C|", AnswerPresence::Refuse}, {"2", "", AnswerPresence::Accept},
        {"15", "S#1-3:A|", AnswerPresence::Refuse},    {"15", "", AnswerPresence::Accept},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAnswerPresence(groups, c.page, c.answers), c.expected) << c.page << " " << c.answers;
}

TEST(PageRows, ReplacingOnePageSection) {
    // Page 2 has no section yet, so one is added behind page 1 with its tag on both sides.
    EXPECT_EQ(ReplacePageSection("{1}S#1-3:A,B,C|{1}", 3, "2", "S#4-5:D,E|"),
              "{1}S#1-3:A,B,C|{1}{2}S#4-5:D,E|{2}");
    // An existing section is replaced in place and its neighbours stay as they were.
    EXPECT_EQ(ReplacePageSection("{1}a{1}{2}b{2}{3}c{3}", 3, "2", "B"), "{1}a{1}{2}B{2}{3}c{3}");
    EXPECT_EQ(ReplacePageSection("S#1-3:A,B,C|", 3, "2", "x"), "S#1-3:A,B,C|"); // untagged: page 1 only
    EXPECT_EQ(ReplacePageSection("S#1-3:A,B,C|", 3, "1", "x"), "x");
}

// Hands over ownership, so the result can go straight into a page's groups.
std::unique_ptr<TOmrGroupDef> group(const std::string& name, int omrType) {
    auto g = std::make_unique<TOmrGroupDef>();
    g->ogname = name;
    g->omrType = omrType;
    return g;
}

TEST(PageRows, GroupNamesOfATemplate) {
    TMbTemplate tpl(15);
    for (int i = 0; i < 15; ++i) {
        tpl.pages[i]->groups.push_back(group("S#11-15", 5));
        tpl.pages[i]->groups.push_back(group("KSH", 2));
        tpl.pages[i]->groups.push_back(group("M#1-5", 6));
    }
    // Leaves a null page in the vector, which the builder has to step over.
    tpl.pages[2].reset(); // no page 3
    PageGroupNames map = BuildPageGroupNames(tpl, 15);
    // 15 pages less the missing page 3 and page 15, which gets no key, make 13.
    EXPECT_EQ(map.size(), 13u);
    EXPECT_EQ(map.count("3"), 0u);
    EXPECT_EQ(map.count("15"), 0u);
    // M#1-5 comes first although it was added last, and KSH is left out.
    EXPECT_EQ(map.at("14"), (std::vector<std::string>{"M#1-5", "S#11-15"}));
    EXPECT_EQ(BuildPageGroupNames(tpl, 2).size(), 2u);
    // Page 15 has no key: no rows, and a typed answer is refused.
    EXPECT_EQ(CheckAnswerPresence(map, "15", "S#11-15:A|"), AnswerPresence::Refuse);
}

} // namespace
