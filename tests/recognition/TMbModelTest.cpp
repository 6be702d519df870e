/*
 * Checks the in-memory model of a sheet template: groups on a page, settings passed from the
 * template to its pages, mark names and cut-outs, and block lists. The objects are built directly,
 * without a template file. Ownership matters throughout: a page owns its groups through unique_ptr
 * but only points at its picture, and a cut mark keeps a pointer to the image it came from.
 */
#include "recognition/TMbTemplate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::unique_ptr<TOmrGroupDef> group(const std::string& name, int omrType) {
    auto g = std::make_unique<TOmrGroupDef>();
    g->ogname = name;
    g->omrType = omrType;
    return g;
}

} // namespace

TEST(TMbPage, FindGroupByNameAndThePageNumberAliases) {
    TMbPage page;
    page.groups.push_back(group("PNO", 1)); // a vector entry named PNO is not the page-number group
    page.groups.push_back(group("KSH", 2));
    EXPECT_EQ(page.findGroup("page"), nullptr);
    EXPECT_EQ(page.findGroup("Pno"), nullptr);
    EXPECT_EQ(page.findGroupSlot("PNO"), nullptr);
    EXPECT_EQ(page.findGroup("ksh"), page.groups[1].get());

    page.pageNoGroup = group("PNO", 1);
    EXPECT_EQ(page.findGroup("page"), page.pageNoGroup.get());
    EXPECT_EQ(page.findGroup("Pno"), page.pageNoGroup.get());
    EXPECT_EQ(page.findGroup("nothing"), nullptr);

    // The slot is an element of page.groups, so it must not be used once groups are added or
    // removed.
    auto* slot = page.findGroupSlot("KSH");
    ASSERT_NE(slot, nullptr);
    *slot = group("KSH", 2); // the template maker replaces a group in place
    EXPECT_EQ(page.findGroup("KSH"), slot->get());

    TOmrGroupDef* ksh = page.findGroup("KSH");
    // taken now owns the group and keeps ksh alive, so the second removal asks for a real group
    // that is no longer on the page, and gets null.
    auto taken = page.removeGroup(ksh);
    EXPECT_EQ(taken.get(), ksh);
    EXPECT_EQ(page.findGroup("KSH"), nullptr);
    EXPECT_EQ(page.removeGroup(ksh), nullptr);
}

// The key is the part before "." or ":", so S#1.1 and S#1.2 share one. QK with type 7 is passed
// over. The result is the number of keys added, 3, not the size of the list, 4.
TEST(TMbPage, QuestionGroupKeysAreDistinctAndInPageOrder) {
    TMbPage page;
    page.groups.push_back(group("S#1.1", 5));
    page.groups.push_back(group("QK", 7));
    page.groups.push_back(group("S#1.2", 5));
    page.groups.push_back(group("M#2", 6));
    page.groups.push_back(group("T5:1", 10));
    page.groups.push_back(group("T5:2", 10));
    std::vector<std::string> keys{"kept"};
    EXPECT_EQ(page.listQuestionGroupNames(keys), 3);
    EXPECT_EQ(keys, (std::vector<std::string>{"kept", "S#1", "M#2", "T5"}));
}

// Mode 1 turns the flag on and mode 2 flips it; a selection value of 7 is stored as 1. Only
// marks[3] is filled, so the calls also have to cope with empty slots.
TEST(TMbPage, EditorFlagModes) {
    TMbPage page;
    page.groups.push_back(group("A", 5));
    page.pageNoGroup = group("PNO", 1);
    page.marks[3] = std::make_unique<TMbLocateImg>();
    page.setGroupsShown(1);
    EXPECT_EQ(page.groups[0]->shown, 1);
    EXPECT_EQ(page.pageNoGroup->shown, 1);
    page.setGroupsShown(2);
    EXPECT_EQ(page.groups[0]->shown, 0);
    page.setGroupsSelected(7);
    EXPECT_EQ(page.pageNoGroup->selected, 1);
    page.setGroupsSelected(0);
    EXPECT_EQ(page.pageNoGroup->selected, 0);
    page.setMarksShown(2);
    EXPECT_EQ(page.marks[3]->shown, 1);
    page.setMarksShown(2);
    EXPECT_EQ(page.marks[3]->shown, 0);
}

TEST(TMbTemplate, NewPagesTakeTheTemplateSettings) {
    TMbTemplate t(3);
    EXPECT_EQ(t.pageCount, 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(t.page(i), nullptr);
        EXPECT_EQ(t.page(i)->dpi, 150);
    }
    t.dpi = 200;
    t.dup = 2;
    t.minAngle = 0.7;
    t.minZoom = 6.9;
    // Pages keep their own copies of the settings, so changes to the template reach them through
    // this call. The page's minZoom is a whole number, and 6.9 becomes 6.
    t.copySettingsToPages();
    EXPECT_EQ(t.page(2)->dpi, 200);
    EXPECT_EQ(t.page(2)->dup, 2);
    EXPECT_DOUBLE_EQ(t.page(2)->minAngle, 0.7);
    EXPECT_EQ(t.page(2)->minZoom, 6);
    EXPECT_EQ(t.page(3), nullptr);
    EXPECT_EQ(TMbTemplate(40).pageCount, 15);
}

TEST(TMbTemplate, PageImagesOutliveTheTemplateUnlessFreedFirst) {
    auto picture = std::make_unique<TImageArea>(8, 8);
    {
        TMbTemplate t(1);
        t.page(0)->image = picture.get();
    }
    EXPECT_EQ(picture->getWidth(), 8) << "deleting a template leaves page pictures alone";

    TMbTemplate t(2);
    t.page(1)->image = new TImageArea(4, 4);
    t.freePageImages(); // ASan reports a leak if this did not delete it
    EXPECT_EQ(t.page(1)->image, nullptr);
    t.freePages();
    // freePages drops the pages but leaves the count, so page() can return null for an index below
    // pageCount.
    EXPECT_EQ(t.pageCount, 2);
    EXPECT_EQ(t.page(0), nullptr);
}

TEST(TMbLocateImg, MarkNamesAndDescriptions) {
    EXPECT_EQ(TMbLocateImg::markNameOf(0, 0), "左上角");
    EXPECT_EQ(TMbLocateImg::markNameOf(7, 0), "页码前导");
    EXPECT_EQ(TMbLocateImg::markNameOf(8, 0), "纠偏点");
    EXPECT_EQ(TMbLocateImg::markNameOf(3, TMbLocateImg::kCheckPointKind), "检查点");
    EXPECT_EQ(TMbLocateImg::describeMark(nullptr, 9, 0), "A. 纠偏点(未定义)");
    EXPECT_EQ(TMbLocateImg::describeMark(nullptr, 0, 10), "1. 检查点(未定义)");

    TMbLocateImg mark(10, 4);
    mark.name = "左上角";
    mark.x = 50;
    mark.y = 60;
    mark.type = 1;
    // The corners are inclusive: 50 + 10 - 1 = 59 and 60 + 4 - 1 = 63. The type follows the
    // semicolon.
    EXPECT_EQ(TMbLocateImg::describeMark(&mark, 0, 0), "1. 左上角(50,60,59,63;1)");
    // Index 9 is labelled A, so 8 and 9 lie on either side of the change from digits to letters.
    for (int i : {0, 8, 9, 20})
        EXPECT_EQ(TMbLocateImg::markLabelToIndex(TMbLocateImg::markLabelOf(i)), i);
    EXPECT_EQ(TMbLocateImg::markLabelOf(10), 'B');
}

TEST(TMbLocateImg, CutMarkImageStaysInsideItsSource) {
    TImageArea src(30, 20);
    // The value gives away the pixel's place in the cut; the largest, 19 * 10 + 29 = 219, still
    // fits a byte.
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 30; ++c)
            src.getImgLine(r)[c] = static_cast<unsigned char>(r * 10 + c);
    src.threshold = 77;
    // From (25,15) only 30 - 25 columns and 20 - 15 rows are left, so 100 x 100 shrinks to 5 x 5.
    // A start outside the image is refused with null, not clipped.
    auto m = TMbLocateImg::cutMarkImage(&src, 25, 15, 100, 100, 2);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getWidth(), 5);
    EXPECT_EQ(m->getHeight(), 5);
    EXPECT_EQ(m->getImgLine(0)[0], 15 * 10 + 25);
    EXPECT_EQ(m->getImgLine(4)[4], 19 * 10 + 29);
    EXPECT_EQ(m->threshold, 77);
    EXPECT_EQ(m->type, 2);
    EXPECT_EQ(m->source, &src);
    EXPECT_EQ(TMbLocateImg::cutMarkImage(nullptr, 0, 0, 5, 5, 0), nullptr);
    EXPECT_EQ(TMbLocateImg::cutMarkImage(&src, 30, 0, 5, 5, 0), nullptr);
    EXPECT_EQ(TMbLocateImg::cutMarkImage(&src, -1, 0, 5, 5, 0), nullptr);
    EXPECT_EQ(TMbLocateImg().threshold, 0);
}

TEST(TMbDwt, BlocksParseAndSizeRange) {
    TMbDwt s;
    s.num = 2;
    ASSERT_EQ(s.parseBlocks("1,2,3,4,50;5,6,9,8,60;junk"), 1);
    ASSERT_EQ(s.blocks.size(), 2u);
    EXPECT_EQ(s.blocks[1].left, 5);
    EXPECT_EQ(s.blocks[1].bottom, 8);
    EXPECT_EQ(s.densities, (std::vector<int>{50, 60}));
    int a, b, c, d;
    // Gives the smallest width and height, then the largest. Edges are inclusive, so the blocks
    // measure 3 x 3 and 5 x 3.
    s.blockSizeRange(a, b, c, d);
    EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{3, 3, 5, 3}));

    auto shape = s.copyShape();
    EXPECT_EQ(shape->num, 2);
    EXPECT_EQ(shape->blocks.size(), 2u);
    EXPECT_EQ(shape->blocks[1].left, 0);

    TMbDwt e;
    // Without blocks the smallest sizes come out above the largest, 9999 against 0, which a caller
    // can use to spot the empty case.
    e.blockSizeRange(a, b, c, d);
    EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{9999, 9999, 0, 0}));
    EXPECT_EQ(e.parseBlocks("1,2,3,4,5;"), 0) << "num 0 reads nothing";
    e.num = 1;
    EXPECT_EQ(e.parseBlocks(""), 0);
    EXPECT_LT(e.parseBlocks("1,2,3,4,5"), 0) << "no closing ;";
    EXPECT_LT(e.parseBlocks("1,2,3;"), 0) << "missing fields";
    e.num = 2000000000;
    EXPECT_LT(e.parseBlocks("1,2,3,4,5;"), 0) << "a count the text cannot hold";
    EXPECT_TRUE(e.blocks.empty());
}
