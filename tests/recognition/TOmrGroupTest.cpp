/*
 * Checks how measured cell densities become marked cells, result codes and error texts. A test
 * builds a definition with makeDef, turns it into a group with groupOf, runs a decision and then
 * reads the group's answerTable, status and message. The first tests call the decision for a
 * single row or column directly; the later ones go through decide, which works over the whole
 * group, and then ask for the answer text. The last test starts from pixels instead: readGroupAt
 * measures a drawn image, decides, and throws the group's message when the decision fails.
 */
#include "recognition/TOmrGroup.h"
#include "recognition/TOmrFlatGroup.h"
#include "recognition/TOmrGroupDef.h"
#include "recognition/TPaperPage.h"

#include "image/TImageArea.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using Matrix = std::vector<std::vector<double>>;

// A definition of items × options whose template cells all measured `reference`,
// with cell texts from `text`.
std::unique_ptr<TOmrGroupDef> makeDef(int items, int options, int direction, double reference,
                                      std::function<std::string(int, int)> text) {
    auto def = std::make_unique<TOmrGroupDef>(items, options);
    def->ogname = "S#1";
    def->omrGroupDirection = direction;
    for (int r = 0; r < items; ++r)
        for (int c = 0; c < options; ++c) {
            def->density[r][c] = reference;
            def->setCellText(r, c, text(r, c));
        }
    return def;
}

// The row is ignored, so each row of a block offers the same letters: column 0 gives "A", column 3
// gives "D".
std::string letter(int, int c) {
    return std::string(1, static_cast<char>('A' + c));
}

// The measured densities go in after initFromDefinition, so nothing it sets up can replace them.
// The matrix needs one inner list per item and one value per option, matching the sizes the group
// was built with.
std::unique_ptr<TOmrGroup> groupOf(TOmrGroupDef* def, const Matrix& density) {
    auto g = std::make_unique<TOmrGroup>(def->itemNum, def->optionNum);
    g->initFromDefinition(def);
    g->density = density;
    return g;
}

} // namespace

// One row of four options through the single-choice row decision.
TEST(TOmrGroup, RowDecisionTable) {
    struct Case {
        const char* what;
        std::vector<double> d;
        double reference; // the template's density of every cell
        double maxd;
        int sec;
        int cardmode;
        const char* name;
        // A marked cell is '1'. The others are blanks, except where policy 1 picks the darker of
        // two marks and writes zeros, as in "0100".
        const char* row;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"one cell exactly at the default threshold", {65, 10, 10, 10}, 0, 0, 0, 0, "S#1", "1   ", 98, ""},
        {"maxd 0 means 65, not 60", {64, 60, 61, 62}, 60, 0, 0, 0, "S#1", "    ", 80, ""},
        {"maxd 60 marks at 60", {60, 10, 10, 10}, 0, 60, 0, 0, "S#1", "1   ", 98, ""},
        {"two marks, policy 0 fails",
         {70, 80, 10, 10},
         0,
         60,
         0,
         0,
         "S#1",
         "11  ",
         -1001,
         "单选题0选多了(2)"},
        {"two marks, policy 1 keeps the darker", {70, 80, 10, 10}, 0, 60, 1, 0, "S#1", "0100", 10, ""},
        {"two marks, policy 2 blanks the row", {70, 80, 10, 10}, 0, 60, 2, 0, "S#1", "    ", 9, ""},
        {"two marks, policy 3 keeps both", {70, 80, 10, 10}, 0, 60, 3, 0, "S#1", "11  ", 9, ""},
        {"a cell far above the others", {12, 40, 11, 12}, 10, 60, 0, 0, "S#1", " 1  ", 80, ""},
        {"nothing stands out", {20, 22, 21, 20}, 0, 60, 0, 0, "S#1", "    ", 80, ""},
        // 40 lies only 7.5 above the row's mean, but 30 above its own position's
        // template density.
        {"above the template", {30, 40, 30, 30}, -1, 60, 0, 0, "S#1", " 1  ", 75, ""},
        {"page-number groups never compare with the template",
         {30, 40, 30, 30},
         -1,
         60,
         0,
         0,
         "PNO",
         "    ",
         80,
         ""},
        {"two-colour card: strongest at dxmbd", {10, 15, 10, 10}, 0, 60, 0, 2, "S#1", " 1  ", 75, ""},
        {"two-colour card: strongest below dxmbd", {10, 14, 10, 10}, 0, 60, 0, 2, "S#1", "    ", 75, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A negative reference is a switch, not a density: the template is filled with 30 and its
        // second cell is then lowered to 10.
        auto def = makeDef(1, 4, 1, c.reference < 0 ? 30 : c.reference, letter);
        if (c.reference < 0)
            def->density[0] = {30, 10, 30, 30};
        def->sec = c.sec;
        def->maxd = c.maxd;
        def->cardmode = c.cardmode;
        def->ogname = c.name;
        // The definition must be complete by now, because groupOf initialises the group from it.
        auto g = groupOf(def.get(), {c.d});
        EXPECT_EQ(g->decideRow(0), c.code);
        EXPECT_EQ(g->status, c.code);
        // Stops the case here if no row was stored, since answerTable[0] would then be read out of
        // bounds.
        ASSERT_EQ(g->answerTable.size(), 1u);
        EXPECT_EQ(g->answerTable[0], c.row);
        EXPECT_EQ(g->message, c.message);
    }
}

// The definition has policy 0. Option -1 leaves it in force, so the two marks fail with -1001;
// option 2 replaces it and returns 9, the same code that policy 2 gives in the table above.
TEST(TOmrGroup, PageOptionOverridesThePolicyUnlessMinusOne) {
    auto def = makeDef(1, 4, 1, 0, letter);
    TPaperPage page;
    for (int option : {-1, 2}) {
        page.options[0] = option;
        auto g = groupOf(def.get(), {{70, 80, 10, 10}});
        g->page = &page;
        EXPECT_EQ(g->decideRow(0), option == -1 ? -1001 : 9) << option;
    }
}

TEST(TOmrGroup, LoneCellRow) {
    // One cell without a mark: blank under card mode 1; marked under card mode 0 when
    // it exceeds its reference by dxotherd plus the base excess.
    auto def = makeDef(1, 1, 1, 5, letter);
    auto g = groupOf(def.get(), {{40}});
    g->cardmode = 1;
    EXPECT_EQ(g->decideRow(0), 70);
    EXPECT_EQ(g->answerTable[0], " ");
    // A new group drops the card mode 1 that was set on the first group alone; the definition was
    // not changed.
    g = groupOf(def.get(), {{40}});
    // The cell is the group's lightest: its excess of 35 passes 1.2 × dxotherd, so
    // the base excess counts as 0.
    EXPECT_EQ(g->decideRow(0), 75);
    EXPECT_EQ(g->answerTable[0], "1");
}

TEST(TOmrGroup, ColumnDecisionKeepsStatusAndMessageOnOverMarking) {
    // Direction 2: one line is a storage column of four cells.
    auto def = makeDef(4, 1, 2, 0, [](int r, int) { return std::string(1, static_cast<char>('A' + r)); });
    def->sec = 1;
    auto g = groupOf(def.get(), {{70}, {80}, {10}, {10}});
    // An arbitrary value that the decision must leave alone. The row decision, by contrast, stores
    // its code in status.
    g->status = 123;
    EXPECT_EQ(g->decideColumn(0), 10);
    EXPECT_EQ(g->status, 123);
    // The answer line is read down the storage column: the second of the four rows holds 80, the
    // darker mark, so the second character is '1'.
    EXPECT_EQ(g->answerTable[0], "0100");

    def->sec = 0;
    g = groupOf(def.get(), {{70}, {80}, {10}, {10}});
    // The failure is reported through the return value alone, so a text already in message must
    // survive it.
    g->message = "earlier";
    EXPECT_EQ(g->decideColumn(0), -1001);
    EXPECT_EQ(g->answerTable[0], "11  ");
    EXPECT_EQ(g->message, "earlier");
}

// Multi-choice rows write '0' for an unmarked cell where the single-choice table mostly expects a
// blank, and a maxd of 0 stands for 60 here instead of 65.
TEST(TOmrGroup, MultiChoiceRows) {
    struct Case {
        const char* what;
        std::vector<double> d;
        double reference;
        double maxd;
        const char* row;
        // Code 75 does not tell whether anything was marked: the row of equal densities returns it
        // with "0000", other rows with marks.
        int code;
    };
    const Case cases[] = {
        {"every cell at the threshold", {60, 61, 90, 60}, 0, 60, "1111", 98},
        {"maxd 0 means 60", {60, 10, 10, 10}, 10, 0, "1000", 75},
        {"all equal, none marked", {30, 30, 30, 30}, 30, 60, "0000", 75},
        {"a second mark close to the first", {70, 62, 10, 10}, 10, 80, "1100", 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto def = makeDef(1, 4, 1, c.reference, letter);
        def->maxd = c.maxd;
        auto g = groupOf(def.get(), {c.d});
        EXPECT_EQ(g->decideMultiRow(0), c.code);
        EXPECT_EQ(g->status, c.code);
        EXPECT_EQ(g->answerTable[0], c.row);
    }
}

// From the sets, segment 1 is the top bar, 2 the middle, 3 the bottom, 4 and 5 the upper left and
// right, 6 and 7 the lower left and right. So 1 lights 5 and 7, and 7 adds the top bar.
TEST(TOmrGroup, SevenSegmentDigits) {
    // Segments named "1" to "7"; a digit lights the segments of its set.
    const std::pair<const char*, const char*> cases[] = {
        {"134567", "0"}, {"57", "1"},  {"12356", "2"},   {"12357", "3"},  {"2457", "4"}, {"12347", "5"},
        {"123467", "6"}, {"157", "7"}, {"1234567", "8"}, {"123457", "9"}, {"12", " "},   {"", "_"},
    };
    for (auto [lit, digit] : cases) {
        SCOPED_TRACE(lit);
        auto def = makeDef(1, 7, 1, 0, [](int, int c) { return std::to_string(c + 1); });
        def->fillType = 3;
        def->multOption = 2;
        // A space character other than a blank separates two outcomes: no lit segment gives "_",
        // while a lit set that forms no digit, such as "12", gives " ".
        def->setSpaceChar("_");
        def->maxd = 0; // 70
        // Unlit segments sit just under the threshold of 70 and lit ones exactly on it, so both
        // sides of the limit are tested at once.
        std::vector<double> d(7, 69.9);
        for (const char* p = lit; *p; ++p)
            d[*p - '1'] = 70;
        auto g = groupOf(def.get(), {d});
        // A set that forms no digit is still a successful decision; the caller sees it in the
        // text, not in the result.
        EXPECT_EQ(g->decide(), 0);
        EXPECT_EQ(g->lineText(0, nullptr), digit);
    }
}

TEST(TOmrGroup, FourQuestionBlockAndItsMessages) {
    auto def = makeDef(4, 4, 1, 0, letter);
    def->ogname = "S#1-4";
    auto g = groupOf(def.get(), {{80, 5, 5, 5}, {5, 5, 5, 5}, {5, 5, 80, 5}, {5, 80, 5, 5}});
    EXPECT_EQ(g->decide(), 0);
    EXPECT_EQ(g->groupText(",", nullptr), "A, ,C,B");
    // The heading is written even when the group succeeds, so a non-empty message is no sign of
    // failure. Use the return value for that.
    EXPECT_EQ(g->message, "组S#1-4错误:");
    // One entry per line, made of the row's code, a colon and the row's message, which is empty
    // for these four.
    EXPECT_EQ(g->lineTexts, (std::vector<std::string>{"98:", "80:", "98:", "98:"}));

    // Two marks in the fourth row fail the group and name that line.
    g = groupOf(def.get(), {{80, 5, 5, 5}, {5, 5, 5, 5}, {5, 5, 80, 5}, {5, 80, 80, 5}});
    EXPECT_EQ(g->decide(), -1);
    EXPECT_EQ(g->status, -1);
    // Two ways of counting meet in this text: the line number starts at 1, so the fourth row is 4,
    // while the question number inside the row's own message starts at 0 and reads 3.
    EXPECT_EQ(g->message, "组S#1-4错误:4:-1001:单选题3选多了(2)\n");
    // The over-marked row still keeps both marks, joined by the separator passed in.
    EXPECT_EQ(g->lineText(3, ","), "B,C");
}

TEST(TOmrGroup, WholeGridGroupOfAHundredCells) {
    // Ten digits of ten options decided as one line of 100 cells.
    auto def = makeDef(10, 10, 1, 5, [](int r, int c) { return std::to_string(r * 10 + c); });
    def->fillType = 2;
    def->ogname = "KSH";
    for (int marks : {0, 1, 2}) {
        SCOPED_TRACE(marks);
        Matrix d(10, std::vector<double>(10, 5));
        // Row 3, column 7 carries the text 3 × 10 + 7 = 37, which is the answer expected below.
        if (marks >= 1)
            d[3][7] = 90;
        if (marks >= 2)
            d[9][9] = 90;
        auto source = groupOf(def.get(), d);
        TOmrFlatGroup flat(source.get());
        flat.copyFrom(source.get());
        ASSERT_EQ(flat.optionNum, 100);
        const int r = flat.decide();
        // Answers go back to the source group only after a successful decision.
        if (r >= 0) {
            flat.answerText = flat.groupText("", nullptr);
            flat.copyAnswersTo(source.get());
        }
        switch (marks) {
        case 0:
            EXPECT_EQ(r, 0);
            // The hundred cells form one line, so an empty grid gives a single blank and not one
            // per digit.
            EXPECT_EQ(source->groupText("", nullptr), " ");
            break;
        case 1:
            EXPECT_EQ(r, 0);
            ASSERT_EQ(source->answerTable.size(), 10u);
            // Cell 37 of the flat line has returned to row 3, position 7 of the source's own
            // ten-by-ten layout.
            EXPECT_EQ(source->answerTable[3], "       1  ");
            EXPECT_EQ(source->groupText("", nullptr), "37");
            break;
        default:
            EXPECT_EQ(r, -1);
            // The flat group has one line, hence question 0, and the text is searched for because
            // the message also carries a heading and line prefix.
            EXPECT_NE(flat.message.find("单选题0选多了(2)"), std::string::npos);
        }
    }
}

TEST(TOmrGroup, ReadGroupAtMeasuresDecidesAndThrowsTheMessage) {
    TImageArea img(200, 60);
    for (int r = 0; r < 60; ++r)
        std::memset(img.getImgLine(r), 255, 200);
    img.threshold = 128;
    auto def = makeDef(1, 4, 1, 0, letter);
    def->ogname = "S#9";
    def->x = 20;
    def->y = 10;
    // Pairs of left and right offsets from x, one pair per option: the third option spans 60 to
    // 79.
    def->ax = {0, 19, 30, 49, 60, 79, 90, 109};
    def->ay = {0, 14};
    // The shift is subtracted from the template position: column 2 starts at 20 + 60 + 5 = 85,
    // which is 25 + 30 × 2, and the top edge lies at 10 + 0 + 5 = 15.
    auto fill = [&](int column) { img.clearRect(25 + 30 * column, 15, 25 + 30 * column + 19, 29, 0); };
    fill(2);
    // Read at a shift of (-5, -5): the group lies 5 pixels right and down.
    auto g = readGroupAt(&img, -5, -5, def.get());
    EXPECT_EQ(g->groupText("", nullptr), "C");
    // The third cell is still black, so filling the first makes two marks under policy 0.
    fill(0);
    try {
        readGroupAt(&img, -5, -5, def.get());
        // Without this line the test would pass when nothing is thrown.
        FAIL() << "two marks must fail";
    } catch (const std::string& text) {
        EXPECT_EQ(text, "组S#9错误:1:-1001:单选题0选多了(2)\n");
    }
}
