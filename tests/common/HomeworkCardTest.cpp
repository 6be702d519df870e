/*
 * Tests the homework card model from single score boxes up to the card's texts. An OMR_ZY page
 * holds boxes, GetQuestions turns the filled ones into ZY_ST questions, and XS_ZYK keeps the pages
 * sorted by zypno. Question numbers run on across pages through startNo, so adding or replacing a
 * page through BuildPages renumbers the pages after it. The score text and the score check work on
 * that running numbering, whereas ApplyScoreText addresses the boxes of one page by index.
 */
#include "common/XS_ZYK.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

// Boxes not listed stay empty, which is how the tests make gaps. The result of SetItem is not
// looked at here, so callers must pass box numbers that fit the face.
OMR_ZY Page(const std::string& zypno, std::vector<std::pair<int, std::string>> boxes,
            std::string face = "1") {
    OMR_ZY page;
    page.face = face;
    page.zypno = zypno;
    for (const auto& [n, value] : boxes) {
        ZY_ScoreItem item;
        item.value = value;
        page.SetItem(n, item);
    }
    return page;
}

// One tuple in the order left, top, right, bottom lets a single check compare and print the whole
// rectangle.
std::tuple<int, int, int, int> Crop(const ZY_ST& q) {
    return {q.cropLeft, q.cropTop, q.cropRight, q.cropBottom};
}

TEST(HomeworkPageTest, QuestionsOfFilledBoxesWithTheirImageRectangles) {
    // Box 2 is left empty: it yields no question and uses up no number. With startNo 4 the boxes
    // 0, 1 and 3 become questions 4, 5 and 6, while index still names the box.
    OMR_ZY page = Page("1", {{0, "2"}, {1, "0 "}, {3, "5"}});
    page.startNo = 4;
    EXPECT_EQ(page.GetItemCount(), 10);
    EXPECT_EQ(page.items[1].value, "0"); // trailing blanks go
    std::vector<ZY_ST> q = page.GetQuestions();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].index, 0);
    EXPECT_EQ(q[2].index, 3);
    EXPECT_EQ(q[0].number, "4");
    EXPECT_EQ(q[2].number, "6");
    // The tops fit 162 + 98 * box: 162, 260 and 456 for boxes 0, 1 and 3. Each bottom is the top
    // of the next filled box plus 48, so box 1 reaches over the empty box 2 to 456 + 48 = 504. The
    // last question runs on to 1182.
    EXPECT_EQ(Crop(q[0]), std::make_tuple(15, 162, 792, 308));
    EXPECT_EQ(Crop(q[1]), std::make_tuple(15, 260, 792, 504));
    EXPECT_EQ(Crop(q[2]), std::make_tuple(15, 456, 792, 1182));
    EXPECT_EQ(q[2].values, std::vector<std::string>{"5"});

    OMR_ZY back = Page("2", {{10, "1"}}, "2");
    // Face "2" has 11 boxes against 10 on face "1", so 10 is its last valid index and 11 is
    // refused below.
    EXPECT_EQ(back.GetItemCount(), 11);
    EXPECT_EQ(Crop(back.GetQuestions()[0]), std::make_tuple(15, 1058, 794, 1196));
    EXPECT_TRUE(Page("1", {}).GetQuestions().empty());
    EXPECT_FALSE(back.SetItem(11, ZY_ScoreItem()));
    EXPECT_FALSE(back.SetItem(-1, ZY_ScoreItem()));
}

TEST(HomeworkCardTest, PagesOrderByKeyTextAndRenumberTheirQuestions) {
    XS_ZYK card;
    // BuildPages returns 1 for a page that is new to the card and 4, further down, for one that
    // replaces a page with the same key.
    EXPECT_EQ(card.BuildPages(Page("2", {{0, "1"}, {1, "2"}})), 1);
    EXPECT_EQ(card.BuildPages(Page("1", {{0, "3"}, {1, "3"}, {2, "4"}})), 1);
    ASSERT_EQ(card.GetPageCount(), 2);
    EXPECT_EQ(card.pages[0].zypno, "1");
    // Page "2" came first but sorts second; the three questions of page "1" push its start to 4.
    EXPECT_EQ(card.pages[1].startNo, 4);
    EXPECT_EQ(card.CountQuestions(), 5);

    // A page scanned again replaces the first scan.
    EXPECT_EQ(card.BuildPages(Page("2", {{0, "5"}})), 4);
    // Page "2" now has one question instead of two: 3 + 1 = 4.
    EXPECT_EQ(card.CountQuestions(), 4);
    EXPECT_TRUE(card.HasPage("2"));
    EXPECT_FALSE(card.HasPage("3"));
    EXPECT_EQ(card.FindPage("2"), 1);
    EXPECT_EQ(card.FindPage("3"), -1);
    // An index past the end gives a page with an empty key instead of failing; FindPage reports a
    // missing key as -1.
    EXPECT_EQ(card.GetPage(5).zypno, "");

    // Pages order by their keys as texts: "10" and "11" come before "2", as the stored records have it.
    XS_ZYK big;
    // Every page has two questions, so the starts must rise by 2 in sorted order whatever the
    // order of insertion.
    for (int n : {10, 2, 11, 1, 9, 3})
        big.BuildPages(Page(std::to_string(n), {{0, "1"}, {1, "1"}}));
    std::vector<std::string> keys;
    std::vector<int> starts;
    for (const OMR_ZY& p : big.pages) {
        keys.push_back(p.zypno);
        starts.push_back(p.startNo);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"1", "10", "11", "2", "3", "9"}));
    EXPECT_EQ(starts, (std::vector<int>{1, 3, 5, 7, 9, 11}));
    EXPECT_EQ(big.BuildPages(Page("02", {{0, "1"}})), 1); // "02" is a key of its own, before "1"
    EXPECT_EQ(big.pages[0].zypno, "02");
    // The new first page holds a single question, which moves page "1" from start 1 to start 2.
    EXPECT_EQ(big.pages[1].startNo, 2);
}

TEST(HomeworkCardTest, ScoreItemsAndScoreText) {
    // An item is "=", the value as stored, 1, and then 2 for the values 0 and 1, 1 for 2, and 0
    // for the rest. Blanks around a digit do not make a score invalid; 6, an empty value and a
    // letter do.
    struct Case {
        const char* value;
        const char* item;
        bool invalid;
    } cases[] = {
        {"0", "=0,1,2", false},     {"1", "=1,1,2", false}, {"2", "=2,1,1", false},
        {"3", "=3,1,0", false},     {"5", "=5,1,0", false}, {"6", "=6,1,0", true},
        {" 4 ", "= 4 ,1,0", false}, {"", "=,1,0", true},    {"x", "=x,1,0", true},
    };
    for (const Case& c : cases) {
        ZY_ST q;
        // The earlier value must not show in the result: the last one added decides both the text
        // and the validity.
        q.AddValue("9");
        q.AddValue(c.value);
        EXPECT_EQ(q.FormatScore(), c.item) << c.value;
        EXPECT_EQ(q.IsInvalidScore(), c.invalid) << c.value;
    }
    EXPECT_EQ(ZY_ST::BlankScore(), "=0,0,0");
    EXPECT_EQ(ZY_ST().GetLastValue(), "");

    XS_ZYK card;
    card.BuildPages(Page("1", {{0, "2"}, {1, "0"}}));
    card.BuildPages(Page("2", {{0, "5"}}));
    // The argument caps the number of questions, counted across pages: question 3 is the first box
    // of page "2". A cap above the count adds no filler.
    EXPECT_EQ(card.BuildScoreText(3), "1=2,1,1;2=0,1,2;3=5,1,0");
    EXPECT_EQ(card.BuildScoreText(2), "1=2,1,1;2=0,1,2");
    EXPECT_EQ(card.BuildScoreText(9), "1=2,1,1;2=0,1,2;3=5,1,0");
    EXPECT_EQ(card.BuildScoreText(0), "");
}

TEST(HomeworkCardTest, CheckScoresComparesWithTheQuestionSet) {
    // Scores go into consecutive boxes from 0, so scores[i] belongs to question i + 1.
    auto cardOf = [](std::vector<std::string> scores) {
        std::vector<std::pair<int, std::string>> boxes;
        for (std::size_t i = 0; i < scores.size(); ++i)
            boxes.emplace_back(static_cast<int>(i), scores[i]);
        XS_ZYK card;
        card.BuildPages(Page("1", boxes, "2"));
        return card;
    };
    EXPECT_EQ(cardOf({"1", "1", "1", "1", "1", "1", "1"}).CheckScores(5), "多了2道题");
    // One question more than the set has is tolerated; the case above, with two more, is reported.
    EXPECT_EQ(cardOf({"1", "1", "1", "1", "1", "1"}).CheckScores(5), "");
    EXPECT_EQ(cardOf({"1", "1", "1"}).CheckScores(5), "4,5");
    // Missing numbers come first, then after ";" the invalid scores as number:value, here question
    // 2 with 7.
    EXPECT_EQ(cardOf({"1", "7", "1"}).CheckScores(5), "4,5;分数非法:2:7");
    EXPECT_EQ(cardOf({"1", "7", "1", "1", "1", "9"}).CheckScores(5), "分数非法:2:7"); // 6 lies beyond n
}

TEST(HomeworkPageTest, ScoreTextsSetTheBoxes) {
    OMR_ZY page = Page("1", {{0, "1"}, {1, "2"}});
    int changed = 0, countChanged = 0;
    // The keys are box indexes from 0, not question numbers. Two values change, yet changed is 1,
    // so it is a flag and not a count; two boxes remain filled, so countChanged stays 0.
    page.ApplyScoreText("0=3,1=4", changed, countChanged);
    EXPECT_EQ(page.items[0].value, "3");
    EXPECT_EQ(page.items[1].value, "4");
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(countChanged, 0);

    changed = countChanged = 0;
    // The text describes the whole page: boxes it does not name are cleared. The filled boxes drop
    // from two to one, which sets countChanged.
    page.ApplyScoreText("2=5", changed, countChanged);
    EXPECT_EQ(page.items[0].value, "");
    EXPECT_EQ(page.items[2].value, "5");
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(countChanged, 1);
}

} // namespace
