#include "image/AffineWarp.h"

#include "image/AffineWarpRows.h"
#include "image/GreyHistogram.h"
#include "image/PageBufferPool.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

namespace {

bool processorRuns(WarpLevel level) {
#if defined(__x86_64__) || defined(__i386__)
    switch (level) {
    case WarpLevel::Library:
    case WarpLevel::Scalar:
        return true;
    case WarpLevel::Ssse3:
        return __builtin_cpu_supports("ssse3");
    case WarpLevel::Avx2:
        return __builtin_cpu_supports("avx2");
    case WarpLevel::Avx512:
        return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
    }
    return false;
#else
    return level == WarpLevel::Library || level == WarpLevel::Scalar;
#endif
}

constexpr std::array<std::pair<std::string_view, WarpLevel>, 5> kLevelNames{{{"library", WarpLevel::Library},
                                                                             {"scalar", WarpLevel::Scalar},
                                                                             {"ssse3", WarpLevel::Ssse3},
                                                                             {"avx2", WarpLevel::Avx2},
                                                                             {"avx512", WarpLevel::Avx512}}};

std::string_view levelName(WarpLevel level) {
    for (const auto& [name, named] : kLevelNames)
        if (named == level)
            return name;
    return "?";
}

// Histograms of the rows warped so far, one per range running at once, so that each row
// is counted while it is still in the cache. The ranges run on the library's workers: the
// histograms pass between them and the caller under one lock of static storage, which is
// also the hand-off the thread checker sees (a lock on the caller's stack would itself look
// unsynchronised to it).
class RowCounts {
public:
    std::unique_ptr<GreyHistogram> take() {
        std::lock_guard lock(mutex());
        if (free_.empty())
            return std::make_unique<GreyHistogram>();
        auto h = std::move(free_.back());
        free_.pop_back();
        return h;
    }
    void give(std::unique_ptr<GreyHistogram> h) {
        std::lock_guard lock(mutex());
        free_.push_back(std::move(h));
    }
    void addTo(GreyHistogram& total) {
        std::lock_guard lock(mutex());
        for (const auto& h : free_)
            total.add(*h);
        free_.clear();
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    std::vector<std::unique_ptr<GreyHistogram>> free_;
};

// The library's bilinear warp, its coordinates computed as it computes them:
// the transform inverted, then per output column and row a position in 1/1024
// pixel rounded to the nearest integer (this file is built without fused
// multiply-add, so that every product rounds as there).
// counts, when given, gets the grey levels of every output pixel.
void warpGrey(const GreyPlane& src, const GreyPlane& dst, const double* m, WarpLevel level,
              GreyHistogram* counts = nullptr) {
    double M[6] = {m[0], m[1], m[2], m[3], m[4], m[5]};
    double D = M[0] * M[4] - M[1] * M[3];
    D = D != 0 ? 1. / D : 0;
    const double A11 = M[4] * D, A22 = M[0] * D;
    M[0] = A11;
    M[1] *= -D;
    M[3] *= -D;
    M[4] = A22;
    const double b1 = -M[0] * M[2] - M[1] * M[5];
    const double b2 = -M[3] * M[2] - M[4] * M[5];
    M[2] = b1;
    M[5] = b2;

    constexpr int kScale = 1024;
    // Up to here no sum of a row and a column position leaves 32 bits.
    constexpr double kSafe = 1 << 29;
    constexpr int kFetchAhead = 8, kFetchRows = 256;
    const int cols = dst.cols;
    std::vector<int> deltas(2 * static_cast<std::size_t>(cols));
    int* adelta = deltas.data();
    int* bdelta = adelta + cols;
    for (int x = 0; x < cols; ++x) {
        adelta[x] = cvRound(M[0] * x * kScale);
        bdelta[x] = cvRound(M[3] * x * kScale);
    }
    std::vector<std::uint16_t> near(4 * static_cast<std::size_t>(cols));
    std::uint16_t* ax8 = near.data();
    std::uint16_t* ay8 = ax8 + cols;
    std::uint16_t* ax32 = ay8 + cols;
    std::uint16_t* ay32 = ax32 + cols;
    for (int x = 0; x < cols; ++x) {
        const auto from = [x](const int* delta, int n) {
            return static_cast<std::uint16_t>(static_cast<std::uint32_t>(delta[x]) -
                                              static_cast<std::uint32_t>(delta[x / n * n]));
        };
        ax8[x] = from(adelta, 8);
        ay8[x] = from(bdelta, 8);
        ax32[x] = static_cast<std::uint16_t>(adelta[x]);
        ay32[x] = static_cast<std::uint16_t>(bdelta[x]);
    }
    const bool columnsSafe = std::abs(M[0]) * cols * kScale < kSafe &&
                             std::abs(M[3]) * cols * kScale < kSafe && src.cols < 32767 && src.rows < 32767;
    // Blocks of n output pixels that always fit a window of span columns and
    // rowSpan + 1 rows (positions rounded apart by one at most).
    const auto fits = [&](int n, int span, int rowSpan) {
        return columnsSafe && std::ceil((std::abs(M[0]) * (n - 1) * kScale + 2) / kScale) <= span - 2 &&
               std::ceil((std::abs(M[3]) * (n - 1) * kScale + 2) / kScale) <= rowSpan;
    };
    const bool quick8 = fits(8, 16, 1), quick32 = fits(32, 64, 2);
    // The columns where lo <= (base + delta[x]) >> 10 <= hi; the positions move
    // one way only.
    const auto within = [cols](const int* delta, int base, int lo, int hi, bool falls) {
        const auto first = [cols](auto holds) {
            int a = 0, b = cols;
            while (a < b) {
                const int mid = a + (b - a) / 2;
                if (holds(mid))
                    b = mid;
                else
                    a = mid + 1;
            }
            return a;
        };
        const auto at = [&](int x) { return (base + delta[x]) >> 10; };
        const int from =
            falls ? first([&](int x) { return at(x) <= hi; }) : first([&](int x) { return at(x) >= lo; });
        const int to =
            falls ? first([&](int x) { return at(x) < lo; }) : first([&](int x) { return at(x) > hi; });
        return std::pair<int, int>(from, std::max(from, to));
    };
    // A skewed row reads a short piece of many source rows, lines that lie rows
    // apart and that the processor does not fetch ahead by itself. Each source
    // row is asked for whole a few rows before the first output row that reads it.
    const bool down = M[4] >= 0;
    const auto fetchAhead = [&](int y0, int& fetched) {
        if (cols <= 0)
            return;
        const int a = (y0 + bdelta[0]) >> 10, b = (y0 + bdelta[cols - 1]) >> 10;
        const int first = down ? std::max({fetched + 1, std::max(a, b) + 2, 0})
                               : std::min({fetched - 1, std::min(a, b) - 1, src.rows - 1});
        const int last = down ? std::min(src.rows - 1, std::max(a, b) + 1 + kFetchAhead)
                              : std::max(0, std::min(a, b) - kFetchAhead);
        if (std::abs(last - first) > kFetchRows) {
            // Far from a page fed nearly straight: nothing is asked for.
            fetched = last;
            return;
        }
        const int step = down ? 1 : -1;
        for (int r = first; down ? r <= last : r >= last; r += step) {
            const unsigned char* row = src.row0 + static_cast<std::ptrdiff_t>(r) * src.step;
            for (int x = 0; x < src.cols; x += 64)
                __builtin_prefetch(row + x);
            __builtin_prefetch(row + src.cols - 1);
            fetched = r;
        }
    };
    RowCounts rowCounts;
    cv::parallel_for_(
        cv::Range(0, dst.rows),
        [&](const cv::Range& range) {
            std::unique_ptr<GreyHistogram> histogram = counts ? rowCounts.take() : nullptr;
            int fetched = down ? -1 : src.rows;
            for (int y = range.start; y < range.end; ++y) {
                const double xs = (M[1] * y + M[2]) * kScale;
                const double ys = (M[4] * y + M[5]) * kScale;
                // The half of 1/32 pixel that rounds the position.
                constexpr std::uint32_t kHalf = kScale / 32 / 2;
                warp_rows::Row row{src.row0,
                                   src.step,
                                   src.cols,
                                   src.rows,
                                   adelta,
                                   bdelta,
                                   static_cast<int>(static_cast<std::uint32_t>(cvRound(xs)) + kHalf),
                                   static_cast<int>(static_cast<std::uint32_t>(cvRound(ys)) + kHalf),
                                   columnsSafe && std::abs(xs) < kSafe && std::abs(ys) < kSafe,
                                   dst.row(y),
                                   ax8,
                                   ay8,
                                   ax32,
                                   ay32,
                                   0,
                                   0,
                                   quick8,
                                   quick32,
                                   M[0] < 0};
                if (row.vector)
                    fetchAhead(row.Y0, fetched);
                if (row.vector && (quick8 || quick32)) {
                    const auto [xFrom, xTo] = within(adelta, row.X0, 0, src.cols - 2, row.leftward);
                    const auto [yFrom, yTo] = within(bdelta, row.Y0, 0, src.rows - 4, M[3] < 0);
                    row.inFrom = std::max(xFrom, yFrom);
                    row.inTo = std::max(row.inFrom, std::min(xTo, yTo));
                }
                // Columns whose four taps all lie off the source are white. They lie before and
                // after those that may read it, as the positions move one way only.
                int from = 0, to = cols;
                if (row.vector) {
                    const auto [xFrom, xTo] = within(adelta, row.X0, -1, src.cols - 1, row.leftward);
                    const auto [yFrom, yTo] = within(bdelta, row.Y0, -1, src.rows - 1, M[3] < 0);
                    from = std::max(xFrom, yFrom);
                    to = std::max(from, std::min(xTo, yTo));
                    std::memset(row.dst, 255, static_cast<std::size_t>(from));
                    std::memset(row.dst + to, 255, static_cast<std::size_t>(cols - to));
                }
                switch (level) {
                case WarpLevel::Avx512:
                    warp_rows::rowAvx512(row, from, to);
                    break;
                case WarpLevel::Avx2:
                    warp_rows::rowAvx2(row, from, to);
                    break;
                case WarpLevel::Ssse3:
                    warp_rows::rowSsse3(row, from, to);
                    break;
                default:
                    warp_rows::pixels(row, from, to);
                }
                if (histogram)
                    histogram->addRow(row.dst, cols);
            }
            if (histogram)
                rowCounts.give(std::move(histogram));
        },
        static_cast<double>(dst.cols) * dst.rows / (1 << 16));
    if (counts)
        rowCounts.addTo(*counts);
}

bool checkEveryWarp() {
    static const bool check = [] {
        const char* setting = std::getenv("TESSAL_WARP_CHECK");
        return setting && *setting && std::string_view(setting) != "0";
    }();
    return check;
}

// A matrix of the plane's pixels.
cv::Mat matOf(const GreyPlane& plane) {
    cv::Mat m(plane.rows, plane.cols, CV_8UC1);
    plane.copyTo(m.data, static_cast<std::ptrdiff_t>(m.step[0]));
    return m;
}

GreyPlane planeOf(const cv::Mat& m) {
    return {m.data, static_cast<std::ptrdiff_t>(m.step[0]), m.cols, m.rows};
}

// Stops the process at the first pixel where the warp and the library differ.
void compareWithLibrary(const GreyPlane& source, const GreyPlane& dst, const cv::Mat& transform,
                        WarpLevel level) {
    const cv::Mat src = matOf(source);
    cv::Mat expected;
    cv::warpAffine(src, expected, transform, cv::Size(dst.cols, dst.rows), cv::INTER_LINEAR,
                   cv::BORDER_CONSTANT, cv::Scalar::all(255));
    for (int y = 0; y < dst.rows; ++y) {
        const unsigned char* got = dst.row(y);
        const unsigned char* want = expected.ptr<unsigned char>(y);
        if (std::memcmp(got, want, static_cast<std::size_t>(dst.cols)) == 0)
            continue;
        int x = 0;
        while (got[x] == want[x])
            ++x;
        cv::Mat_<double> m;
        transform.convertTo(m, CV_64F);
        std::fprintf(stderr,
                     "TESSAL_WARP_CHECK: the %s warp differs from the library at (%d, %d): %d instead of %d; "
                     "source %dx%d, output %dx%d, transform [%.17g %.17g %.17g; %.17g %.17g %.17g]\n",
                     std::string(levelName(level)).c_str(), x, y, got[x], want[x], src.cols, src.rows,
                     dst.cols, dst.rows, m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2));
        std::abort();
    }
}

// A usable page transform: finite, and not folding the page onto a line.
bool usable(const cv::Mat& transform) {
    if (transform.empty() || transform.rows != 2 || transform.cols != 3 || transform.type() != CV_64F)
        return false;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(transform.at<double>(r, c)))
                return false;
    const double det = transform.at<double>(0, 0) * transform.at<double>(1, 1) -
                       transform.at<double>(0, 1) * transform.at<double>(1, 0);
    return std::abs(det) > 1e-6;
}

WarpLevel runnable(WarpLevel level) {
    while (!processorRuns(level))
        level = static_cast<WarpLevel>(static_cast<int>(level) - 1);
    return level;
}

cv::Mat_<double> asDouble(const cv::Mat& transform) {
    cv::Mat_<double> m;
    transform.convertTo(m, CV_64F);
    return m;
}

} // namespace

std::unique_ptr<CGxImage> warpAffineByPoints(const std::vector<cv::Point2f>& targets, CGxImage* image,
                                             const std::vector<cv::Point2f>& sources, TImageArea* spent) {
    if (!image || image->getState() == CGxImage::kEmpty)
        return nullptr;
    if (targets.size() < 3 || sources.size() != targets.size())
        CV_Error(cv::Error::StsBadArg, "an affine correction needs three or more pairs of points");
    cv::Mat transform;
    if (targets.size() == 3)
        transform = cv::getAffineTransform(sources, targets);
    else
        transform = cv::estimateAffine2D(sources, targets, cv::noArray(), cv::RANSAC);
    // Points in a line have no solution; the library then returns nothing,
    // zeros or infinities rather than raising, and a page warped with that
    // would pass for a corrected one.
    if (!usable(transform))
        CV_Error(cv::Error::StsBadArg, "the pairs of points give no affine correction");
    const WarpLevel level = runnable(pageWarpLevel());
    const GreyPlane source = image->greySource();
    if (level != WarpLevel::Library && !source.empty()) {
        // A grey page is straightened straight into the rows of the new page; its matrix
        // is made only if someone asks for it. Rows the source itself is read from
        // cannot take the new page.
        const bool readsRows = image->getState() == CGxImage::kLinesOnly;
        auto page = CGxImage::blankRows(source.cols, source.rows, readsRows ? nullptr : spent);
        const GreyPlane rows = page->rowPlane();
        const cv::Mat_<double> m = asDouble(transform);
        const double coefficients[6] = {m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2)};
        GreyHistogram counts;
        warpGrey(source, rows, coefficients, level, &counts);
        if (checkEveryWarp())
            compareWithLibrary(source, rows, transform, level);
        page->finishRows(&counts);
        return page;
    }
    const cv::Mat page = image->getMat();
    if (page.empty())
        return nullptr;
    cv::Mat out;
    // The straightened pages of a run reuse one another's storage.
    out.allocator = PageBufferPool::instance();
    warpAffineWhite(page, out, transform, page.size());
    return CGxImage::reusingRows(std::move(out), spent);
}

std::unique_ptr<CGxImage> warpByPointList(const std::vector<tagPOINT>& targets, CGxImage* image,
                                          const std::vector<tagPOINT>& sources, TImageArea* spent) {
    if (sources.size() < targets.size())
        CV_Error(cv::Error::StsBadArg, "fewer source points than target points");
    std::vector<cv::Point2f> t, s;
    for (size_t i = 0; i < targets.size(); ++i) {
        t.emplace_back(static_cast<float>(targets[i].x), static_cast<float>(targets[i].y));
        s.emplace_back(static_cast<float>(sources[i].x), static_cast<float>(sources[i].y));
    }
    return warpAffineByPoints(t, image, s, spent);
}

void warmUpAffineWarp(int dpi) {
    // Only a warm-up: whatever fails here, the pages report for themselves.
    try {
        if (dpi > 0 && dpi <= 1200)
            PageBufferPool::instance()->reserve(static_cast<int>(std::lround(297 / 25.4 * dpi)),
                                                static_cast<int>(std::lround(210 / 25.4 * dpi)), CV_8UC1);
        GreyHistogram::keepTablesReady(std::max(1, cv::getNumThreads()) + 1);
        // A page's groups, answers and texts take a few hundred kilobytes in small blocks.
        PageBufferPool::instance()->touchSmallStorage(std::size_t{1} << 20);
        static std::once_flag once;
        std::call_once(once, [] {
            // The library starts its thread pool (loading its allocator, reading the
            // process's memory map) on the first loop it splits: the warm-up page is
            // too small to be split, so one is split here.
            cv::parallel_for_(cv::Range(0, 2), [](const cv::Range&) {});
            CGxImage page(cv::Mat(48, 64, CV_8UC1, cv::Scalar(255)), true);
            const std::vector<cv::Point2f> sources{{4, 4}, {60, 5}, {3, 44}, {59, 43}};
            const std::vector<cv::Point2f> targets{{5, 4}, {60, 6}, {4, 43}, {60, 44}};
            warpAffineByPoints(targets, &page, sources);
            warpAffineByPoints({targets.begin(), targets.begin() + 3}, &page,
                               {sources.begin(), sources.begin() + 3});
        });
    } catch (const std::exception&) {
    }
}

std::vector<WarpLevel> machineWarpLevels() {
    std::vector<WarpLevel> levels;
    for (const auto& [name, level] : kLevelNames)
        if (processorRuns(level))
            levels.push_back(level);
    return levels;
}

WarpLevel warpLevelFor(const char* setting, const std::vector<WarpLevel>& machine) {
    WarpLevel best = machine.empty() ? WarpLevel::Library : machine.back();
    if (!setting)
        return best;
    for (const auto& [name, named] : kLevelNames)
        if (name == setting) {
            WarpLevel held = WarpLevel::Library;
            for (WarpLevel level : machine)
                if (level <= named)
                    held = level;
            return held;
        }
    return best;
}

WarpLevel pageWarpLevel() {
    static const WarpLevel level = warpLevelFor(std::getenv("TESSAL_WARP_LEVEL"), machineWarpLevels());
    return level;
}

void warpAffineWhite(const cv::Mat& src, cv::Mat& dst, const cv::Mat& transform, cv::Size size,
                     WarpLevel level) {
    level = runnable(level);
    const bool own = level != WarpLevel::Library && src.type() == CV_8UC1 && src.dims == 2 && !src.empty() &&
                     size.width > 0 && size.height > 0 && transform.rows == 2 && transform.cols == 3 &&
                     (transform.type() == CV_64F || transform.type() == CV_32F);
    if (!own) {
        cv::warpAffine(src, dst, transform, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar::all(255));
        return;
    }
    const cv::Mat_<double> m = asDouble(transform);
    const double coefficients[6] = {m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2)};
    // Holds the source should the output be written over it.
    cv::Mat source = src;
    dst.create(size, CV_8UC1);
    if (dst.data == source.data)
        source = source.clone();
    warpGrey(planeOf(source), planeOf(dst), coefficients, level);
    if (checkEveryWarp())
        compareWithLibrary(planeOf(source), planeOf(dst), transform, level);
}
