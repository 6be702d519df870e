// Page correction by point pairs.
#include "image/AffineWarp.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// A white page with one black block at (40, 30), 20 x 10.
CGxImage blockPage() {
    // cv::Mat takes rows before columns, so the page is 120 wide and 100 high. The block covers
    // columns 40 to 59 and rows 30 to 39, which puts its centre at (49.5, 34.5), the figures the
    // tests below start from.
    cv::Mat page(100, 120, CV_8UC1, cv::Scalar(255));
    page(cv::Rect(40, 30, 20, 10)).setTo(0);
    return CGxImage(page, true);
}

// Centre of the dark mass of an image.
cv::Point2d darkCentre(CGxImage& img) {
    cv::Mat ink;
    // Inverted so that white paper weighs nothing and black weighs 255; the moments of the page
    // itself would give the centre of the paper. Some ink must be left, since a wholly white image
    // makes m00 zero and the division below yields no number.
    cv::subtract(cv::Scalar(255), img.getMat(), ink);
    const cv::Moments m = cv::moments(ink);
    return {m.m10 / m.m00, m.m01 / m.m00};
}

std::vector<cv::Point2f> moved(const std::vector<cv::Point2f>& pts, float dx, float dy) {
    std::vector<cv::Point2f> out;
    for (const cv::Point2f& p : pts)
        out.emplace_back(p.x + dx, p.y + dy);
    return out;
}

// Random pixels, in rows that need padding, and three pairs that move them a little.
cv::Mat noisyPage() {
    // 121 is no multiple of four, which is what leaves padding at the row ends. The upper bound of
    // randu is exclusive, so 256 gives bytes from 0 to 255.
    cv::Mat noisy(100, 121, CV_8UC1);
    cv::randu(noisy, 0, 256);
    return noisy;
}
const std::vector<cv::Point2f> kNoisySources{{10, 10}, {100, 15}, {20, 90}};
// The three points move by (2.5, -1), (1, 2.25) and (-1, 3). As these differ, the transform is
// more than a shift, and the pixels have to be interpolated.
const std::vector<cv::Point2f> kNoisyTargets{{12.5f, 9}, {101, 17.25f}, {19, 93}};

// Every byte of the rows, padding included.
std::vector<unsigned char> rowsOf(TImageArea& img) {
    // Gathered line by line through getImgLine, so the comparison does not depend on how the rows
    // lie in storage.
    std::vector<unsigned char> all;
    for (int y = 0; y < img.getHeight(); ++y)
        all.insert(all.end(), img.getImgLine(y), img.getImgLine(y) + img.getBytesPerLine());
    return all;
}

} // namespace

TEST(AffineWarp, ThreePairsMoveThePage) {
    CGxImage page = blockPage();
    const std::vector<cv::Point2f> sources{{10, 10}, {100, 15}, {20, 90}};
    // Targets come first, then the page, then the sources. The same points on both sides must give
    // back the page without one changed pixel.
    std::unique_ptr<CGxImage> same = warpAffineByPoints(sources, &page, sources);
    ASSERT_TRUE(same);
    EXPECT_EQ(cv::norm(same->getMat(), page.getMat(), cv::NORM_INF), 0);

    std::unique_ptr<CGxImage> right = warpAffineByPoints(moved(sources, 10, 0), &page, sources);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->getWidth(), 120);
    EXPECT_EQ(right->getHeight(), 100);
    const cv::Point2d c = darkCentre(*right);
    // The mean of columns 40 to 59 is 49.5, and ten more make 59.5. Rows 30 to 39 keep their mean
    // of 34.5.
    EXPECT_NEAR(c.x, 50 - 0.5 + 10, 0.01);
    EXPECT_NEAR(c.y, 35 - 0.5, 0.01);
    // The ten columns the page left are white paper.
    EXPECT_EQ(cv::countNonZero(right->getMat()(cv::Rect(0, 0, 10, 100)) != 255), 0);
    // The block now covers columns 50 to 69, so column 55 of row 35 is black when read through the
    // row access too.
    EXPECT_EQ(right->getImgLine(35)[55], 0);
}

TEST(AffineWarp, RobustFitIgnoresAnOutlier) {
    CGxImage page = blockPage();
    const std::vector<cv::Point2f> sources{{10, 10}, {110, 12}, {15, 95}, {105, 90}, {60, 50}};
    std::vector<cv::Point2f> targets = moved(sources, 3, -4);
    // The last target becomes (103, 46) instead of (63, 46). A plain least-squares fit over five
    // pairs would carry about a fifth of the 40 pixels, some 8, to the middle of the page, far
    // outside the half pixel allowed below.
    targets[4].x += 40; // one pair that does not belong
    std::unique_ptr<CGxImage> fixed = warpAffineByPoints(targets, &page, sources);
    ASSERT_TRUE(fixed);
    const cv::Point2d c = darkCentre(*fixed);
    EXPECT_NEAR(c.x, 49.5 + 3, 0.5);
    EXPECT_NEAR(c.y, 34.5 - 4, 0.5);
}

TEST(AffineWarp, TooFewOrDegeneratePairsFail) {
    CGxImage page = blockPage();
    const std::vector<cv::Point2f> two{{10, 10}, {100, 15}};
    const std::vector<cv::Point2f> one{{10, 10}};
    const std::vector<cv::Point2f> line{{10, 10}, {20, 20}, {30, 30}};
    const std::vector<cv::Point2f> lineOfFour{{10, 10}, {20, 20}, {30, 30}, {40, 40}};
    const std::vector<cv::Point2f> three{{10, 10}, {100, 15}, {20, 90}};
    // The caller must learn that the page was not corrected.
    EXPECT_THROW(warpAffineByPoints(two, &page, two), cv::Exception);
    EXPECT_THROW(warpAffineByPoints(one, &page, one), cv::Exception);
    EXPECT_THROW(warpAffineByPoints({}, &page, {}), cv::Exception);
    // The sources are sound but the targets lie on one line, so the transform would flatten the
    // page.
    EXPECT_THROW(warpAffineByPoints(line, &page, three), cv::Exception);
    // Four pairs are enough in number, yet points on one line still fix no affine transform.
    EXPECT_THROW(warpAffineByPoints(lineOfFour, &page, lineOfFour), cv::Exception);
    // Three targets with two sources: the missing partner is an error and must not be read past
    // the end of the list.
    EXPECT_THROW(warpAffineByPoints(three, &page, two), cv::Exception);
    // No page: nothing to warp.
    EXPECT_EQ(warpAffineByPoints(three, nullptr, three), nullptr);
    // The points are good in both calls, so the null result comes from the page alone; an image
    // without pixels counts as no page and does not throw.
    CGxImage empty;
    EXPECT_EQ(warpAffineByPoints(three, &empty, three), nullptr);
}

TEST(AffineWarp, IntegerPointLists) {
    CGxImage page = blockPage();
    // The fourth source has no target and must not disturb the three pairs before it, which move
    // the page down by 10. The reverse, fewer sources than targets, throws at the end of the test.
    const std::vector<tagPOINT> sources{{10, 10}, {100, 15}, {20, 90}, {0, 0}};
    const std::vector<tagPOINT> targets{{10, 20}, {100, 25}, {20, 100}};
    std::unique_ptr<CGxImage> down = warpByPointList(targets, &page, sources);
    ASSERT_TRUE(down);
    EXPECT_NEAR(darkCentre(*down).y, 34.5 + 10, 0.01);
    EXPECT_THROW(warpByPointList(targets, &page, {{10, 10}, {100, 15}}), cv::Exception);
}

TEST(AffineWarp, NewRowsGoIntoTheStorageOfThePageTheyReplace) {
    const cv::Mat noisy = noisyPage();
    const std::vector<cv::Point2f>& sources = kNoisySources;
    const std::vector<cv::Point2f>& targets = kNoisyTargets;

    CGxImage page(noisy, true);
    std::unique_ptr<CGxImage> fresh = warpAffineByPoints(targets, &page, sources);
    ASSERT_TRUE(fresh);
    CGxImage spent(noisy, true);
    // Taken before the call, because a successful warp empties the spare page. Equal addresses
    // afterwards show that the result took over this storage.
    const unsigned char* storage = spent.getBits();
    std::unique_ptr<CGxImage> reused = warpAffineByPoints(targets, &page, sources, &spent);
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->getBits(), storage);
    // The reused storage held another page, so bytes left over in its padding would show up here
    // against the freshly allocated result.
    EXPECT_EQ(rowsOf(*reused), rowsOf(*fresh)); // padding included
    EXPECT_EQ(reused->threshold, fresh->threshold);
    EXPECT_EQ(cv::norm(reused->getMat(), fresh->getMat(), cv::NORM_INF), 0);
    // The storage has one owner at a time: the spare page is left with no bits and no width.
    EXPECT_EQ(spent.getBits(), nullptr);
    EXPECT_EQ(spent.getWidth(), 0);

    // A page of another size, or a warp without a result, leaves it alone.
    CGxImage other(noisy(cv::Rect(0, 0, 120, 100)).clone(), true);
    ASSERT_TRUE(warpAffineByPoints(targets, &page, sources, &other));
    EXPECT_NE(other.getBits(), nullptr);
    const std::vector<cv::Point2f> line{{10, 10}, {20, 20}, {30, 30}};
    // The page is offered as its own spare while the points lie on one line. The failure must
    // leave it whole, with its storage still in place.
    EXPECT_THROW(warpAffineByPoints(line, &page, line, &page), cv::Exception);
    EXPECT_EQ(page.getWidth(), 121);
    EXPECT_NE(page.getBits(), nullptr);
}

namespace {

// One input for the comparison with cv::warpAffine. The transform maps source to output, as that
// function expects without its inverse flag, and the name identifies the case in a failure
// message.
struct WarpCase {
    std::string name;
    cv::Mat transform;
    cv::Size size;  // empty: the source's
    cv::Mat source; // empty: the common page
};

// A page of noise and a few smooth and sharp shapes: every byte value next to
// every other, so that any rounding off the library's shows.
cv::Mat warpPage(int rows, int cols) {
    cv::Mat page(rows, cols, CV_8UC1);
    // Seeded from the size, 211300 for 211 rows and 300 columns, so a failure repeats on the next
    // run and two calls with one size give identical pages. The test that warps a page over itself
    // relies on that.
    cv::RNG rng(rows * 1000 + cols);
    rng.fill(page, cv::RNG::UNIFORM, 0, 256);
    cv::circle(page, cv::Point(cols / 2, rows / 2), std::min(rows, cols) / 3, cv::Scalar(0), 5);
    cv::rectangle(page, cv::Rect(cols / 5, rows / 6, cols / 4, rows / 5), cv::Scalar(255), cv::FILLED);
    return page;
}

cv::Mat shift(double dx, double dy) {
    return (cv::Mat_<double>(2, 3) << 1, 0, dx, 0, 1, dy);
}

std::vector<WarpCase> warpCases() {
    std::vector<WarpCase> cases;
    // Width first here, while warpPage takes rows first. This must stay the size of the common
    // page, warpPage(211, 300), or the centre and the shifts below no longer fit it.
    const cv::Size page(300, 211);
    const cv::Point2f centre(150, 105);
    // From -3 to 3 degrees in quarter steps, zero included.
    for (int i = -12; i <= 12; ++i)
        cases.push_back(
            {"rotation " + std::to_string(i * 0.25), cv::getRotationMatrix2D(centre, i * 0.25, 1.0), {}, {}});
    // At a quarter turn an output row reads down a source column, a quite different path through
    // memory from the slight angles above.
    for (double angle : {90.0, 180.0, -90.0, 45.0})
        cases.push_back(
            {"rotation " + std::to_string(angle), cv::getRotationMatrix2D(centre, angle, 1.0), {}, {}});
    // A fixed seed keeps the cases the same between runs. The random transforms and the three-pair
    // cases draw from this one generator in turn, so an added draw changes the cases after it.
    cv::RNG rng(43);
    for (int i = 0; i < 16; ++i) {
        cv::Mat t = cv::getRotationMatrix2D(centre, rng.uniform(-8.0, 8.0), rng.uniform(0.6, 1.6));
        // The third column of the matrix holds the translation.
        t.at<double>(0, 2) += rng.uniform(-40.0, 40.0);
        t.at<double>(1, 2) += rng.uniform(-40.0, 40.0);
        cases.push_back({"random " + std::to_string(i), t, {}, {}});
    }
    // Three pairs of marks a little off their places, as a scanned page gives them.
    for (int i = 0; i < 6; ++i) {
        const std::vector<cv::Point2f> targets{{20, 20}, {280, 22}, {25, 190}};
        std::vector<cv::Point2f> sources;
        for (const cv::Point2f& p : targets)
            sources.emplace_back(p.x + rng.uniform(-6.f, 6.f), p.y + rng.uniform(-6.f, 6.f));
        cases.push_back(
            {"three pairs " + std::to_string(i), cv::getAffineTransform(sources, targets), {}, {}});
    }
    cases.push_back({"none", shift(0, 0), {}, {}});
    cases.push_back({"half pixel", shift(0.5, -0.5), {}, {}});
    // Where bilinear positions are kept in steps of 1/32 pixel, as in OpenCV's fixed-point
    // remapping, 1/64 and 3/64 fall halfway between two steps, so a different rounding rule shows
    // at once.
    cases.push_back({"1/64 pixel", shift(1.0 / 64, -1.0 / 64), {}, {}});
    cases.push_back({"3/64 pixel", shift(-3.0 / 64, 3.0 / 64), {}, {}});
    // A shift of 292.7 leaves page content only in about the last eight columns; the next case
    // moves up by 207.4 and leaves about four rows.
    cases.push_back({"mostly off right", shift(page.width - 7.3, 2.2), {}, {}});
    cases.push_back({"mostly off above", shift(1.1, -(page.height - 3.6)), {}, {}});
    cases.push_back({"wholly off", shift(-1000, 500), {}, {}});
    // With ten fraction bits 3e7 becomes about 3.1e10, more than a 32-bit integer holds, so this
    // tries coordinates beyond the fixed-point range.
    cases.push_back({"far off", shift(3e7, -3e7), {}, {}});
    cases.push_back({"wide output", cv::getRotationMatrix2D(centre, 1.3, 1.0), {517, 90}, {}});
    cases.push_back({"tall small output", cv::getRotationMatrix2D(centre, -0.7, 1.0), {37, 300}, {}});
    cases.push_back({"float transform",
                     [] {
                         // The same kind of matrix in single precision: its elements must be
                         // converted before use, not read as doubles.
                         cv::Mat t;
                         cv::getRotationMatrix2D(cv::Point2f(150, 105), 0.6, 1.0).convertTo(t, CV_32F);
                         return t;
                     }(),
                     {},
                     {}});
    // The cut-out below shares the rows of this 400-pixel page, so its step is larger than its
    // width. Pixels beyond its edge exist in memory but must count as white border.
    const cv::Mat big = warpPage(260, 400);
    cases.push_back({"inside a wider page",
                     cv::getRotationMatrix2D(centre, 0.8, 1.0),
                     {},
                     big(cv::Rect(37, 21, 300, 211))});
    // Sizes below one vector register, and widths such as 65 and 70 that leave a short tail after
    // 64 bytes.
    for (const cv::Size small :
         {cv::Size(1, 1), cv::Size(2, 2), cv::Size(70, 3), cv::Size(3, 70), cv::Size(65, 9)})
        cases.push_back(
            {"small " + std::to_string(small.width) + "x" + std::to_string(small.height),
             cv::getRotationMatrix2D(cv::Point2f(small.width / 2.f, small.height / 2.f), 0.4, 1.0), small,
             warpPage(small.height, small.width)});
    return cases;
}

std::string levelText(WarpLevel level) {
    // Indexed by the value of the level, so the names must keep the order of the enumeration.
    static const char* const names[] = {"library", "scalar", "ssse3", "avx2", "avx512"};
    return names[static_cast<int>(level)];
}

// "" when the two images are byte for byte equal, else where they first differ.
std::string difference(const cv::Mat& got, const cv::Mat& want) {
    // Checked first, because the loop reads single bytes at the same places in both images.
    if (got.size() != want.size() || got.type() != want.type())
        return "size or type differs";
    for (int y = 0; y < got.rows; ++y)
        for (int x = 0; x < got.cols; ++x)
            if (got.at<unsigned char>(y, x) != want.at<unsigned char>(y, x))
                return "(" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + std::to_string(got.at<unsigned char>(y, x)) + " instead of " +
                       std::to_string(want.at<unsigned char>(y, x));
    return "";
}

} // namespace

TEST(AffineWarp, PagesKeptAsRowsAreStraightenedAsTheirMatrix) {
    const cv::Mat noisy = noisyPage();
    const std::vector<cv::Point2f>& sources = kNoisySources;
    const std::vector<cv::Point2f>& targets = kNoisyTargets;
    CGxImage page(noisy, true);
    std::unique_ptr<CGxImage> first = warpAffineByPoints(targets, &page, sources);
    ASSERT_TRUE(first);
    // Straightened into rows only; the matrix is made when asked for.
    EXPECT_EQ(first->getState(), CGxImage::kLinesOnly);

    // Read from its rows, also when the caller offers them for the new page.
    const unsigned char* storage = first->getBits();
    // The page being read is also the one offered for its storage. Writing into it would destroy
    // rows still to be read, so the result gets storage of its own and the source keeps its bits.
    std::unique_ptr<CGxImage> fromRows = warpAffineByPoints(sources, first.get(), targets, first.get());
    ASSERT_TRUE(fromRows);
    EXPECT_NE(fromRows->getBits(), storage);
    EXPECT_EQ(first->getBits(), storage);
    // Asked for only after the warp from rows, since getMat makes the matrix and the page would no
    // longer be held as rows only.
    CGxImage asMatrix(first->getMat().clone(), true);
    std::unique_ptr<CGxImage> fromMatrix = warpAffineByPoints(sources, &asMatrix, targets);
    ASSERT_TRUE(fromMatrix);
    EXPECT_EQ(rowsOf(*fromRows), rowsOf(*fromMatrix)); // padding included
    EXPECT_EQ(fromRows->threshold, fromMatrix->threshold);
    cv::Mat expected;
    // getAffineTransform takes the points to move from first, the reverse of the order in
    // warpAffineByPoints.
    cv::warpAffine(asMatrix.getMat(), expected, cv::getAffineTransform(targets, sources), noisy.size(),
                   cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(255));
    EXPECT_EQ(cv::norm(fromRows->getMat(), expected, cv::NORM_INF), 0);
}

TEST(AffineWarp, StraightenedPagesGetThePlainThresholdOfTheirPixels) {
    // Large enough to be warped in several parts at once, turned so that white corners
    // come in, and darker row by row, so that every part of it moves the threshold.
    cv::Mat paper(900, 1203, CV_8UC1);
    // Noise around zero; the negative half is cut to 0 in bytes. The loop then adds 240 in the top
    // row, falling to 61 in row 899.
    cv::randn(paper, 0, 9);
    for (int y = 0; y < paper.rows; ++y)
        paper.row(y) += cv::Scalar(240 - y / 5);
    const std::vector<cv::Point2f> sources{{100, 100}, {1100, 130}, {120, 800}};
    const std::vector<cv::Point2f> targets{{103, 95}, {1102, 110}, {110, 801}};
    // The thread count is a setting of the whole library, so it is put back for the tests that
    // follow.
    const int threads = cv::getNumThreads();
    for (int n : {1, 4}) {
        cv::setNumThreads(n);
        CGxImage page(paper, true);
        std::unique_ptr<CGxImage> straight = warpAffineByPoints(targets, &page, sources);
        ASSERT_TRUE(straight);
        // An image built anew from the same pixels supplies the reference threshold, which the one
        // gathered during the warp must match with one thread and with four.
        const CGxImage counted(straight->getMat().clone(), true);
        EXPECT_EQ(straight->threshold, counted.threshold) << n << " threads";
    }
    cv::setNumThreads(threads);
}

TEST(AffineWarp, EveryLevelGivesTheLibrarysBytes) {
    const cv::Mat page = warpPage(211, 300);
    for (const WarpCase& c : warpCases()) {
        const cv::Mat& src = c.source.empty() ? page : c.source;
        const cv::Size size = c.size.empty() ? src.size() : c.size;
        cv::Mat want;
        cv::warpAffine(src, want, c.transform, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar::all(255));
        // Only the levels this machine can run are tried, so the coverage depends on the
        // processor.
        for (WarpLevel level : machineWarpLevels()) {
            cv::Mat got;
            warpAffineWhite(src, got, c.transform, size, level);
            EXPECT_EQ(difference(got, want), "") << c.name << ", level " << levelText(level);
        }
    }
}

TEST(AffineWarp, WarpOverItsOwnSourceAndOtherPageTypes) {
    const cv::Mat t = cv::getRotationMatrix2D(cv::Point2f(150, 105), 0.9, 1.0);
    cv::Mat want;
    cv::warpAffine(warpPage(211, 300), want, t, {}, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   cv::Scalar::all(255));
    cv::Mat page = warpPage(211, 300);
    // Source and output are one matrix, so no pixel may be overwritten before it has been read.
    // The reference comes from a second, identical page.
    warpAffineWhite(page, page, t, page.size(), machineWarpLevels().back());
    EXPECT_EQ(difference(page, want), "");

    // A colour page goes to the library, with white in every channel.
    cv::Mat colour(50, 80, CV_8UC3, cv::Scalar(10, 20, 30)), out;
    // Moved 40 to the left, the 80 columns leave 40 to 79 empty: column 70 is white, and column 10
    // shows the colour of column 50. A border of cv::Scalar(255) would whiten the first channel
    // only.
    warpAffineWhite(colour, out, shift(-40, 0), colour.size(), machineWarpLevels().back());
    ASSERT_EQ(out.type(), CV_8UC3);
    EXPECT_EQ(out.at<cv::Vec3b>(10, 70), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(out.at<cv::Vec3b>(10, 10), cv::Vec3b(10, 20, 30));
}

TEST(AffineWarp, LevelSettingIsHeldToTheMachine) {
    using L = WarpLevel;
    // Levels run from the weakest to the strongest, and the last entry is the one chosen when the
    // setting is null or empty.
    const std::vector<L> all{L::Library, L::Scalar, L::Ssse3, L::Avx2, L::Avx512};
    const std::vector<L> older{L::Library, L::Scalar, L::Ssse3};
    const struct {
        const char* setting;
        // A reference to one of the two lists above, which therefore have to outlive the table. A
        // setting beyond the machine falls back to its strongest level: "avx2" on the older list
        // gives Ssse3.
        const std::vector<L>& machine;
        L level;
    } cases[] = {
        {nullptr, all, L::Avx512},  {"", all, L::Avx512},         {"avx2", all, L::Avx2},
        {"scalar", all, L::Scalar}, {"library", all, L::Library}, {"AVX-512", all, L::Avx512},
        {nullptr, older, L::Ssse3}, {"avx512", older, L::Ssse3},  {"avx2", older, L::Ssse3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(warpLevelFor(c.setting, c.machine), c.level) << (c.setting ? c.setting : "(none)");
    const std::vector<L> here = machineWarpLevels();
    // The library and the scalar code need no vector instructions, so both are expected on
    // whatever machine runs this, in this order.
    ASSERT_GE(here.size(), 2u);
    EXPECT_EQ(here[0], L::Library);
    EXPECT_EQ(here[1], L::Scalar);
}
