// Pixel matching of small template images.
#include "image/PatchMatch.h"
#include "image/CGxImage.h"
#include "image/TImageArea.h"
#include "recognition/TMbLocateImg.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TemplateXml.h"
#include "tests/support/SheetRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// Black-and-white noise, one byte per pixel, threshold 128.
std::unique_ptr<TImageArea> noise(int w, int h, unsigned seed) {
    // The fixed seed gives the same image on every run, so the expected scores stay stable.
    std::unique_ptr<TImageArea> img(TImageArea::create(w, h));
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->getImgLine(y)[x] = rng() % 2 ? 255 : 0;
    // A pixel is black when its byte is below the threshold. A new image has -1, under which
    // nothing is black, so without this line any two noise images would agree fully.
    img->threshold = 128;
    return img;
}

// The caller owns the new patch. No threshold is set on it here, so the tests need clip to carry
// over the page's 128; at -1 an inverted patch would not score 0.
std::unique_ptr<TImageArea> cut(TImageArea& img, int x, int y, int w, int h) {
    std::unique_ptr<TImageArea> patch(img.clip(x, y, w, h));
    return patch;
}

// Swaps 0 and 255, so at threshold 128 each pixel of these rows disagrees with the place it was
// cut from.
void invertRows(TImageArea& img, int first, int count) {
    for (int y = first; y < first + count; ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            img.getImgLine(y)[x] = 255 - img.getImgLine(y)[x];
}

} // namespace

TEST(PatchMatch, AgreementOfAPatchLaidOnThePage) {
    auto img = noise(100, 80, 1);
    auto patch = cut(*img, 30, 20, 16, 12);
    EXPECT_EQ(calcMatchRate(img.get(), 30, 20, patch.get(), 100), 100);

    auto inverted = cut(*img, 30, 20, 16, 12);
    invertRows(*inverted, 0, 12);
    EXPECT_EQ(calcMatchRate(img.get(), 30, 20, inverted.get(), 100), 0);

    // Two wrong rows of twelve: 83 when compared whole, 0 when the comparison
    // stops at 10 % disagreement after the second row.
    auto topWrong = cut(*img, 30, 20, 16, 12);
    invertRows(*topWrong, 0, 2);
    // Ten of twelve rows agree: 160 of 192 pixels, and 16000 / 192 is 83 in whole numbers.
    EXPECT_EQ(calcMatchRate(img.get(), 30, 20, topWrong.get(), 100), 83);
    // After one row 16 * 100 / 192 = 8 is within the limit of 10; after two, 32 * 100 / 192 = 16
    // is over it. No pixel has agreed by then, hence 0.
    EXPECT_EQ(calcMatchRate(img.get(), 30, 20, topWrong.get(), 10), 0);

    // Off the page pixels disagree; nothing is read there.
    EXPECT_EQ(calcMatchRate(img.get(), 92, 20, patch.get(), 100) <= 50, true);
    // Here no pixel lies on the page. The placement before keeps columns 92 to 99, 8 of the
    // patch's 16, so 50 is the most it can score.
    EXPECT_EQ(calcMatchRate(img.get(), -1000, -1000, patch.get(), 100), 0);
}

TEST(PatchMatch, BinaryImagesCompareBytes) {
    auto img = noise(40, 30, 2);
    auto patch = cut(*img, 5, 5, 10, 10);
    // Another shade of black: the same for the threshold, not byte for byte.
    for (int x = 0; x < 10; ++x)
        if (patch->getImgLine(0)[x] == 0)
            patch->getImgLine(0)[x] = 10;
    // Both images are still marked as 8 bits, so the threshold decides, and 10 and 0 are both
    // black under 128.
    EXPECT_EQ(calcMatchRateBinary(img.get(), 5, 5, patch.get(), 100), 100);
    img->bitCount = 1;
    patch->bitCount = 1;
    EXPECT_LT(calcMatchRateBinary(img.get(), 5, 5, patch.get(), 100), 100);
}

TEST(PatchMatch, BestMatchNearTheExpectedPlace) {
    auto img = noise(120, 90, 3);
    auto patch = cut(*img, 60, 40, 14, 10);
    tagPOINT pos{-1, -1};
    // The window runs from p - reach + 1 to p + reach + 1: x 46 to 66 and y 28 to 48, which holds
    // 60,40.
    EXPECT_EQ(findBestMatch(img.get(), 55, 37, 10, 10, patch.get(), 100, 100, &pos), 100);
    EXPECT_EQ(pos.x, 60);
    EXPECT_EQ(pos.y, 40);

    // Corners, searched with reaches that go past the page.
    auto corner = cut(*img, 0, 0, 14, 10);
    EXPECT_EQ(findBestMatch(img.get(), 3, 2, 30, 30, corner.get(), 100, 100, &pos), 100);
    EXPECT_EQ(pos.x, 0);
    EXPECT_EQ(pos.y, 0);
    auto farCorner = cut(*img, 106, 80, 14, 10);
    // A window that passes the far edge is moved back onto the page, not cut to nothing: x 66 to
    // 106 and y 40 to 80, so the corner is the last placement tried.
    EXPECT_EQ(findBestMatch(img.get(), 200, 200, 20, 20, farCorner.get(), 100, 100, &pos), 100);
    EXPECT_EQ(pos.x, 106);
    EXPECT_EQ(pos.y, 80);

    // A patch larger than the page has no place on it.
    auto big = noise(200, 100, 4);
    // Starting from 5,5 shows that the search writes 0,0 itself when it finds no place.
    pos = {5, 5};
    EXPECT_EQ(findBestMatch(img.get(), 0, 0, 10, 10, big.get(), 100, 100, &pos), 0);
    EXPECT_EQ(pos.x, 0);
    EXPECT_EQ(pos.y, 0);
}

// The fast searches against a plain pixel-by-pixel reading of the same rule.
namespace {

// Compares page pixel x,y with patch column j, row i, without bounds checks, so the caller must
// rule out places off the page first. At threshold 128, bytes 0 and 10 agree as black but differ
// when bytes is set.
bool blackOrEqual(TImageArea& img, TImageArea& patch, int x, int y, int j, int i, bool bytes) {
    const int a = img.getImgLine(y)[x], b = patch.getImgLine(i)[j];
    return bytes ? a == b : (a < img.threshold) == (b < patch.threshold);
}

// Slow but plain statement of the scoring rule. The score is the agreeing pixels over the whole
// patch area, rounded down, even when the comparison stops early. Bytes are compared only if the
// caller asks for it and both images are marked as 1 bit.
int referenceRate(TImageArea& img, int x, int y, TImageArea& patch, int maxMismatch, bool binary) {
    const bool bytes = binary && img.bitCount == 1 && patch.bitCount == 1;
    const long long area = static_cast<long long>(patch.getWidth()) * patch.getHeight();
    long long agree = 0, disagree = 0;
    for (int i = 0; i < patch.getHeight(); ++i) {
        for (int j = 0; j < patch.getWidth(); ++j) {
            const int px = x + j, py = y + i;
            const bool inside = px >= 0 && py >= 0 && px < img.getWidth() && py < img.getHeight();
            if (inside && blackOrEqual(img, patch, px, py, j, i, bytes))
                ++agree;
            else
                ++disagree;
        }
        // Checked after whole rows only, and rounded down: with 207 pixels and limit 0, two wrong
        // pixels give 200 / 207 = 0 and pass, three give 1 and stop. Limit -1 stops after the
        // first row in any case, 100 or more never does.
        if (disagree * 100 / area > maxMismatch)
            break;
    }
    return static_cast<int>(agree * 100 / area);
}

// Scans placements row by row from the top left, which fixes the winner among equals. pos stays
// 0,0 if nothing scores above 0.
int referenceBest(TImageArea& img, int x, int y, int reachX, int reachY, TImageArea& patch, int maxMismatch,
                  int target, tagPOINT& pos) {
    // Gives the first and last placement along one axis. Length 120, patch 14, p 55 and reach 10
    // give first 46, edge 79 and last 66.
    auto range = [](int len, int plen, int p, int reach, int& first, int& last) {
        first = std::max(p - reach + 1, 0);
        int edge = plen + 2 * reach + first - 1;
        // Past the end, the window is rebuilt backwards from the edge and can start before p -
        // reach + 1. With p 200 and reach 20 on that axis it becomes 66 to 106.
        if (edge >= len) {
            edge = len - 1;
            first = std::max(len - 2 * reach - plen, 0);
        }
        // For a patch longer than the page this is negative, so the scan loops do not run and the
        // score stays 0.
        last = std::min(edge - plen + 1, len - plen);
    };
    int x0, x1, y0, y1, best = 0;
    range(img.getWidth(), patch.getWidth(), x, reachX, x0, x1);
    range(img.getHeight(), patch.getHeight(), y, reachY, y0, y1);
    pos = {0, 0};
    for (int py = y0; py <= y1; ++py) {
        int rowBest = 0;
        for (int px = x0; px <= x1; ++px) {
            const int score = referenceRate(img, px, py, patch, maxMismatch, true);
            rowBest = std::max(rowBest, score);
            // Strictly greater, so the first of several equal placements wins.
            if (score > best) {
                best = score;
                pos = {px, py};
            }
            // Ends the row on the spot; the check on rowBest below then ends the whole search.
            // Target 0 is met by the first placement, whatever its score.
            if (score >= target)
                break;
        }
        if (rowBest >= target)
            break;
    }
    return best;
}

enum class Pixels { Grey, BlackWhite, ThreeValues };

// Sets no threshold, so callers must do it before comparing. The marking as 1 bit for the two
// kinds that are not grey is what lets the byte rule apply; of the three values, 0 and 10 are
// where the two rules part.
std::unique_ptr<TImageArea> pixels(int w, int h, Pixels kind, unsigned seed) {
    std::unique_ptr<TImageArea> img(TImageArea::create(w, h));
    std::mt19937 rng(seed);
    const unsigned char three[] = {0, 10, 255};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->getImgLine(y)[x] = kind == Pixels::Grey         ? rng() % 256
                                    : kind == Pixels::BlackWhite ? (rng() % 3 ? 255 : 0)
                                                                 : three[rng() % 3];
    img->bitCount = kind == Pixels::Grey ? 8 : 1;
    return img;
}

struct FastCase {
    const char* name;
    Pixels kind;
    int patchW, patchH;
    // Kept apart because each image is judged by its own threshold: -1 makes nothing black, 300 is
    // above any byte and makes everything black.
    int imageThreshold, patchThreshold;
    enum { AsCut, Blank, TwoValues } patchValues; // blank: one byte value; two: 10 made 0
};

} // namespace

// Runs f once under each way of searching the processor has, and goes back to the default.
template <class F> void underEverySearch(F f) {
    // The value returned for the highest request is taken as the strongest way usable here, and
    // bounds the loop.
    const PatchSearch strongest = setPatchSearch(PatchSearch::Avx512);
    for (PatchSearch how :
         {PatchSearch::Plain, PatchSearch::Pruned, PatchSearch::Avx2, PatchSearch::Avx512}) {
        // Relies on the enum values rising from the weakest way to the strongest.
        if (static_cast<int>(how) > static_cast<int>(strongest))
            break;
        setPatchSearch(how);
        SCOPED_TRACE(testing::Message() << "search way " << static_cast<int>(how));
        f();
    }
    // The chosen way stays in force between calls, so later tests depend on this reset. A failed
    // ASSERT inside f only returns from f, so this line is still reached.
    setPatchSearch(strongest);
}

static void fastSearchesScoreAsThePlainRule() {
    const FastCase cases[] = {
        {"grey, same threshold", Pixels::Grey, 23, 9, 128, 128, FastCase::AsCut},
        {"grey, thresholds apart", Pixels::Grey, 70, 8, 90, 170, FastCase::AsCut},
        {"grey, nothing black on the page", Pixels::Grey, 64, 6, -1, 128, FastCase::AsCut},
        {"grey, all black in the patch", Pixels::Grey, 17, 7, 128, 300, FastCase::AsCut},
        {"black and white", Pixels::BlackWhite, 130, 7, 128, 128, FastCase::AsCut},
        {"black and white, blank patch", Pixels::BlackWhite, 40, 6, 128, 128, FastCase::Blank},
        {"three byte values", Pixels::ThreeValues, 81, 5, 128, 128, FastCase::AsCut},
        {"two byte values in the patch, three on the page", Pixels::ThreeValues, 30, 5, 128, 128,
         FastCase::TwoValues},
        {"wide patch", Pixels::BlackWhite, 200, 5, 128, 128, FastCase::AsCut},
    };
    const int mismatches[] = {-1, 0, 5, 15, 40, 100, 150};
    for (const FastCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto img = pixels(230, 40, c.kind, 11);
        img->threshold = c.imageThreshold;
        // Cut from the page with some pixels changed, so that good matches exist.
        std::unique_ptr<TImageArea> patch(img->clip(12, 9, c.patchW, c.patchH));
        std::mt19937 rng(5);
        // Up to one pixel in twenty is overwritten, 10 of 207 for the 23 by 9 patch. Some draws
        // hit a pixel twice or one that has the value already.
        for (int k = 0; k < c.patchW * c.patchH / 20; ++k)
            patch->getImgLine(rng() % c.patchH)[rng() % c.patchW] = c.kind == Pixels::Grey ? 40 : 255;
        for (int i = 0; i < c.patchH; ++i)
            for (int j = 0; j < c.patchW; ++j) {
                unsigned char& b = patch->getImgLine(i)[j];
                // Two values turn each 10 of the patch into 0 while the page keeps its own, so the
                // byte rule must count those pixels as wrong.
                if (c.patchValues == FastCase::Blank || (c.patchValues == FastCase::TwoValues && b == 10))
                    b = c.patchValues == FastCase::Blank ? 255 : 0;
            }
        patch->bitCount = img->bitCount;
        patch->threshold = c.patchThreshold;

        // Placements on the page, past each edge and entirely off it.
        const int xs[] = {-300, -c.patchW + 3, -5, 0, 12, 29, 230 - c.patchW, 225 - c.patchW / 2, 240};
        // 9 is the row of the cut, 37 leaves three rows on the page, and -patchH and 60 leave
        // none.
        const int ys[] = {-c.patchH, -2, 0, 9, 40 - c.patchH, 37, 60};
        for (int x : xs)
            for (int y : ys)
                for (int m : mismatches) {
                    SCOPED_TRACE(testing::Message() << "x " << x << " y " << y << " maxMismatch " << m);
                    ASSERT_EQ(calcMatchRate(img.get(), x, y, patch.get(), m),
                              referenceRate(*img, x, y, *patch, m, false));
                    ASSERT_EQ(calcMatchRateBinary(img.get(), x, y, patch.get(), m),
                              referenceRate(*img, x, y, *patch, m, true));
                }

        // Searches that run out, stop at target on the spot (mid-row) or stop early per row.
        struct {
            int x, y, reachX, reachY, maxMismatch, target;
        } const searches[] = {{20, 14, 12, 6, 15, 100},  {20, 14, 12, 6, 100, 100}, {0, 0, 5, 40, 40, 60},
                              {180, 30, 70, 3, 100, 90}, {20, 14, 12, 6, 0, 1},     {20, 14, 12, 6, 15, 0}};
        for (const auto& s : searches) {
            SCOPED_TRACE(testing::Message() << "search at " << s.x << "," << s.y << " maxMismatch "
                                            << s.maxMismatch << " target " << s.target);
            // No search can return -1, so a position left unwritten shows up as a mismatch.
            tagPOINT fast{-1, -1}, plain{-1, -1};
            EXPECT_EQ(
                findBestMatch(img.get(), s.x, s.y, s.reachX, s.reachY, patch.get(), s.maxMismatch, s.target,
                              &fast),
                referenceBest(*img, s.x, s.y, s.reachX, s.reachY, *patch, s.maxMismatch, s.target, plain));
            EXPECT_EQ(fast.x, plain.x);
            EXPECT_EQ(fast.y, plain.y);
        }
    }
}

TEST(PatchMatch, FastSearchesScoreAsThePlainRule) {
    underEverySearch([] { fastSearchesScoreAsThePlainRule(); });
}

// The pruned searches against the plain scan of every placement, which stays as the
// reference: the same score and place for random and real patches, ties and edges.
namespace {

struct Found {
    int score;
    tagPOINT pos;
};

// Leaves the chosen way set; expectSameSearch puts the strongest back once it has compared them
// all.
Found search(PatchSearch how, TImageArea& img, int x, int y, int reachX, int reachY, TImageArea& patch,
             int maxMismatch, int target) {
    setPatchSearch(how);
    tagPOINT pos{-1, -1};
    const int score = findBestMatch(&img, x, y, reachX, reachY, &patch, maxMismatch, target, &pos);
    return {score, pos};
}

// Every way the processor has against the plain scan, for one search.
void expectSameSearch(TImageArea& img, int x, int y, int reachX, int reachY, TImageArea& patch,
                      int maxMismatch, int target) {
    SCOPED_TRACE(testing::Message() << "search at " << x << "," << y << " reach " << reachX << "," << reachY
                                    << " maxMismatch " << maxMismatch << " target " << target);
    const PatchSearch strongest = setPatchSearch(PatchSearch::Avx512);
    const Found plain = search(PatchSearch::Plain, img, x, y, reachX, reachY, patch, maxMismatch, target);
    for (PatchSearch how : {PatchSearch::Pruned, PatchSearch::Avx2, PatchSearch::Avx512}) {
        if (static_cast<int>(how) > static_cast<int>(strongest))
            break;
        const Found fast = search(how, img, x, y, reachX, reachY, patch, maxMismatch, target);
        // EXPECT and not ASSERT, so that a mismatch still lets the function reach its reset at the
        // end.
        EXPECT_EQ(fast.score, plain.score) << "way " << static_cast<int>(how);
        EXPECT_EQ(fast.pos.x, plain.pos.x) << "way " << static_cast<int>(how);
        EXPECT_EQ(fast.pos.y, plain.pos.y) << "way " << static_cast<int>(how);
    }
    setPatchSearch(strongest);
}

// The patch must fit wholly on the page at x,y, since rows are copied without clipping.
void paste(TImageArea& img, TImageArea& patch, int x, int y) {
    for (int i = 0; i < patch.getHeight(); ++i)
        std::copy_n(patch.getImgLine(i), patch.getWidth(), img.getImgLine(y + i) + x);
}

} // namespace

TEST(PatchMatch, PrunedSearchesFindWhatThePlainScanFinds) {
    struct Case {
        const char* name;
        // The case names fit words of 64 pixels across the width: 37 needs one, 80 two, 150 three,
        // 700 eleven, and 128 fills two exactly.
        int patchW, patchH;
        int changed; // per mille of the patch's pixels flipped after cutting
    };
    const Case cases[] = {
        {"one word", 37, 9, 30},      {"two words", 80, 60, 100},   {"three words", 150, 12, 10},
        {"eleven words", 700, 8, 50}, {"whole words", 128, 7, 200}, {"one pixel", 1, 1, 0},
    };
    const int mismatches[] = {-1, 0, 5, 15, 100};
    // 0 ends a search at its first placement; 101 is above any score, so the whole window must be
    // covered.
    const int targets[] = {0, 1, 60, 90, 100, 101};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto img = pixels(900, 90, Pixels::BlackWhite, 21);
        img->threshold = 128;
        // pixels marked the page as 1 bit; 8 brings back the comparison by threshold.
        img->bitCount = 8;
        const int px = std::min(40, 900 - c.patchW), py = 20;
        std::unique_ptr<TImageArea> patch(img->clip(px, py, c.patchW, c.patchH));
        std::mt19937 rng(7);
        // For 37 by 9 at 30 per mille this is 9990 / 1000 = 9 flips. A pixel drawn twice flips
        // back.
        for (int k = 0; k < c.patchW * c.patchH * c.changed / 1000; ++k) {
            unsigned char& b = patch->getImgLine(rng() % c.patchH)[rng() % c.patchW];
            b = 255 - b;
        }
        patch->threshold = 128;
        // Near the place, off it so that the seed is poor, at the corners and past the edges.
        const int places[][4] = {{px, py, 30, 15},  {px + 9, py - 4, 30, 15}, {0, 0, 50, 50},
                                 {900, 90, 40, 40}, {450, 40, 500, 60},       {px, py, 1, 1},
                                 {-100, 200, 20, 5}};
        for (const auto& p : places)
            for (int m : mismatches)
                for (int t : targets)
                    expectSameSearch(*img, p[0], p[1], p[2], p[3], *patch, m, t);
    }
}

TEST(PatchMatch, PrunedSearchesBreakTiesAsThePlainScan) {
    // A blank page and patch: every placement scores 100.
    auto blankPage = pixels(300, 60, Pixels::BlackWhite, 1);
    for (int y = 0; y < 60; ++y)
        std::fill_n(blankPage->getImgLine(y), 300, 255);
    blankPage->threshold = 128;
    std::unique_ptr<TImageArea> blank(blankPage->clip(0, 0, 90, 10));
    blank->threshold = 128;
    // With all scores equal the first placement must win. By the window rule that is 111,10: the
    // rows reach the bottom edge, so their start moves from 11 to 10.
    for (int t : {50, 100, 101})
        expectSameSearch(*blankPage, 150, 30, 40, 20, *blank, 15, t);

    // The same patch twice on a noisy page, before and after the expected place, and a
    // page of stripes where whole rows of placements tie.
    auto img = pixels(400, 100, Pixels::BlackWhite, 3);
    img->threshold = 128;
    img->bitCount = 8;
    auto patch = pixels(70, 12, Pixels::BlackWhite, 4);
    patch->threshold = 128;
    patch->bitCount = 8;
    // Both copies score 100 and lie in both windows below. The one at row 30 is scanned first, so
    // it must win even when the search is centred on the other.
    paste(*img, *patch, 100, 30);
    paste(*img, *patch, 180, 50);
    for (int t : {90, 100, 101}) {
        expectSameSearch(*img, 140, 40, 60, 30, *patch, 15, t);
        expectSameSearch(*img, 180, 50, 90, 30, *patch, 100, t);
    }
    auto stripes = pixels(400, 100, Pixels::BlackWhite, 5);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 400; ++x)
            stripes->getImgLine(y)[x] = (x / 3) % 2 ? 0 : 255;
    stripes->threshold = 128;
    // The stripes repeat every 6 columns, so a perfect match recurs at each x with x % 6 = 4, in
    // every row. The window below starts at 131,31, which makes 136,31 the first.
    std::unique_ptr<TImageArea> stripe(stripes->clip(10, 10, 66, 9));
    stripe->threshold = 128;
    for (int t : {95, 100, 101})
        expectSameSearch(*stripes, 200, 50, 70, 20, *stripe, 40, t);
}

TEST(PatchMatch, PrunedSearchesFindThePrintedSheetsMarks) {
    // The marks and check points of the printed sheet on rendered pages, grey and black and white,
    // as the page search runs them and with wider reaches.
    auto tpl = loadTemplateFile(supportTemplatePath("sheet3_200.mb"));
    ASSERT_TRUE(tpl);
    for (int page = 0; page < tpl->pageCount; ++page) {
        RenderOptions o;
        o.noiseSigma = 4;
        o.skewDegrees = page == 0 ? 0.4 : -0.7;
        o.shiftX = 11;
        o.shiftY = -6;
        CGxImage grey(SheetRenderer::render(*tpl, page, o), true);
        std::unique_ptr<TImageArea> bw(grey.genBinarizeImage(grey.threshold));
        const TMbPage& layout = *tpl->page(page);
        std::vector<TMbLocateImg*> patches;
        for (const auto& m : layout.marks)
            if (m)
                patches.push_back(m.get());
        for (const auto& m : layout.checkPoints)
            if (m)
                patches.push_back(m.get());
        // Without this an empty list would skip the loop and pass with nothing compared.
        ASSERT_FALSE(patches.empty());
        for (TMbLocateImg* m : patches) {
            SCOPED_TRACE(testing::Message() << "page " << page << " patch at " << m->x << "," << m->y);
            std::unique_ptr<TImageArea> bwPatch(m->genBinarizeImage(m->threshold));
            for (int reach : {m->reachX, 100}) {
                expectSameSearch(grey, m->x, m->y, reach, reach, *m, m->mismatchCutoff, m->targetRate);
                // Limit 100 never drops a placement early and target 101 is never met, so the
                // whole window counts, here from a start 30 columns and 20 rows off.
                expectSameSearch(grey, m->x - 30, m->y + 20, reach, reach, *m, 100, 101);
                // Both images come from genBinarizeImage, which marks them as 1 bit, so this run
                // takes the byte comparison.
                expectSameSearch(*bw, m->x, m->y, reach, reach, *bwPatch, m->mismatchCutoff, m->targetRate);
            }
        }
    }
}
