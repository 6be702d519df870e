/*
 * Checks how answers are kept per page, from the tagged text form up to the OMR record of one
 * sheet. A page's section stands between two equal tags, as in "{2}y{2}", and text without tags is
 * taken as page 1 by some functions only. PageGroupNames maps a page number, as text, to its
 * question groups; BuildPageGroupNames fills it from a template and BuildPageResultText uses it to
 * deal a flat answer list out to the pages.
 */
#include "common/CUtils.h"
#include "common/OMR.h"
#include "common/PageGroupNames.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(PageTexts, Sections) {
    // The two readers differ only for untagged text: GetTaggedSection returns it whole for page 1,
    // GetBracedSection returns nothing. The key is matched with its braces, so "{10}" is not
    // mistaken for page 1.
    struct Case {
        const char* text;
        const char* key;
        const char* tagged;
        const char* braced;
    } cases[] = {
        {"S#1-2:AB", "1", "S#1-2:AB", ""},                            // untagged text is page 1
        {"S#1-2:AB", "2", "", ""},           {"A", "1", "", ""},      // too short
        {"{1}x{1}{2}y{2}", "2", "y", "y"},   {"{1}abc", "1", "", ""}, // missing closing tag
        {"{10}z{10}{1}a{1}", "1", "a", "a"}, {"{1}", "1", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CUtils::GetTaggedSection(c.text, c.key), c.tagged) << c.text << " / " << c.key;
        EXPECT_EQ(CUtils::GetBracedSection(c.text, c.key), c.braced) << c.text << " / " << c.key;
    }
}

TEST(PageTexts, ReplaceAndCollect) {
    // The text is rebuilt from pages 1 to the given count, so page 3 is dropped when the count is
    // 2. A page with an empty value loses its tags as well.
    EXPECT_EQ(CUtils::SetTaggedSection("{1}a{1}{2}b{2}{3}c{3}", 2, "2", "z"), "{1}a{1}{2}z{2}");
    EXPECT_EQ(CUtils::SetTaggedSection("{1}a{1}{2}b{2}{3}c{3}", 2, "2", ""), "{1}a{1}");
    EXPECT_EQ(CUtils::SetTaggedSection("{1}a{1}", 3, "3", "c"), "{1}a{1}{3}c{3}");
    EXPECT_EQ(CUtils::SetTaggedSection("S#1:A", 1, "1", "S#1:B"), "{1}S#1:B{1}");

    std::string answers;
    EXPECT_EQ(CUtils::CollectPageAnswers("S#1:A", 1, "1", "S#1:B", answers), "S#1:B");
    EXPECT_EQ(answers, "B");
    // Untagged text has no section for page 2 to replace, so it comes back unchanged and the new
    // answers are not used.
    EXPECT_EQ(CUtils::CollectPageAnswers("S#1:A", 2, "2", "S#2:C", answers), "S#1:A");
    EXPECT_EQ(answers, "A");
    EXPECT_EQ(CUtils::CollectPageAnswers("{1}S#1-2:AB|M#3:1,2{1}{2}S#4-5:CD{2}", 2, "2", "S#4-5:EF", answers),
              "{1}S#1-2:AB|M#3:1,2{1}{2}S#4-5:EF{2}");
    EXPECT_EQ(answers, "AB,1,2,EF");

    EXPECT_EQ(CUtils::JoinPageAnswers("{1}S#1-2:AB|M#3:1,2{1}{2}S#4-5:CD{2}", 2), "AB,1,2,CD");
    // JoinPageAnswers needs the tags, while JoinAllPageAnswers also accepts plain text.
    EXPECT_EQ(CUtils::JoinPageAnswers("S#1-2:AB", 1), "");
    EXPECT_EQ(CUtils::JoinAllPageAnswers("S#1-2:AB", 1), "AB");
}

TEST(PageTexts, BuildPageResultText) {
    PageGroupNames one = {{"1", {"S#1-3", "M#4-5"}}};
    EXPECT_EQ(CUtils::BuildPageResultText("A,B,C,1,2", one, 1), "{1}S#1-3:A,B,C|M#4-5:1,2{1}");

    PageGroupNames two = {{"1", {"S#1-2"}}, {"2", {"S#3-4"}}};
    // Answers are dealt out in page and group order, as many as each group has questions. S#1-2
    // takes A and B, S#3-4 takes C and gets a blank for question 4.
    EXPECT_EQ(CUtils::BuildPageResultText("A,B,C", two, 2), "{1}S#1-2:A,B{1}{2}S#3-4:C, {2}");
    EXPECT_EQ(CUtils::BuildPageResultText("A,B,C", two, 1), "{1}S#1-2:A,B{1}");
    // An empty item ends the answers: C is not moved up to question 2 nor kept for question 3, and
    // every later question gets a blank.
    EXPECT_EQ(CUtils::BuildPageResultText("A,,C", two, 2), "{1}S#1-2:A, {1}{2}S#3-4: , {2}");
    EXPECT_EQ(CUtils::BuildPageResultText("", two, 2), "");

    PageGroupNames gap = {{"2", {"S#1-2"}}, {"3", {}}}; // page 1 has no entry, page 3 no groups
    EXPECT_EQ(CUtils::BuildPageResultText("A,B", gap, 3), "{2}S#1-2:A,B{2}");

    // Pages in number order, whatever the order of their names; names that are no page number
    // ("02", "x") and pages above the count take no answers.
    PageGroupNames many = {
        {"10", {"S#3"}}, {"2", {"S#1-2"}}, {"02", {"S#9"}}, {"x", {"S#9"}}, {"11", {"S#4"}}};
    EXPECT_EQ(CUtils::BuildPageResultText("A,B,C,D", many, 10), "{2}S#1-2:A,B{2}{10}S#3:C{10}");
    // A page count no sheet has costs nothing more; questions beyond any paper give no text.
    EXPECT_EQ(CUtils::BuildPageResultText("A,B,C", two, INT_MAX), "{1}S#1-2:A,B{1}{2}S#3-4:C, {2}");
    // Both a single huge group and the sum over the pages are held to the limit; 6000+6000
    // questions are too many.
    EXPECT_EQ(CUtils::BuildPageResultText("A", {{"1", {"S#1-2000000000"}}}, 1), "");
    EXPECT_EQ(CUtils::BuildPageResultText("A", {{"1", {"S#1-6000"}}, {"2", {"S#6001-12000"}}}, 2), "");
}

TEST(PageGroupNames, BuildFromTemplatePages) {
    // A template of 15 pages: page 3 (index 2) missing, page 4 without groups.
    auto pages = [](int i) -> std::optional<std::vector<std::string>> {
        if (i == 2)
            return std::nullopt;
        if (i == 3)
            return std::vector<std::string>{};
        return std::vector<std::string>{"S#11-15", "M#1-5"};
    };
    PageGroupNames map = BuildPageGroupNames(15, pages);
    // A missing page gets no entry, while a page without groups keeps an empty one, so the two can
    // be told apart.
    EXPECT_EQ(map.size(), 13u); // pages 1 to 14 without page 3
    EXPECT_EQ(map.count("3"), 0u);
    EXPECT_EQ(map.count("15"), 0u);
    EXPECT_TRUE(map.at("4").empty());
    EXPECT_EQ(map.at("14"), (std::vector<std::string>{"M#1-5", "S#11-15"}));
    EXPECT_EQ(BuildPageGroupNames(2, pages).size(), 2u);
}

TEST(OMR, FromPageAnswers) {
    // The entries arrive unsorted and mixed: M#4-5 stands before S#1-3, yet kgstr lists the groups
    // by question. The entry with -1 is left out of kgstr, and its name and text go into msg.
    std::vector<OMRAnswerEntry> answers = {
        {"2.考号", 2, 0, "20260001", ""}, {"3.试室号", 3, 0, "12", ""},
        {"4.座位号", 4, -2222, "07", ""}, // counts as read
        {"7.缺考", 7, 0, " ", ""},        // one blank is present
        {"8.AB卡", 8, 0, "B", ""},        {"M#4-5", 6, 0, "1,8", ""},
        {"S#1-3", 5, 0, "DBC", ""},       {"S#6-7", 5, -1, "", "涂点过淡"},
    };
    OMR r = OMR::FromPageAnswers(1, 3, -2, answers, "page=2~~ok");
    EXPECT_EQ(r.page, "2");
    EXPECT_EQ(r.ksh, "20260001");
    EXPECT_EQ(r.ssh, "12");
    EXPECT_EQ(r.zwh, "07");
    EXPECT_EQ(r.qkflag, "0");
    EXPECT_EQ(r.ab, "B");
    EXPECT_EQ(r.kgstr, "S#1-3:DBC|M#4-5:1,8");
    EXPECT_EQ(r.msg, "识别S#6-7失败:涂点过淡");
    // The status is the second value of the entry that failed, the 5 of S#6-7.
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.omrstr, "page=2~~ok");
    EXPECT_EQ(r.dx, 3);
    EXPECT_EQ(r.dy, -2);

    // The index counts from 0 and the page from 1; negative indexes are taken as the first page.
    const std::pair<int, const char*> pages[] = {{0, "1"}, {-3, "1"}, {1, "2"}};
    for (auto [index, page] : pages)
        EXPECT_EQ(OMR::FromPageAnswers(index, 0, 0, {{"7.缺考", 7, 0, "1", ""}}, "").page, page);
    OMR absent = OMR::FromPageAnswers(0, 0, 0, {{"7.缺考", 7, 0, "1", ""}}, "");
    EXPECT_EQ(absent.qkflag, "1");
    EXPECT_EQ(absent.status, 0);
    EXPECT_EQ(absent.kgstr, "");
}

} // namespace
