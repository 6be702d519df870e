// The straightening warp of a 300-dpi A4 page on one core, per instruction-set
// level against the library's own warp, for a page skewed by a half, one and a
// half and three degrees and shifted by a fraction of a pixel, as a scanned
// sheet comes.
#include "image/AffineWarp.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

namespace {

const cv::Mat& a4Page() {
    static const cv::Mat page = [] {
        cv::Mat p(3508, 2480, CV_8UC1, cv::Scalar(255));
        cv::RNG rng(300);
        for (int i = 0; i < 4000; ++i)
            cv::rectangle(
                p,
                cv::Rect(rng.uniform(0, 2450), rng.uniform(0, 3480), rng.uniform(2, 30), rng.uniform(2, 20)),
                cv::Scalar(rng.uniform(0, 200)), cv::FILLED);
        return p;
    }();
    return page;
}

// args: level (WarpLevel), skew in tenths of a degree
void BM_WarpA4At300Dpi(benchmark::State& state) {
    const auto level = static_cast<WarpLevel>(state.range(0));
    bool runs = false;
    for (WarpLevel l : machineWarpLevels())
        runs = runs || l == level;
    if (!runs) {
        state.SkipWithError("this processor lacks the level");
        return;
    }
    static const char* const names[] = {"library", "scalar", "ssse3", "avx2", "avx512"};
    state.SetLabel(names[state.range(0)]);
    cv::setNumThreads(1);
    const cv::Mat& page = a4Page();
    cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(1240, 1754), state.range(1) / 10.0, 1.0);
    turn.at<double>(0, 2) += 3.3;
    turn.at<double>(1, 2) -= 7.7;
    cv::Mat out;
    for (auto _ : state) {
        warpAffineWhite(page, out, turn, page.size(), level);
        benchmark::DoNotOptimize(out.data);
    }
}

void levels(benchmark::internal::Benchmark* b) {
    b->ArgNames({"level", "skew"});
    for (int skew : {5, 15, 30})
        for (WarpLevel level :
             {WarpLevel::Library, WarpLevel::Scalar, WarpLevel::Ssse3, WarpLevel::Avx2, WarpLevel::Avx512})
            b->Args({static_cast<int>(level), skew});
}

} // namespace

BENCHMARK(BM_WarpA4At300Dpi)->Apply(levels)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
