/*
 * Checks the rules behind the template dialogs as plain functions, without a window or a server.
 * They read and build group names, number the next group, give the layout, mapping texts and
 * densities of a kind, and choose the slot and search values a point dialog proposes. Most tests
 * run a table of inputs with expected results. The last one searches a small drawn image for the
 * solid box of a mark.
 */
#include "template_editor/TemplateEditRules.h"

#include "image/TImageArea.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using namespace TemplateEditRules;

TEST(TemplateEditRules, GroupNamesReadBack) {
    struct Case {
        const char* name;
        int first, count, combine, groupSequence;
    };
    // The count is last - first + 1 and is not clamped: "S#21-25" gives 5, but "S#10-2" gives -7.
    // A colon sets the group sequence with combine 0, a dot sets it with combine 1, and in
    // "S#1-5:2.7" the colon wins. Names without a readable number, or with nothing before the
    // mark, fall back to first 0 and count 1.
    const Case cases[] = {
        {"S#21-25", 21, 5, 0, 0},  {"S#1-5:2", 1, 5, 0, 2},  {"X#3.1", 3, 1, 1, 1},
        {"M#6-8.4", 6, 3, 1, 4},   {"F#7", 7, 1, 0, 0},      {"KSH", 0, 1, 0, 0},
        {"O:1", 0, 1, 0, 1},       {"#5-9", 0, 1, 0, 0},     {".5", 0, 1, 0, 0},
        {"S#1-5:2.7", 1, 5, 0, 2}, {"S#10-2", 10, -7, 0, 0}, {"S#a-b", 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GroupName n = ParseGroupName(c.name);
        EXPECT_EQ(n.first, c.first);
        EXPECT_EQ(n.count, c.count);
        EXPECT_EQ(n.combine, c.combine);
        EXPECT_EQ(n.groupSequence, c.groupSequence);
    }
}

TEST(TemplateEditRules, NamesByKind) {
    struct Case {
        int kind, sequence, questions, combine, groupSequence;
        const char* name;
    };
    // The range ends at sequence + questions - 1, so 26 with 5 questions gives "S#26-30", while a
    // single question is written without a range. The group sequence follows a colon, or a dot
    // when combine is 1, and a sequence of 0 adds no suffix.
    const Case cases[] = {
        {1, 0, 1, 0, 0, "PNO"},     {2, 0, 10, 0, 0, "KSH"},     {3, 0, 4, 0, 0, "SSH"},
        {4, 0, 2, 0, 0, "ZWH"},     {5, 26, 5, 0, 0, "S#26-30"}, {6, 6, 3, 0, 0, "M#6-8"},
        {7, 0, 1, 0, 0, "QK"},      {8, 0, 1, 0, 0, "ABCARD"},   {9, 0, 2, 0, 0, "KMH"},
        {10, 4, 1, 0, 0, "X#4"},    {10, 4, 2, 0, 0, "X#4-5"},   {11, 9, 1, 0, 0, "F#9"},
        {12, 9, 3, 0, 0, "F#9-11"}, {13, 1, 5, 0, 0, "O"},       {0, 0, 5, 0, 1, "O:1"},
        {5, 1, 5, 0, 3, "S#1-5:3"}, {5, 1, 5, 1, 3, "S#1-5.3"},  {16, 0, 1, 1, 0, "O"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GroupNameOf(c.kind, c.sequence, c.questions, c.combine, c.groupSequence), c.name) << c.name;
}

TEST(TemplateEditRules, NumberingAfterTheHighestGroup) {
    struct Case {
        const char* copied;
        int sequence, combine, groupSequence;
    };
    // Without a group sequence the number moves past the range: 21 + 5 = 26. With one, the range
    // is kept and the sequence goes up, so "S#1-5:2" leads to 1 and 3. A name without a number
    // stays at 0 rather than moving to 1.
    const Case cases[] = {
        {"S#21-25", 26, 0, 0}, {"S#1-5:2", 1, 0, 3}, {"X#3.1", 3, 1, 2}, {"KSH", 0, 0, 0}, {"F#7", 8, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copied);
        const Numbering n = NumberingAfter(ParseGroupName(c.copied));
        EXPECT_EQ(n.sequence, c.sequence);
        EXPECT_EQ(n.combine, c.combine);
        EXPECT_EQ(n.groupSequence, c.groupSequence);
    }
}

TEST(TemplateEditRules, KindDefaultsAndMappingStarts) {
    const auto pageNo = FixedKindLayout(1);
    ASSERT_TRUE(pageNo);
    EXPECT_EQ(pageNo->questions, 1);
    EXPECT_EQ(pageNo->options, 4);
    EXPECT_FALSE(pageNo->vertical);
    EXPECT_EQ(pageNo->space, 1);
    const auto examNo = FixedKindLayout(2);
    ASSERT_TRUE(examNo);
    EXPECT_EQ(examNo->questions, 10);
    EXPECT_EQ(examNo->options, 10);
    EXPECT_TRUE(examNo->vertical);
    EXPECT_STREQ(FixedKindLayout(8)->spaceChar, "A");
    // These kinds have no fixed layout and give an empty result, so a caller must test it before
    // use.
    for (int kind : {0, 5, 6, 10, 11, 12, 13, 16})
        EXPECT_FALSE(FixedKindLayout(kind)) << kind;

    struct Case {
        int kind;
        const char* texts;
    };
    // Page numbers take every second digit from 1, kind 7 counts from 1, and kinds 2 and 12 count
    // from 0. The other kinds listed start at A.
    const Case cases[] = {{1, "1357"}, {7, "1234"}, {2, "0123"}, {12, "0123"},
                          {5, "ABCD"}, {0, "ABCD"}, {16, "ABCD"}};
    for (const Case& c : cases) {
        std::string texts;
        for (int i = 0; i < 4; ++i)
            texts += MappingText(c.kind, i);
        EXPECT_EQ(texts, c.texts) << c.kind;
    }
    // Counting in twos from '1', character code 49, index 60 would reach 49 + 120 = 169, beyond
    // the last printable ASCII code 126.
    EXPECT_EQ(MappingText(1, 60), ""); // past the printable characters
    EXPECT_EQ(std::string(KindRowText(10)), "A.选作题");
    EXPECT_EQ(std::string(FillTypeText(4)), "4. ICR");
}

TEST(TemplateEditRules, DensitySettings) {
    struct Case {
        int fillType, cardmode;
        bool multi;
        int w, area;
        double dxmbd, dxotherd, maxd;
    };
    // Many rows sit on either side of a limit. In multiple choice with card mode 0, w = 14 gives a
    // dxmbd of 15 and w = 15 gives 22; in card mode 1, an area of 200 or 201 decides between a
    // maxd of 50 and 55. Moving a limit by one should fail a row here.
    const Case cases[] = {
        {1, 0, true, 14, 0, 15, 20, 50},   {1, 0, true, 15, 0, 22, 20, 50},
        {2, 0, true, 39, 0, 20, 25, 55},   {1, 0, true, 40, 0, 15, 25, 60},
        {1, 0, false, 0, 0, 15, 15, 50},   {1, 0, false, 29, 0, 15, 18, 50},
        {1, 0, false, 30, 0, 18, 20, 55},  {2, 0, false, 80, 0, 15, 20, 60},
        {1, 1, true, 0, 201, 20, 25, 55},  {1, 1, true, 99, 200, 20, 20, 50},
        {1, 1, false, 0, 201, 15, 15, 55}, {1, 1, false, 0, 200, 15, 15, 50},
        {1, 2, false, 0, 0, 10, 5, 20},    {7, 0, true, 50, 500, 10, 5, 20},
        {3, 2, false, 0, 0, 10, 10, 40},   {3, 1, false, 0, 0, 5, 1, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.fillType << "/" << c.cardmode << "/" << c.multi << "/" << c.w << "/" << c.area);
        const auto d = DensitiesFor(c.fillType, c.cardmode, c.multi, c.w, c.area);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->dxmbd, c.dxmbd);
        EXPECT_EQ(d->dxotherd, c.dxotherd);
        EXPECT_EQ(d->maxd, c.maxd);
    }
    // These fill types have no densities at all; type 4 is the ICR type that the information-point
    // dialog refuses to save.
    for (int fillType : {4, 5, 6})
        EXPECT_FALSE(DensitiesFor(fillType, 0, false, 20, 0));
}

TEST(TemplateEditRules, PointDialogProposals) {
    // The row to select: the preselected slot, else the one after the last defined slot.
    std::vector<bool> corners(35, false);
    for (int s = 0; s < 4; ++s)
        corners[s] = true;
    EXPECT_EQ(RowToSelect(corners, -1), 4);
    EXPECT_EQ(RowToSelect(corners, 11), 11);
    EXPECT_EQ(RowToSelect(std::vector<bool>(16, false), -1), 0);
    std::vector<bool> gap(35, false);
    // Only slot 7 is set, and the proposal is 8: empty slots before the last set one are not
    // offered.
    gap[7] = true;
    EXPECT_EQ(RowToSelect(gap, -1), 8);
    // Nothing follows the last slot, so there is no row to select.
    EXPECT_EQ(RowToSelect(std::vector<bool>(35, true), -1), -1);

    // Slot 9 proposes 20, 20, 85; slot 2 next turns a 20 into 50 and 80 and keeps the rate.
    MarkSearch shown = EmptyPositioningSlot(9, {0, 0, 0});
    // Packs the three values into one number for a single check: 20, 20 and 85 become 202085. This
    // reads clearly while the width and rate stay below 100.
    EXPECT_EQ(shown.length * 10000 + shown.width * 100 + shown.rate, 202085);
    shown = EmptyPositioningSlot(2, shown);
    EXPECT_EQ(shown.length * 10000 + shown.width * 100 + shown.rate, 508085);
    // Slot 4 has no proposal of its own, so zeros stay zeros.
    shown = EmptyPositioningSlot(4, {0, 0, 0});
    EXPECT_EQ(shown.length + shown.width + shown.rate, 0);
    // Check points: slot 0 45, another slot turns 45 into 60 and keeps anything else.
    EXPECT_EQ(EmptyCheckSlotRate(0, 60), 45);
    EXPECT_EQ(EmptyCheckSlotRate(1, 45), 60);
    EXPECT_EQ(EmptyCheckSlotRate(1, 70), 70);

    // The corners are passed lower right first and must come back sorted on each axis.
    const Rect r = OrderedCorners(300, 400, 100, 200);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 400);
}

TEST(TemplateEditRules, PointShapesAndMarkTypes) {
    EXPECT_EQ(ShapeIndexOfMark(1), 0);
    // Types 0 and 2 share shape 3, so the shape alone can't give the type back. That is why
    // MarkTypeOfShape also takes the stored type.
    EXPECT_EQ(ShapeIndexOfMark(0), 3);
    EXPECT_EQ(ShapeIndexOfMark(2), 3);
    // An empty stored value means the mark is new. Shape 0 gives type 1 and the others give 0,
    // except that shape 3 keeps a stored 2. Choosing shape 0 replaces even a stored 2, and no
    // selection, -1, gives 0.
    struct Case {
        int shape;
        std::optional<int> stored;
        int type;
    } cases[] = {
        {0, std::nullopt, 1},
        {1, std::nullopt, 0},
        {2, std::nullopt, 0},
        {3, std::nullopt, 0},
        {0, 1, 1},
        {3, 0, 0},
        {3, 2, 2}, // a feature area shown as "其他" stays one
        {0, 2, 1},
        {1, 1, 0},
        {-1, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkTypeOfShape(c.shape, c.stored), c.type) << c.shape << " " << c.stored.value_or(-9);
}

TEST(TemplateEditRules, SolidBoxOfABoxMark) {
    TImageArea image(60, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            image.getImgLine(y)[x] = x >= 20 && x <= 34 && y >= 10 && y <= 24 ? 10 : 245;
    // The speck and the pixel at x = 35 are both darker than the threshold of 128, yet the box
    // found must still end at 34 and not reach out to either.
    image.getImgLine(3)[5] = 0;    // a speck
    image.getImgLine(24)[35] = 60; // a ragged edge pixel
    image.threshold = 128;
    const auto corners = [](const Rect& r) { return std::make_tuple(r.left, r.top, r.right, r.bottom); };
    auto box = FindSolidBox(image, 0, 0, 60, 40);
    ASSERT_TRUE(box);
    // The corners are inclusive: the dark square runs from 20 to 34 across and from 10 to 24 down.
    EXPECT_EQ(corners(*box), std::make_tuple(20, 10, 34, 24));
    // The search starts inside the square, so the box begins at 25, 15 instead of the square's
    // real corner.
    box = FindSolidBox(image, 25, 15, 100, 100); // cut at the image's edge
    ASSERT_TRUE(box);
    EXPECT_EQ(corners(*box), std::make_tuple(25, 15, 34, 24));
    // Neither search meets the square: one starts right of its last column, 34, and the other
    // beyond the image's width of 60.
    EXPECT_FALSE(FindSolidBox(image, 40, 0, 20, 10));
    EXPECT_FALSE(FindSolidBox(image, 70, 0, 5, 5));
}

} // namespace
