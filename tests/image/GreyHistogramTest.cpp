// The threshold counted once per page (GreyHistogram, and the rows of a new
// CGxImage counted while they are built) must equal the plain computation:
// the histogram of doubles and the criteria summed level by level.
#include "image/GreyHistogram.h"
#include "image/CGxImage.h"
#include "image/TImageArea.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The threshold as written down: one double counter per level, every sum taken
// level by level for every candidate.
int plainThreshold(TImageArea* img, int method, int x0, int y0, int x1, int y1, TImageArea* mask) {
    // The end column x1 and end row y1 are not counted. A double holds whole counts exactly up to
    // 2^53, so nothing is rounded until the divisions and logarithms further down.
    double h[256] = {};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!mask || mask->getImgLine(y)[x])
                h[img->getImgLine(y)[x]] += 1;
    int lo = 0;
    // The bound of 255 ends the scan on an empty histogram. It leaves lo at 255 while the scan
    // from the top leaves hi at 0, and hi < lo then reports "no pixels" as -1. With ink only at
    // level 255, both end at 255 and the page counts as a single level.
    while (lo < 255 && h[lo] == 0)
        ++lo;
    int hi = 255;
    while (hi > 0 && h[hi] == 0)
        --hi;
    if (hi < lo)
        return -1;
    // With a single level there is nothing to split, so the answer lies one below it: a page of
    // all 200 gives 199. Level 0 gives -5, because 0 - 1 would look the same as the -1 of an empty
    // area.
    if (lo == hi)
        return lo == 0 ? -5 : lo - 1;
    double n = 0, s1 = 0, s2 = 0;
    for (int k = lo; k <= hi; ++k) {
        n += h[k];
        s1 += k * h[k];
        s2 += static_cast<double>(k) * k * h[k];
    }
    // Slot c holds the choice of method c + 1. -1 marks a criterion that has had no candidate yet,
    // so value[c] means nothing until best[c] is set.
    int best[4] = {-1, -1, -1, -1};
    double value[4] = {};
    // The comparison is strict, so among equal values the first and therefore lowest t wins. Two
    // sums that differ only in their last bit are no tie, which makes the order of the additions
    // part of the expected result.
    auto offer = [&](int c, int t, double v) {
        if (best[c] < 0 || v > value[c]) {
            best[c] = t;
            value[c] = v;
        }
    };
    double w0 = 0, m0 = 0, q0 = 0;
    // Levels up to t form the lower class, the others the upper one. Since h[lo] and h[hi] are not
    // 0 and t stops before hi, both classes hold at least one pixel and the divisions by w0 and w1
    // are defined.
    for (int t = lo; t < hi; ++t) {
        w0 += h[t];
        m0 += t * h[t];
        q0 += static_cast<double>(t) * t * h[t];
        const double w1 = n - w0;
        // Variance as the mean of the squares minus the square of the mean, taken from running
        // sums for the lower class and from the totals minus those sums for the upper one.
        const double var0 = q0 / w0 - (m0 / w0) * (m0 / w0);
        const double var1 = (s2 - q0) / w1 - ((s1 - m0) / w1) * ((s1 - m0) / w1);
        // The spread inside both classes is to be smallest, but offer keeps the largest value,
        // hence the minus sign.
        offer(0, t, -(var0 * w0 + var1 * w1));
        // A class with a single level has variance 0 and would put an infinity into the logarithm.
        // Such a t is left out, so a page of two levels can end with no candidate at all for this
        // criterion.
        if (var0 > 0 && var1 > 0)
            offer(1, t, w0 * std::log(w0 / std::sqrt(var0)) + w1 * std::log(w1 / std::sqrt(var1)));
        double e0 = 0, e1 = 0, l = 0, r = 0;
        for (int k = lo; k <= t; ++k) {
            // Empty levels are skipped because 0 * log(0) is not a number. The sum is the negated
            // entropy of the class, which is why both are subtracted when offered.
            if (h[k] > 0)
                e0 += h[k] * std::log(h[k] / w0) / w0;
            l += h[k] * static_cast<double>(t - k) * (t - k);
        }
        for (int k = t + 1; k <= hi; ++k) {
            if (h[k] > 0)
                e1 += h[k] * std::log(h[k] / w1) / w1;
            r += h[k] * static_cast<double>(k - t) * (k - t);
        }
        offer(2, t, -e0 - e1);
        // Compares the squared distances from t on both sides: 0 is perfect balance, -1 means
        // everything lies on one side. With 40 pixels at 0 and 40 at 255, t = 127 gives l = 645160
        // and r = 655360. t = 128 swaps the two, and 127 stays as the first.
        offer(3, t, l + r > 0 ? -std::fabs((l - r) / (l + r)) : 0.0);
    }
    int t;
    // Any method outside 1 to 4 takes the whole-number average of the criteria that found a
    // candidate. For the half black picture these are 0, none, 0 and 127, so 127 / 3 gives 42.
    if (method >= 1 && method <= 4) {
        t = best[method - 1];
    } else {
        int sum = 0, found = 0;
        for (int b : best)
            if (b >= 0) {
                sum += b;
                ++found;
            }
        t = found ? sum / found : (lo + hi) / 2;
    }
    // The choice must lie strictly between the darkest and the lightest level, otherwise the
    // midpoint replaces it. On the half black picture method 1 picks 0, which equals lo, and 127
    // is returned. For neighbours such as 90 and 91 no level lies between, and the midpoint is 90.
    return lo < t && t < hi ? t : (lo + hi) / 2;
}

struct Picture {
    std::string what;
    cv::Mat grey;
};

// Scan-like pages and awkward histograms: paper with noise and ink, light
// pencil, JPEG blocks, a skewed page with white corners, a few levels only,
// full-range noise, gradients, exact two-level ties.
std::vector<Picture> pictures() {
    std::vector<Picture> out;
    // One generator serves all the noisy pages, so their content depends on the order in which
    // they are made. cv::randn draws from OpenCV's own generator, which this seed does not touch.
    std::mt19937 rng(7);
    auto noisyPage = [&](int w, int h, double sigma, int paper, int ink) {
        cv::Mat m(h, w, CV_8UC1, cv::Scalar(paper));
        for (int i = 0; i < 40; ++i) {
            // Blocks are at most 19 wide and 11 high, so these ranges keep each one inside the
            // page.
            const int x = static_cast<int>(rng() % (w - 20)), y = static_cast<int>(rng() % (h - 12));
            cv::rectangle(m,
                          cv::Rect(x, y, 4 + static_cast<int>(rng() % 16), 3 + static_cast<int>(rng() % 9)),
                          cv::Scalar(i % 3 == 0   ? ink
                                     : i % 3 == 1 ? 115
                                                  : 200),
                          cv::FILLED);
        }
        // The noise is added in signed 16 bits so that negative values survive. The conversion
        // back saturates: paper 250 plus 12 becomes 255 and does not wrap round to 6.
        cv::Mat noise(h, w, CV_16SC1);
        cv::randn(noise, 0, sigma);
        cv::Mat page16;
        m.convertTo(page16, CV_16SC1);
        cv::Mat sum = page16 + noise;
        sum.convertTo(m, CV_8UC1);
        return m;
    };
    out.push_back({"clean page", noisyPage(311, 187, 0.0, 250, 10)});
    out.push_back({"noisy page", noisyPage(311, 187, 4.0, 250, 10)});
    out.push_back({"very noisy page", noisyPage(256, 300, 30.0, 230, 40)});
    {
        std::vector<unsigned char> jpeg;
        cv::imencode(".jpg", noisyPage(400, 300, 3.0, 245, 20), jpeg, {cv::IMWRITE_JPEG_QUALITY, 60});
        out.push_back({"jpeg page", cv::imdecode(jpeg, cv::IMREAD_GRAYSCALE)});
    }
    {
        const cv::Mat page = noisyPage(300, 400, 4.0, 250, 10);
        cv::Mat turned;
        cv::warpAffine(page, turned, cv::getRotationMatrix2D(cv::Point2f(150, 200), 1.7, 1.0), page.size(),
                       cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(255));
        out.push_back({"skewed page", turned});
    }
    for (unsigned seed = 1; seed <= 4; ++seed) {
        cv::Mat m(61 + seed, 53, CV_8UC1);
        std::mt19937 r(seed);
        for (int y = 0; y < m.rows; ++y)
            for (int x = 0; x < m.cols; ++x)
                m.at<unsigned char>(y, x) = static_cast<unsigned char>(r() % 256);
        out.push_back({"full-range noise " + std::to_string(seed), m});
    }
    {
        cv::Mat m(40, 256, CV_8UC1);
        for (int y = 0; y < m.rows; ++y)
            for (int x = 0; x < m.cols; ++x)
                m.at<unsigned char>(y, x) = static_cast<unsigned char>(x);
        out.push_back({"gradient", m});
    }
    {
        const int levels[] = {3, 3, 90, 91, 91, 91, 180, 255};
        cv::Mat m(13, 17, CV_8UC1);
        // 5 and 8 have no common factor, so eight pixels in a row visit all eight entries, in the
        // order 0, 5, 2, 7, 4, 1, 6, 3. Filling through m.data needs a matrix without gaps between
        // rows, which a newly created one is.
        for (int i = 0; i < m.rows * m.cols; ++i)
            m.data[i] = static_cast<unsigned char>(levels[(i * 5) % 8]);
        out.push_back({"a few levels", m});
    }
    {
        // A histogram equal to its mirror image: the entropy criterion ties at t and
        // 254 - t but for the rounding of its sums, which here picks the upper one.
        const int half[][2] = {{3, 1},  {5, 2},  {10, 3},  {14, 1},  {22, 2},  {28, 3},  {30, 2},
                               {35, 2}, {41, 1}, {45, 1},  {47, 2},  {49, 1},  {61, 1},  {62, 3},
                               {67, 2}, {69, 1}, {76, 3},  {77, 2},  {89, 3},  {92, 1},  {93, 1},
                               {95, 3}, {98, 3}, {110, 3}, {111, 1}, {113, 3}, {114, 2}, {122, 4}};
        std::vector<unsigned char> pixels;
        for (const auto& [level, count] : half)
            for (int i = 0; i < count; ++i) {
                pixels.push_back(static_cast<unsigned char>(level));
                pixels.push_back(static_cast<unsigned char>(255 - level));
            }
        // The 114 pixels become 2 rows of 57. They are copied (true) because the vector ends with
        // this block while the picture is returned.
        out.push_back({"mirrored histogram", cv::Mat(pixels, true).reshape(1, 2)});
    }
    {
        cv::Mat m(8, 10, CV_8UC1, cv::Scalar(255));
        m(cv::Rect(0, 0, 5, 8)).setTo(0);
        out.push_back({"half black", m});
    }
    {
        cv::Mat m(5, 7, CV_8UC1, cv::Scalar(254));
        m.at<unsigned char>(2, 3) = 1;
        out.push_back({"one dark pixel", m});
    }
    out.push_back({"all 200", cv::Mat(5, 9, CV_8UC1, cv::Scalar(200))});
    out.push_back({"all 0", cv::Mat(5, 9, CV_8UC1, cv::Scalar(0))});
    out.push_back({"one pixel", cv::Mat(1, 1, CV_8UC1, cv::Scalar(77))});
    return out;
}

std::unique_ptr<TImageArea> rowsOf(const cv::Mat& m) {
    std::unique_ptr<TImageArea> img(TImageArea::create(m.cols, m.rows));
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x)
            img->getImgLine(y)[x] = m.at<unsigned char>(y, x);
    return img;
}

} // namespace

TEST(GreyHistogram, ThresholdEqualsThePlainComputationOnEveryPicture) {
    for (const Picture& p : pictures()) {
        auto img = rowsOf(p.grey);
        const int w = img->getWidth(), h = img->getHeight();
        // Every other column of the left half.
        std::unique_ptr<TImageArea> mask(TImageArea::create(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w / 2; x += 2)
                mask->getImgLine(y)[x] = 1;
        // The end row h - 1 is not counted, so the region leaves out the last row as well as the
        // top quarter and the left third. A picture 5 rows high is counted over rows 1 to 3.
        tagRECT region{w / 3, h - 1, w, h / 4}; // left, top (end row), right, bottom (first row)
        // 0 and 5 lie just outside the four single criteria, so both ask for the average.
        for (int method = 0; method <= 5; ++method) {
            EXPECT_EQ(img->calcOptimalThreshold(method, nullptr, nullptr),
                      plainThreshold(img.get(), method, 0, 0, w, h, nullptr))
                << p.what << ", method " << method;
            EXPECT_EQ(img->calcOptimalThreshold(method, nullptr, mask.get()),
                      plainThreshold(img.get(), method, 0, 0, w, h, mask.get()))
                << p.what << " under a mask, method " << method;
            // The one-pixel picture has no rows between h / 4 and h - 1, so it has no region to
            // compare.
            if (h / 4 < h - 1) {
                EXPECT_EQ(img->calcOptimalThreshold(method, &region, nullptr),
                          plainThreshold(img.get(), method, w / 3, h / 4, w, h - 1, nullptr))
                    << p.what << " in a region, method " << method;
            }
        }
    }
}

TEST(GreyHistogram, NewPageImagesGetThePlainThreshold) {
    for (const Picture& p : pictures()) {
        CGxImage gx(p.grey, true);
        // The expected value is computed from the pixels held by gx, not from p.grey, so the
        // comparison concerns only the threshold and not how the constructor fills the image.
        EXPECT_EQ(gx.threshold, plainThreshold(&gx, 0, 0, 0, gx.getWidth(), gx.getHeight(), nullptr))
            << p.what;
        cv::Mat colour;
        cv::cvtColor(p.grey, colour, cv::COLOR_GRAY2BGR);
        CGxImage fromColour(colour, true);
        EXPECT_EQ(fromColour.threshold, plainThreshold(&fromColour, 0, 0, 0, fromColour.getWidth(),
                                                       fromColour.getHeight(), nullptr))
            << p.what << " in colour";
    }
}

TEST(GreyHistogram, WholePagesCountEveryLevelExactly) {
    // Past 2^18 pixels the counting changes its way; rows of odd lengths leave
    // pixels over; pages counted at the same time, in one thread or in another thread
    // and read after it ended, do not mix.
    std::mt19937 rng(9);
    auto page = [&](int w, int h, bool paper) {
        std::vector<std::vector<unsigned char>> rows(h, std::vector<unsigned char>(w));
        for (auto& row : rows)
            for (auto& b : row)
                b = paper ? static_cast<unsigned char>(rng() % 16 ? 235 + rng() % 12 : rng() % 60)
                          : static_cast<unsigned char>(rng());
        return rows;
    };
    const auto first = page(1203, 1000, true), second = page(997, 1100, false);
    auto plain = [](const std::vector<std::vector<unsigned char>>& rows) {
        std::vector<std::uint64_t> c(256);
        for (const auto& row : rows)
            for (unsigned char b : row)
                ++c[b];
        return c;
    };
    GreyHistogram a, b;
    // The rows of the two pages alternate, so each histogram is continued while the other is half
    // done. After row 999 only b still receives rows.
    for (std::size_t y = 0; y < std::max(first.size(), second.size()); ++y) {
        if (y < first.size())
            a.addRow(first[y].data(), static_cast<int>(first[y].size()));
        if (y < second.size())
            b.addRow(second[y].data(), static_cast<int>(second[y].size()));
    }
    GreyHistogram c;
    std::thread other([&] {
        for (const auto& row : first)
            c.addRow(row.data(), static_cast<int>(row.size()));
    });
    // The join has to come before c is read: until then the other thread is still writing to it.
    other.join();
    const auto expectFirst = plain(first), expectSecond = plain(second);
    for (int level = 0; level < 256; ++level) {
        ASSERT_EQ(a.count(level), expectFirst[level]) << "level " << level;
        ASSERT_EQ(b.count(level), expectSecond[level]) << "level " << level;
        ASSERT_EQ(c.count(level), expectFirst[level]) << "level " << level;
    }
    // The tables kept from those pages serve the next one.
    GreyHistogram d;
    // Counts left over from an earlier page would show here as levels above the expected ones.
    for (const auto& row : second)
        d.addRow(row.data(), static_cast<int>(row.size()));
    for (int level = 0; level < 256; ++level)
        ASSERT_EQ(d.count(level), expectSecond[level]) << "level " << level;

    // Pages counted in parts add up, whichever way each part counted (a few rows, or
    // enough for the pair tables).
    GreyHistogram whole, top, bottom;
    // The first 3 rows are 3609 pixels, far below 2^18, and the other 997 rows are 1199391, well
    // above it, so the parts added below were counted in different ways.
    for (std::size_t y = 0; y < first.size(); ++y)
        (y < 3 ? top : bottom).addRow(first[y].data(), static_cast<int>(first[y].size()));
    GreyHistogram again;
    for (const auto& row : second)
        again.addRow(row.data(), static_cast<int>(row.size()));
    whole.add(top);
    whole.add(bottom);
    whole.add(again);
    for (int level = 0; level < 256; ++level)
        ASSERT_EQ(whole.count(level), expectFirst[level] + expectSecond[level]) << "level " << level;
}
