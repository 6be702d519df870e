#include "homework/HomeworkCorrection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace HomeworkCorrection;

TEST(HomeworkCorrection, ScoreCells) {
    const struct {
        const char* cell;
        long number;
        bool allowed;
    } cases[] = {
        {"0", 0, true},      {" 2", 2, true},
        {"+1", 1, true},     {"x", 0, true},
        {"2abc", 2, true},   {"3", 3, false},
        {"-1", -1, false},   {" -0", 0, true},
        {"", 0, true},       {"99999999999", 9999, false},
        {"1,3=2", 1, false}, {"1;2", 1, false},
    };
    for (const auto& c : cases) {
        if (c.number == 9999)
            EXPECT_GT(ReadScoreNumber(c.cell), 2) << c.cell;
        else
            EXPECT_EQ(ReadScoreNumber(c.cell), c.number) << c.cell;
        EXPECT_EQ(IsAllowedScore(c.cell), c.allowed) << c.cell;
    }
}

OMR_ZY Page(const std::string& zypno, const std::string& face, const std::vector<std::string>& scores) {
    OMR_ZY page;
    page.zypno = zypno;
    page.face = face;
    for (std::size_t i = 0; i < scores.size(); ++i)
        page.items[i].value = scores[i];
    return page;
}

// Page 1 (ten boxes) with questions 1 to 3, page 2 (eleven boxes) with questions 4 and 5.
XS_ZYK TwoPageCard() {
    XS_ZYK card;
    card.BuildPages(Page("2", "0", {"1", "", "2"}));
    card.BuildPages(Page("1", "1", {"2", "1", "0"}));
    return card;
}

std::vector<std::string> Values(const OMR_ZY& page) {
    std::vector<std::string> v;
    for (int i = 0; i < page.GetItemCount(); ++i)
        v.push_back(page.items[static_cast<std::size_t>(i)].value);
    return v;
}

// What the operator meets before anything changes, in that order.
TEST(HomeworkCorrection, Refusals) {
    const XS_ZYK card = TwoPageCard();
    const struct {
        std::vector<std::string> cells;
        bool student;
        XS_ZYK card;
        int page;
        const char* refusal;
    } cases[] = {
        {{"1", "3", "9"}, true, card, 0, "第2题分数必须在0到2之间"},
        {{"1", "-1"}, true, card, 0, "第2题分数必须在0到2之间"},
        {{"", " ", ""}, true, card, 0, "请输入成绩串"},
        {{"1"}, false, card, 0, "请选择要修改的学生"},
        {{"1"}, true, card, -1, "请选择要修改的作业卡"},
        {{"1"}, true, XS_ZYK(), 0, "该学生没有识别成功的作业卡"},
        {{"1"}, true, card, 2, "非法作业卡"},
    };
    for (const auto& c : cases) {
        const Correction out = Correct(c.cells, c.student, c.card, c.page);
        EXPECT_EQ(out.refusal, c.refusal);
        EXPECT_EQ(out.card.GetPageCount(), 0);
        EXPECT_TRUE(out.cuts.empty());
    }
    EXPECT_EQ(BuildEditText({"2", " ", "", "x", "1"}).text, "0=2,3=x,4=1");
}

// Page 1 corrected to two questions ("x" kept as it is, blank cells ignored): page 2's questions
// move from 4 and 5 to 3 and 4, both pages are cut again, and number 5 is left without a question.
TEST(HomeworkCorrection, FewerQuestionsOnPageOneRenumberPageTwo) {
    const Correction out = Correct({"x", " ", "", "1"}, true, TwoPageCard(), 0);
    ASSERT_EQ(out.refusal, "");
    EXPECT_EQ(out.changed, 1);
    EXPECT_EQ(out.countChanged, 1);
    ASSERT_EQ(out.card.GetPageCount(), 2);
    EXPECT_EQ(Values(out.card.pages[0]),
              (std::vector<std::string>{"x", "", "", "1", "", "", "", "", "", ""}));
    EXPECT_EQ(out.card.BuildScoreText(4), "1=x,1,0;2=1,1,2;3=1,1,2;4=2,1,1");
    ASSERT_EQ(out.cuts.size(), 2u);
    EXPECT_EQ(out.cuts[0].page.zypno, "1");
    ASSERT_EQ(out.cuts[0].questions.size(), 2u);
    EXPECT_EQ(out.cuts[0].questions[1].number, "2");
    EXPECT_EQ(out.cuts[0].questions[1].index, 3);
    EXPECT_EQ(out.cuts[1].page.zypno, "2");
    EXPECT_EQ(out.cuts[1].page.startNo, 3);
    EXPECT_EQ(out.cuts[1].renumbered,
              (std::vector<std::pair<std::string, std::string>>{{"4", "3"}, {"5", "4"}}));
    EXPECT_EQ(out.dropped, std::vector<std::string>{"5"});
}

// The same number of questions: only the edited page is cut again, nobody is renumbered; a page
// that held no value takes one without counting as changed.
TEST(HomeworkCorrection, SameCountCutsTheEditedPageOnly) {
    const Correction out = Correct({"0", "0", "2"}, true, TwoPageCard(), 0);
    EXPECT_EQ(out.changed, 1);
    EXPECT_EQ(out.countChanged, 0);
    ASSERT_EQ(out.cuts.size(), 1u);
    EXPECT_TRUE(out.cuts[0].renumbered.empty());
    EXPECT_TRUE(out.dropped.empty());
    EXPECT_EQ(out.card.BuildScoreText(5), "1=0,1,2;2=0,1,2;3=2,1,1;4=1,1,2;5=2,1,1");

    // The last page given a third question: no later page, so only itself.
    const Correction last = Correct({"1", "1", "2"}, true, TwoPageCard(), 1);
    EXPECT_EQ(last.countChanged, 1);
    ASSERT_EQ(last.cuts.size(), 1u);
    EXPECT_EQ(last.cuts[0].page.zypno, "2");
    EXPECT_EQ(last.card.CountQuestions(), 6);
}

} // namespace
