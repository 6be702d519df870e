#include "recognition/TPaperPage.h"
#include "recognition/MarkMatch.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TemplateXml.h"
#include "tests/support/BoxMark.h"
#include "tests/support/SheetRenderer.h"

#include "image/CGxImage.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cstring>

namespace {

constexpr int kDpi = 200;
constexpr int kPageW = 1654; // A4 at 200 dpi
constexpr int kPageH = 2339;

// A check point: bars of the widths given, black first.
std::unique_ptr<TMbLocateImg> barsMark(int x, int y, const std::vector<int>& widths) {
    const int w = 120, h = 32;
    auto m = std::make_unique<TMbLocateImg>(w, h);
    for (int r = 0; r < h; ++r)
        std::memset(m->getImgLine(r), 255, w);
    int at = 2;
    bool black = true;
    for (int bw : widths) {
        for (int c = at; c < std::min(at + bw, w - 2) && black; ++c)
            for (int r = 2; r < h - 2; ++r)
                m->getImgLine(r)[c] = 0;
        at += bw;
        black = !black;
    }
    m->threshold = 128;
    m->x = x;
    m->y = y;
    m->ec = 1;
    m->emsg = "答题卡不符";
    return m;
}

// A feature area: a printed block of blobs, bars and text.
std::unique_ptr<TMbLocateImg> featureArea(int x, int y) {
    cv::Mat patch(120, 240, CV_8UC1, cv::Scalar(255));
    cv::RNG rng(11);
    for (int i = 0; i < 45; ++i) {
        const cv::Point c(rng.uniform(0, patch.cols), rng.uniform(0, patch.rows));
        const int r = rng.uniform(3, 14);
        if (i % 2 == 0)
            cv::circle(patch, c, r, cv::Scalar(rng.uniform(0, 100)), -1);
        else
            cv::rectangle(patch, cv::Rect(c.x, c.y, 2 * r, r), cv::Scalar(0), -1);
    }
    cv::putText(patch, "TERM 2026", cv::Point(20, 75), cv::FONT_HERSHEY_SIMPLEX, 1.0, cv::Scalar(0), 2);
    return ::featureArea(patch, x, y);
}

const std::vector<int> kBars = {8, 4, 4, 8, 12, 4, 4, 4, 8, 8, 4, 12, 4, 8, 6};
const std::vector<int> kOtherBars = {4, 8, 12, 4, 4, 8, 4, 12, 8, 4, 4, 8, 8, 6, 4};

// A one-page 200-dpi sheet with four corner box marks and check point 1.
// markSlots chooses the corners it keeps; moveX moves the top-right mark.
std::unique_ptr<TMbTemplate> sheet(std::vector<int> markSlots = {0, 1, 2, 3}, int moveX = 0,
                                   const std::vector<int>& bars = kBars) {
    auto tpl = std::make_unique<TMbTemplate>(1);
    tpl->dpi = kDpi;
    TMbPage& page = *tpl->page(0);
    const int w = 52, h = 40;
    const tagPOINT corners[4] = {
        {60, 60}, {kPageW - 60 - w, 60}, {60, kPageH - 60 - h}, {kPageW - 60 - w, kPageH - 60 - h}};
    for (int slot : markSlots)
        page.marks[slot] = boxMark(corners[slot].x + (slot == 1 ? moveX : 0), corners[slot].y, w, h, 6);
    page.checkPoints[0] = barsMark(900, 60, bars);
    return tpl;
}

std::unique_ptr<CGxImage> render(const TMbTemplate& tpl, double shiftX, double shiftY, double skew) {
    RenderOptions opt;
    opt.pageWidth = kPageW;
    opt.pageHeight = kPageH;
    opt.shiftX = shiftX;
    opt.shiftY = shiftY;
    opt.skewDegrees = skew;
    return std::make_unique<CGxImage>(SheetRenderer::render(tpl, 0, opt), true);
}

} // namespace

TEST(TPaperPage, ShiftedAndTurnedSheetIsCorrectedOntoItsTemplate) {
    auto tpl = sheet();
    TPaperPage page(render(*tpl, 7, -5, 0.4), 0, tpl.get());
    page.dx = 3; // a shift left by an earlier search is a starting guess only
    ASSERT_EQ(page.locateAndCorrect(tpl.get()), 0) << page.message;
    EXPECT_EQ(page.status, 0);
    EXPECT_EQ(page.dx, 0);
    EXPECT_EQ(page.dy, 0);
    EXPECT_GE(page.checkRate[0], 85);
    TMbPage& tpage = *tpl->page(0);
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        TMbLocateImg* m = tpage.marks[slot].get();
        tagPOINT at{0, 0};
        EXPECT_GE(locate(m, page.image.get(), m->x, m->y, 20, 20, &at), 85);
        EXPECT_LE(std::abs(at.x - m->x), 1);
        EXPECT_LE(std::abs(at.y - m->y), 1);
    }
    // The corners become reference points from which groups are placed.
    EXPECT_EQ(page.refPoints.size(), 4u);
}

TEST(TPaperPage, CorrectionFailures) {
    struct Case {
        const char* what;
        std::unique_ptr<TMbTemplate> recognise; // the template the page is read with
        std::unique_ptr<TMbTemplate> printed;   // the sheet as printed
        int code;
        const char* message;
    };
    const double moved = (kPageW - 120 - 52) * 0.05; // 5 % of the distance along the top edge
    Case cases[] = {
        {"one mark 5 % out of place", sheet(), sheet({0, 1, 2, 3}, -static_cast<int>(moved)), -1044,
         "找到的纠偏点异常，无法纠正图像"},
        {"no marks and no feature areas", sheet({}), sheet({}), -1006,
         "前6个纠偏点不到3个精度满足要求,无法纠正图像"},
        {"two box marks only", sheet({0, 3}), sheet({0, 3}), -1006,
         "前6个纠偏点不到3个精度满足要求,无法纠正图像"},
        {"another sheet's check point", sheet(), sheet({0, 1, 2, 3}, 0, kOtherBars), -1101, nullptr},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto img = render(*c.printed, 7, -5, 0.4);
        TImageArea* scanned = img.get();
        TPaperPage page(std::move(img), 0, c.recognise.get());
        EXPECT_EQ(page.locateAndCorrect(c.recognise.get()), c.code);
        EXPECT_EQ(page.status, c.code);
        if (c.message) {
            EXPECT_EQ(page.message, c.message);
            EXPECT_EQ(page.image.get(), scanned); // the page keeps its image as scanned
        } else {
            EXPECT_EQ(page.message,
                      "第1检查点精度太低(" + std::to_string(page.checkRate[0]) + "):答题卡不符");
            EXPECT_LT(page.checkRate[0], 85);
            EXPECT_NE(page.image.get(), scanned); // corrected before the check
        }
        destroyPaperPage(&page);
        EXPECT_EQ(page.image, nullptr);
    }
}

TEST(TPaperPage, MissingInputAndPagesOutOfRange) {
    auto tpl = std::make_unique<TMbTemplate>(15);
    TPaperPage empty;
    EXPECT_EQ(empty.locateAndCorrect(tpl.get()), -1001); // no image
    EXPECT_EQ(empty.initOmrGroups(nullptr), -1001);

    TPaperPage page(std::make_unique<TImageArea>(10, 10), 14, tpl.get());
    EXPECT_EQ(page.locateAndCorrect(tpl.get()), 1); // nothing done
    EXPECT_EQ(page.initOmrGroups(tpl.get()), -1002);
    page.pageno = -1;
    EXPECT_EQ(page.initOmrGroups(tpl.get()), -1002);
    EXPECT_EQ(page.locateAndCorrect(tpl.get()), -1001);
    EXPECT_EQ(page.paperOmrGroupNum, 0);
}

TEST(TPaperPage, GroupsFollowTheTemplatePageAndAreFreedWithIt) {
    TMbTemplate tpl(2);
    TMbPage& tpage = *tpl.page(1);
    for (const char* name : {"S#1-5", "QK"}) {
        auto def = std::make_unique<TOmrGroupDef>(5, 4);
        def->ogname = name;
        tpage.groups.push_back(std::move(def));
    }
    tpage.pageNoGroup = std::make_unique<TOmrGroupDef>(1, 2);
    tpage.pageNoGroup->ogname = "PNO";

    TPaperPage page(std::make_unique<TImageArea>(100, 100), 1, &tpl);
    page.dx = 4;
    page.dy = -2;
    ASSERT_EQ(page.initOmrGroups(&tpl), 0);
    EXPECT_EQ(tpl.currentPage, 1);
    ASSERT_EQ(page.paperOmrGroupNum, 2);
    ASSERT_EQ(page.groups.size(), 2u);
    EXPECT_EQ(page.groups[1]->ogname, "QK");
    EXPECT_EQ(page.groups[1]->definition, tpage.groups[1].get());
    EXPECT_EQ(page.groups[0]->page, &page);
    EXPECT_EQ(page.groups[0]->image, page.image.get());
    EXPECT_EQ(page.groups[0]->dx, 4);
    EXPECT_EQ(page.groups[0]->dy, -2);
    ASSERT_NE(page.pageNoGroup, nullptr);
    EXPECT_EQ(page.pageNoGroup->ogname, "PNO");

    // A screen that keeps the image takes it out before the page goes.
    std::unique_ptr<TImageArea> kept = std::move(page.image);
    page.release();
    EXPECT_TRUE(page.groups.empty());
    EXPECT_EQ(page.paperOmrGroupNum, 0);
    EXPECT_EQ(page.pageNoGroup, nullptr);
    page.release(); // releasing twice is harmless
    destroyPaperPage(&page);
    EXPECT_EQ(kept->getWidth(), 100);
}

TEST(TPaperPage, MarkDistances) {
    using Points = std::vector<tagPOINT>;
    struct Case {
        const char* what;
        Points tpl, img;
        bool consistent;
    };
    const Case cases[] = {
        {"same distances", {{0, 0}, {1000, 0}, {0, 1000}}, {{5, 5}, {1005, 5}, {5, 1005}}, true},
        {"exactly 3 % longer", {{0, 0}, {1000, 0}}, {{0, 0}, {1030, 0}}, true},
        {"just over 3 %", {{0, 0}, {1000, 0}}, {{0, 0}, {1031, 0}}, false},
        {"two marks at one template place", {{10, 10}, {10, 10}}, {{10, 10}, {12, 10}}, false},
        {"a single pair", {{0, 0}}, {{0, 0}}, false},
        {"lists of different length", {{0, 0}, {100, 0}}, {{0, 0}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPaperPage::checkMarkDistances(c.tpl, c.img), c.consistent) << c.what;
}

TEST(TPaperPage, NearestReferencePoint) {
    TPaperPage page;
    // At the same raw distance a box mark or strip block beats another mark, whose
    // distance counts 1.2 times; between equals the first wins.
    page.refPoints = {{110, 100, TRefPoint::kOtherMark, 9},
                      {90, 100, TRefPoint::kBoxMark, 1},
                      {100, 110, TRefPoint::kStripBlock, 2},
                      {100, 90, TRefPoint::kBoxMark, 3}};
    const int nearest = page.nearestReferencePoint(101, 101);
    ASSERT_GE(nearest, 0);
    EXPECT_EQ(page.refPoints[nearest].id, 1);
    page.refPoints.clear();
    EXPECT_EQ(page.nearestReferencePoint(0, 0), -1);
}

TEST(MarkMatch, RateAtEdgesAndCachedMatrix) {
    auto m = boxMark(0, 0, 20, 10, 3);
    TImageArea img(100, 50);
    for (int r = 0; r < 50; ++r)
        std::memset(img.getImgLine(r), 255, 100);
    img.threshold = 128;
    EXPECT_EQ(rateAt(m.get(), nullptr, 0, 0, 100), 0);
    EXPECT_EQ(rateAt(m.get(), &img, -1, 0, 100), -1);
    EXPECT_EQ(rateAt(m.get(), &img, 81, 0, 100), -2); // one pixel past the right edge
    EXPECT_GT(rateAt(m.get(), &img, 80, 40, 100), 0);

    cv::Mat first = toMat(m.get());
    ASSERT_EQ(first.rows, 10);
    cv::Mat second = toMat(m.get());
    EXPECT_EQ(first.data, second.data); // built once, then shared
}

TEST(MarkMatch, FindMarkWidensItsReachAndRestoresIt) {
    // A box mark printed 380 pixels right of its place: found only with the third
    // reach (40 + 400).
    auto m = boxMark(400, 100, 40, 30, 5);
    m->reachX = m->reachY = 40;
    TImageArea img(1400, 400);
    for (int r = 0; r < 400; ++r)
        std::memset(img.getImgLine(r), 255, 1400);
    img.threshold = 128;
    img.clearRect(785, 105, 814, 124, 0);
    tagPOINT at{0, 0};
    int rate = 0;
    EXPECT_TRUE(findMark(m.get(), &img, 0, 0, 3, &at, &rate));
    EXPECT_GE(rate, 85);
    EXPECT_EQ(at.x, 780);
    EXPECT_EQ(at.y, 100);
    EXPECT_EQ(m->reachX, 40);
    EXPECT_FALSE(findMark(m.get(), &img, 0, 0, 2, &at, &rate));
}

TEST(TPaperPage, GroupFallsBackToTheNearestFoundReferencePoint) {
    auto printed = sheet();
    auto tpl = sheet();
    // Slot 9 holds a mark the sheet does not carry.
    tpl->page(0)->marks[9] = boxMark(700, 1200, 52, 40, 6);
    tpl->page(0)->marks[9]->type = 0;
    TPaperPage page(render(*printed, 7, -5, 0.4), 0, tpl.get());
    ASSERT_EQ(page.locateAndCorrect(tpl.get()), 0) << page.message;
    ASSERT_EQ(page.refPoints.size(), 5u);

    TOmrGroupDef def(2, 2);
    def.x = 100;
    def.y = 150;
    def.ax = {0, 9, 20, 29};
    def.ay = {0, 9, 20, 29};
    def.markChoice = 9;
    TOmrGroup group(2, 2);
    group.initFromDefinition(&def);
    EXPECT_TRUE(page.placeGroup(&group));
    EXPECT_EQ(group.markIndex, 0);        // the top-left corner, nearest to the group
    EXPECT_EQ(page.refPoints.size(), 4u); // the missing mark stays removed
    EXPECT_LE(std::abs(group.dx), 1);
    EXPECT_LE(std::abs(group.dy), 1);
}

TEST(TPaperPage, OneBoxMarkAndOneFeatureAreaCorrectThePage) {
    auto tpl = sheet({0});
    tpl->page(0)->marks[9] = featureArea(700, 1000);
    auto img = render(*tpl, 7, -5, 0.4);
    TImageArea* scanned = img.get();
    TPaperPage page(std::move(img), 0, tpl.get());
    ASSERT_EQ(page.locateAndCorrect(tpl.get()), 0) << page.message;
    EXPECT_NE(page.image.get(), scanned);
    TMbLocateImg* corner = tpl->page(0)->marks[0].get();
    tagPOINT at{0, 0};
    EXPECT_GE(locate(corner, page.image.get(), corner->x, corner->y, 20, 20, &at), 85);
    EXPECT_LE(std::abs(at.x - corner->x), 1);
    EXPECT_LE(std::abs(at.y - corner->y), 1);
}

// A feature area is described once for its template, not again on every page.
TEST(TPaperPage, FeatureAreaKeypointsAreFoundOncePerTemplate) {
    auto tpl = sheet({0});
    tpl->page(0)->marks[9] = featureArea(700, 1000);
    prepareFeatureAreas(tpl.get());
    const auto kept = tpl->page(0)->marks[9]->keypoints;
    ASSERT_TRUE(kept);
    EXPECT_GE(kept->keypoints().size(), 4u);
    for (int run = 0; run < 2; ++run) {
        TPaperPage page(render(*tpl, 7, -5, 0.4), 0, tpl.get());
        ASSERT_EQ(page.locateAndCorrect(tpl.get()), 0) << page.message;
        EXPECT_EQ(tpl->page(0)->marks[9]->keypoints, kept);
        TMbLocateImg* corner = tpl->page(0)->marks[0].get();
        tagPOINT at{0, 0};
        EXPECT_GE(locate(corner, page.image.get(), corner->x, corner->y, 20, 20, &at), 85);
        EXPECT_LE(std::abs(at.x - corner->x), 1);
        EXPECT_LE(std::abs(at.y - corner->y), 1);
    }
}

// Point sets from which no affine correction can be computed fail the page
// instead of leaving it uncorrected as if it had been straightened.
TEST(TPaperPage, DegeneratePointSetsFailTheCorrection) {
    // Three box marks found in one line along the top edge.
    auto inLine = sheet({0, 1});
    inLine->page(0)->marks[4] = boxMark(700, 60, 52, 40, 6);
    auto img = render(*inLine, 7, -5, 0);
    TImageArea* scanned = img.get();
    TPaperPage page(std::move(img), 0, inLine.get());
    EXPECT_EQ(page.locateAndCorrect(inLine.get()), -1044);
    EXPECT_EQ(page.status, -1044);
    EXPECT_EQ(page.message, "找到的纠偏点异常，无法纠正图像");
    EXPECT_EQ(page.image.get(), scanned);
    destroyPaperPage(&page);

    // One box mark and a feature area that is found but keeps no pair inside
    // its outline: one pair in all.
    auto sparse = sheet({0});
    cv::Mat patch(120, 240, CV_8UC1, cv::Scalar(255));
    for (int i = 0; i < 5; ++i)
        cv::circle(patch, {24 + 48 * i, 60}, 4 + 2 * i, cv::Scalar(0), -1);
    sparse->page(0)->marks[9] = featureArea(patch, 700, 1000);
    img = render(*sparse, 7, -5, 0.4);
    scanned = img.get();
    TPaperPage few(std::move(img), 0, sparse.get());
    EXPECT_EQ(few.locateAndCorrect(sparse.get()), -1004);
    EXPECT_EQ(few.status, -1004);
    EXPECT_EQ(few.message, "特征区域检测失败，请调整模板，特征区域最好大一些，特征明显一些。");
    EXPECT_EQ(few.image.get(), scanned);
    destroyPaperPage(&few);
}

TEST(TPaperPage, StripBlocksBecomeReferencePoints) {
    // The committed sheet carries a strip of 8 blocks down its left edge.
    auto tpl = loadTemplateFile(supportTemplatePath("sheet1.mb"));
    RenderOptions opt;
    opt.shiftX = -4;
    opt.shiftY = 6;
    opt.skewDegrees = -0.3;
    TPaperPage page(std::make_unique<CGxImage>(SheetRenderer::render(*tpl, 0, opt), true), 0, tpl.get());
    ASSERT_EQ(page.locateAndCorrect(tpl.get()), 0) << page.message;
    ASSERT_NE(page.strips[0], nullptr);
    EXPECT_EQ(page.strips[0]->num, 8);
    const tagRECT& want = tpl->page(0)->strips[0]->blocks[3];
    const tagRECT& got = page.strips[0]->blocks[3];
    EXPECT_LE(std::abs(got.left - want.left), 1);
    EXPECT_LE(std::abs(got.top - want.top), 1);

    int blocks = 0, marks = 0, firstBlock = -1;
    for (std::size_t i = 0; i < page.refPoints.size(); ++i) {
        const TRefPoint& p = page.refPoints[i];
        if (p.kind == TRefPoint::kStripBlock) {
            firstBlock = firstBlock < 0 ? static_cast<int>(i) : firstBlock;
            ++blocks;
        } else {
            ++marks;
            EXPECT_NE(p.id, 6); // the page-number mark moves from page to page
        }
    }
    EXPECT_EQ(blocks, 8);
    EXPECT_EQ(marks, 5); // four corners and the page-number leader
    ASSERT_GE(firstBlock, 0);
    EXPECT_TRUE(page.acceptReferencePoint(static_cast<std::size_t>(firstBlock)));
    EXPECT_EQ(page.referenceFoundY(page.refPoints[firstBlock]), page.strips[0]->blocks[0].top);
}
