/*
 * Writes pages as result text, reads them back and compares the two. Pages are put together by
 * hand from mark and group, so the expected text follows from the numbers set here. A successful
 * read returns the index where the text ends, a broken text returns a negative code. The page read
 * back points at a template that the caller's unique_ptr owns, so that pointer has to live as long
 * as the page is used.
 */
#include "recognition/ResultString.h"

#include "recognition/TMbLocateImg.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TOmrGroup.h"
#include "recognition/TPaperPage.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TMbLocateImg> mark(int x, int y, int w, int h) {
    auto m = std::make_unique<TMbLocateImg>();
    m->x = x;
    m->y = y;
    m->setWidth(w);
    m->setHeight(h);
    return m;
}

// Option i lies between ax[2i] and ax[2i+1], item i between ay[2i] and ay[2i+1]; two options give
// 4, 24, 34, 54. The loops index ax and ay without resizing them, so they rely on the constructor
// having made room for two borders per option and item.
std::unique_ptr<TOmrGroup> group(const std::string& name, int items, int options, int direction) {
    auto g = std::make_unique<TOmrGroup>(items, options);
    g->ogname = name;
    g->omrGroupDirection = direction;
    g->omrType = 5;
    g->x = 200;
    g->y = 300;
    g->width = 30 * options;
    g->height = 20 * items;
    g->dx = 3;
    g->dy = -2;
    for (int i = 0; i < options; ++i) {
        g->ax[2 * i] = 30 * i + 4;
        g->ax[2 * i + 1] = 30 * i + 24;
    }
    for (int i = 0; i < items; ++i) {
        g->ay[2 * i] = 20 * i + 3;
        g->ay[2 * i + 1] = 20 * i + 16;
    }
    g->allocAnswerTable();
    return g;
}

// One group of one item and two options, the first marked, and one location mark
// of 40 x 40 at (100, 90) found again at (100, 91).
struct OneGroupPage {
    // Declared before page, which points at it, so that it is destroyed last.
    TMbTemplate templ{1};
    TPaperPage page;
    OneGroupPage() {
        templ.pages[0]->marks[0] = mark(100, 90, 40, 40);
        page.templ = &templ;
        auto g = group("S#1", 1, 2, 1);
        g->answerTable[0] = "10";
        page.groups.push_back(std::move(g));
        page.foundRate[0] = 92;
        page.foundPos[0] = {100, 91};
    }
};

// rfind with position 0 can match only at the start, so a result of 0 means the text begins with
// the prefix. Whatever stands between ax[3] and R[0][0] is left open.
TEST(ResultString, WritesTheItemsOfThePageInOrder) {
    OneGroupPage f;
    const std::string text = toResultString(&f.page);
    EXPECT_EQ(
        text.rfind("dx=0~~dy=0~~pageno=0~~page=N~~paperOmrGroupNum=1~~g0=itemNum=1~optionNum=2~fillType=1~"
                   "ogname=S#1~omrGroupDirection=1~multOption=1~omrType=5~width=60~height=20~x=200~y=300~"
                   "dx=3~dy=-2~ay[0]=3~ay[1]=16~ax[0]=4~ax[1]=24~ax[2]=34~ax[3]=54~",
                   0),
        0u)
        << text;
    const std::string tail =
        "~R[0][0]=1~R[0][1]=0~~mn=1~~m=0,92,100,91~~mlinum=1~~mli=0,100,90,40,40~~chknum=0~~vipsnum=0";
    // Without this check a short text would make the subtraction wrap and substr throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
}

// Mark 34 and check point 15 are the highest slots used, because the reader refuses a template
// mark in slot 35 and a check point in slot 16.
TEST(ResultString, ReadBackWritesTheSameText) {
    TMbTemplate templ(3);
    TMbPage* tp = templ.pages[2].get();
    tp->marks[0] = mark(100, 90, 40, 40);
    tp->marks[34] = mark(2000, 3000, 30, 20);
    tp->checkPoints[15] = mark(50, 60, 10, 12);
    TPaperPage page;
    page.templ = &templ;
    page.pageno = 2;
    page.dx = -7;
    page.dy = 11;
    page.pageNoGroup = group("PAGE", 1, 3, 1); // no answer table: every cell is N
    page.pageNoGroup->freeAnswerTable();
    auto g = group("S#2", 2, 4, 2);
    // With direction 2 the table has optionNum strings of itemNum characters, here four of two.
    // Direction 1 is the other way round, as the single "10" in OneGroupPage shows.
    g->answerTable = {"1 ", "0 ", "01", "00"};
    g->ax[3] = 0; // written as N, read back as 0
    page.groups.push_back(std::move(g));
    auto digit = group("D", 1, 10, 1);
    // Fill type 3 has four x and six y borders whatever the counts are, so the borders made by the
    // helper are replaced.
    digit->fillType = 3;
    digit->ax.assign(4, 5);
    digit->ay.assign(6, 7);
    page.groups.push_back(std::move(digit));
    page.foundRate = {};
    page.foundRate[0] = 95;
    page.foundPos[0] = {101, 88};
    page.foundRate[34] = 70;
    page.foundPos[34] = {1990, 3004};
    page.items.push_back({"box", 1, 2, 3, 4, 1, 6, 7, 8, "extra"});

    const std::string first = toResultString(&page);
    EXPECT_NE(first.find("~~page=itemNum=1~optionNum=3~"), std::string::npos);
    EXPECT_NE(first.find("ax[3]=N"), std::string::npos);

    TPaperPage back;
    std::unique_ptr<TMbTemplate> built;
    const int end = fromResultString(&back, first, built);
    EXPECT_EQ(end, static_cast<int>(first.size()));
    ASSERT_EQ(back.templ, built.get());
    EXPECT_EQ(back.groups[0]->ax[3], 0);
    EXPECT_EQ(back.groups[0]->answerTable[2], "01");
    EXPECT_EQ(back.groups[1]->ay.size(), 6u);
    EXPECT_EQ(back.foundRate[1], 0);
    EXPECT_EQ(toResultString(&back), first);
}

TEST(ResultString, PageWithoutFoundMarksReadsBackWithAllRatesZero) {
    TPaperPage page;
    const std::string text = toResultString(&page);
    EXPECT_EQ(text, "dx=0~~dy=0~~pageno=0~~page=N~~paperOmrGroupNum=0~~mn=0~~mlinum=0~~chknum=0~~vipsnum=0");
    TPaperPage back;
    std::unique_ptr<TMbTemplate> built;
    EXPECT_EQ(fromResultString(&back, text, built), static_cast<int>(text.size()));
    for (int rate : back.foundRate)
        EXPECT_EQ(rate, 0);
    EXPECT_EQ(toResultString(&back), text);
}

// end and start carry the walk from call to call, beginning at -2. The key ends at the first "=",
// so "b==2" gives the value "=2", and an item without "=" is all value. Calls past the end keep
// giving empty strings and do not start over.
TEST(ResultString, NextItemAfterTheLastGivesEmptyKeyAndValue) {
    const std::string text = "a=1~~b==2~~c";
    int end = -2, start = -2;
    std::string key, value;
    const std::pair<std::string, std::string> expected[] = {
        {"a", "1"}, {"b", "=2"}, {"", "c"}, {"", ""}, {"", ""}};
    for (const auto& [k, v] : expected) {
        nextResultItem(text, "~~", end, start, key, value);
        EXPECT_EQ(key, k);
        EXPECT_EQ(value, v);
    }
}

// Result strings come back from the server and the database: anything that does
// not fit a page is refused with the code of the item that breaks it.
TEST(ResultString, HostileTextsReturnFailureCodes) {
    OneGroupPage f;
    const std::string good = toResultString(&f.page);
    // Changes only the first match. If the item is not found, replace throws out_of_range, so a
    // changed format cannot quietly turn a case into a test of the good text.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // With mn=3 the first mark is read and the second is missing, hence -302, where a bad first
    // mark gives -301. A text cut inside its only group gets the same -201 as a bad mark count.
    const struct {
        const char* name;
        std::string text;
        int code;
    } cases[] = {
        {"empty", "", -1},
        {"page index 20", replace("pageno=0", "pageno=20"), -1},
        {"negative page index", replace("pageno=0", "pageno=-1"), -1},
        {"no page item", replace("page=N~~", ""), -2},
        {"negative group count", replace("paperOmrGroupNum=1", "paperOmrGroupNum=-1"), -3},
        {"group count beyond the text", replace("paperOmrGroupNum=1", "paperOmrGroupNum=2000000000"), -3},
        {"g1 where g0 is expected", replace("~~g0=", "~~g1="), -100},
        {"mark slot 99", replace("m=0,92", "m=99,92"), -301},
        {"negative mark slot", replace("m=0,92", "m=-1,92"), -301},
        {"negative mark count", replace("mn=1", "mn=-1"), -201},
        {"second of three marks missing", replace("mn=1", "mn=3"), -302},
        {"template mark slot 35", replace("mli=0,", "mli=35,"), -401},
        {"negative template mark count", replace("mlinum=1", "mlinum=-5"), -401},
        {"check point slot 16", replace("chknum=0", "chknum=1~~chk=16,1,1,1,1"), -501},
        {"negative check count", replace("chknum=0", "chknum=-2"), -501},
        {"ends after chknum", replace("~~vipsnum=0", ""), -601},
        {"negative record count", replace("vipsnum=0", "vipsnum=-1"), -601},
        {"a record missing", replace("vipsnum=0", "vipsnum=1"), -601},
        {"truncated in a group", good.substr(0, good.find("~R[0][1]")), -201},
        {"truncated in the marks", good.substr(0, good.find("~~mli")), -401},
    };
    for (const auto& c : cases) {
        TPaperPage page;
        std::unique_ptr<TMbTemplate> built;
        EXPECT_EQ(fromResultString(&page, c.text, built), c.code) << c.name;
    }
}

// A group text is refused before its counts allocate anything the text cannot fill.
TEST(ResultString, HostileGroupTexts) {
    // A bad itemNum gives -1 and a bad optionNum -2. 30 by 40 means 1200 cells, far more than the
    // short text holds. The -500 case has all its borders but no cell values, and the -101 case
    // leaves out ay[1].
    const struct {
        const char* text;
        int code;
    } cases[] = {
        {"", -1},
        {"itemNum=-1~optionNum=2", -1},
        {"itemNum=2~optionNum=-3", -2},
        {"itemNum=100000~optionNum=100000~fillType=1", -1},
        {"itemNum=30~optionNum=40~fillType=1~ogname=x", -2},
        {"itemNum=1~optionNum=1~fillType=1~ogname=x~omrGroupDirection=1~multOption=1~omrType=5~width=1~"
         "height=1~x=1~"
         "y=1~dx=0~dy=0~ay[0]=1~ay[1]=2~ax[0]=1~ax[1]=2",
         -500},
        {"itemNum=1~optionNum=1~fillType=1~ogname=x~omrGroupDirection=1~multOption=1~omrType=5~width=1~"
         "height=1~x=1~"
         "y=1~dx=0~dy=0~ay[0]=1~ax[0]=1~ax[1]=2",
         -101},
    };
    for (const auto& c : cases) {
        TOmrGroup g;
        EXPECT_EQ(groupFromText(g, c.text), c.code) << c.text;
    }
}

} // namespace
