// Recognition of whole A4 sheets, entry to result string, the way the scanning
// screens run it: 100 single-choice questions on a sheet with corner marks only
// and on a sheet as printed for an exam (BenchSheets.h), at 200 and 300 dpi, with
// and without skew, from a decoded image and from a JPEG file (and the loading of
// that file alone). Also a two-page
// 300-dpi sheet fed upside down, whose page-number search first fails on the
// unturned image, and the patch search that such failed mark searches end in.
// The page benchmarks count the minor page faults of a page ("faults"): a page
// that needs fresh memory faults every 4 KiB of it in. Run on one core, e.g.
//   taskset -c 3 bench_recognition --benchmark_filter=Recognise
#include "bench/BenchSheets.h"
#include "image/CGxImage.h"
#include "image/GreyHistogram.h"
#include "image/GreyJpeg.h"
#include "image/PageBufferPool.h"
#include "image/PatchMatch.h"
#include "image/TiffWrite.h"
#include "platform/files/ReadFile.h"
#include "recognition/AnswerMap.h"
#include "recognition/PaperPageEntry.h"
#include "recognition/ResultString.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TPaperPage.h"
#include "recognition/TemplateXml.h"
#include "tests/support/SheetRenderer.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

long minorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Minor faults per page over the benchmark's iterations.
class FaultCount {
public:
    explicit FaultCount(benchmark::State& state) : state_(state), start_(minorFaults()) {}
    ~FaultCount() {
        state_.counters["faults"] = benchmark::Counter(static_cast<double>(minorFaults() - start_),
                                                       benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& state_;
    long start_;
};

BenchSheet& sheetOf(const benchmark::State& state) {
    return benchSheet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                      state.range(2) != 0);
}

void recogniseDecoded(benchmark::State& state, BenchSheet& s) {
    const FaultCount faults(state);
    for (auto _ : state) {
        state.PauseTiming();
        auto image = decodedPage(s.page);
        state.ResumeTiming();
        benchmark::DoNotOptimize(recogniseBenchPage(s.tpl.get(), std::move(image)));
    }
}

// args: dpi, skew in tenths of a degree, printed sheet
void BM_RecogniseDecoded(benchmark::State& state) {
    recogniseDecoded(state, sheetOf(state));
}

void BM_RecogniseJpegFile(benchmark::State& state) {
    BenchSheet& s = sheetOf(state);
    const FaultCount faults(state);
    for (auto _ : state) {
        // Loaded the way the template maker loads a page: grey, rows built.
        auto image = CGxImage::fromFile(s.jpeg.string().c_str(), 0);
        if (!image)
            throw std::runtime_error("the JPEG page did not load");
        benchmark::DoNotOptimize(recogniseBenchPage(s.tpl.get(), std::move(image)));
    }
}

// Loading alone, as above: the share of a JPEG page that decoding and counting take.
void BM_LoadJpegFile(benchmark::State& state) {
    BenchSheet& s = sheetOf(state);
    for (auto _ : state) {
        auto image = CGxImage::fromFile(s.jpeg.string().c_str(), 0);
        if (!image)
            throw std::runtime_error("the JPEG page did not load");
        benchmark::DoNotOptimize(image.get());
    }
}

// A 200-dpi page located by its three feature areas, skewed by arg tenths of a degree.
void BM_RecogniseFeatureAreas(benchmark::State& state) {
    recogniseDecoded(state, featureAreaSheet(static_cast<int>(state.range(0))));
}

// The floor under a JPEG page: reading the file and decoding it to grey with the
// JPEG library alone, into kept rows, with nothing counted or built.
void BM_DecodeJpegFloor(benchmark::State& state) {
    BenchSheet& s = sheetOf(state);
    std::vector<unsigned char> rows;
    for (auto _ : state) {
        std::string bytes;
        if (!readRegularFile(s.jpeg.string(), bytes))
            throw std::runtime_error("the JPEG page could not be read");
        const bool decoded = GreyJpeg::decode(
            reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), [&](int cols, int height) {
                // Whole blocks of 8 on both axes, as the page's own rows have.
                const int width = (cols + 7) / 8 * 8;
                rows.resize(static_cast<std::size_t>(width) * ((height + 7) / 8 * 8));
                return GreyPlane{rows.data(), width, cols, height};
            });
        if (!decoded)
            throw std::runtime_error("the JPEG page did not decode");
        benchmark::DoNotOptimize(rows.data());
    }
}

// One counting pass over a whole page, as decoding or warping it makes one, and
// the threshold read from it: the pixels of the 300-dpi printed skewed sheet.
void BM_CountGreyLevels(benchmark::State& state) {
    const cv::Mat& page = sheetOf(state).page;
    int threshold = 0;
    for (auto _ : state) {
        GreyHistogram counts;
        for (int y = 0; y < page.rows; ++y)
            counts.addRow(page.ptr(y), page.cols);
        benchmark::DoNotOptimize(threshold = counts.optimalThreshold(0));
    }
    state.counters["threshold"] = threshold;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * page.rows * page.cols);
}

// The TIFF file of a 200-dpi page as the screens keep it (LZW with the horizontal
// predictor); one pixel changes between iterations, so that each is encoded anew.
void BM_EncodeTiff(benchmark::State& state) {
    cv::Mat page = sheetOf(state).page.clone();
    std::size_t size = 0;
    for (auto _ : state) {
        page.at<unsigned char>(0, 0) ^= 1;
        benchmark::DoNotOptimize(size = encodeTiff(page).size);
    }
    state.counters["bytes"] = static_cast<double>(size);
}

// Page 2 of the committed two-page 300-dpi sheet, filled in and fed upside down.
struct UpsideDownSheet {
    std::unique_ptr<TMbTemplate> tpl;
    cv::Mat page;
};

UpsideDownSheet& upsideDownSheet() {
    static UpsideDownSheet s = [] {
        UpsideDownSheet u;
        u.tpl = loadTemplateFile(supportTemplatePath("sheet3_300.mb"));
        if (!u.tpl)
            throw std::runtime_error("sheet3_300.mb did not load");
        const TMbPage& layout = *u.tpl->page(1);
        RenderOptions o;
        o.fills = SheetRenderer::fillsForText(*layout.findGroup("KSH"), "20123456789");
        for (auto& f : SheetRenderer::fillsForAnswers(*layout.findGroup("S#9-13"), {"A", "B", "C", "D", "A"}))
            o.fills.push_back(f);
        o.upsideDown = true;
        o.noiseSigma = 4;
        u.page = SheetRenderer::render(*u.tpl, 1, o);
        return u;
    }();
    return s;
}

void BM_RecogniseUpsideDown300(benchmark::State& state) {
    UpsideDownSheet& s = upsideDownSheet();
    for (auto _ : state) {
        state.PauseTiming();
        auto image = std::make_unique<CGxImage>(s.page, true);
        state.ResumeTiming();
        auto page = genPaperPage(s.tpl.get(), std::move(image), 0, 0, nullptr, false);
        countMarkedGroups(page.get());
        evaluateAnswers(page.get());
        if (page->pageno != 1 || !page->turned)
            throw std::runtime_error("the upside-down sheet was not read as page 2");
        benchmark::DoNotOptimize(toResultString(page.get()));
    }
}

// One search of a 80 x 60 mark over about 900 x 900 placements in the middle of
// the page, where it is not: every placement is scored until the early stop.
// arg: 1 compares black and white images byte for byte, 0 by their thresholds.
void BM_FindBestMatchWide(benchmark::State& state) {
    UpsideDownSheet& s = upsideDownSheet();
    const bool binary = state.range(0) != 0;
    CGxImage grey(s.page, true);
    std::unique_ptr<TImageArea> bw;
    TImageArea* image = &grey;
    TImageArea* mark = s.tpl->page(0)->marks[0].get();
    std::unique_ptr<TImageArea> bwMark;
    if (binary) {
        bw.reset(grey.genBinarizeImage(grey.threshold));
        bwMark.reset(mark->genBinarizeImage(mark->threshold));
        image = bw.get();
        mark = bwMark.get();
    }
    int score = 0;
    tagPOINT pos{0, 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(score = findBestMatch(image, image->getWidth() / 2, image->getHeight() / 2,
                                                       450, 450, mark, 15, 100, &pos));
    state.counters["score"] = score;
}

} // namespace

BENCHMARK(BM_RecogniseUpsideDown300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBestMatchWide)->Arg(0)->Arg(1)->ArgName("binary")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecogniseFeatureAreas)->Arg(0)->Arg(15)->ArgName("skew10")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecogniseDecoded)
    ->ArgsProduct({{200, 300}, {0, 15}, {0, 1}})
    ->ArgNames({"dpi", "skew10", "printed"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecogniseJpegFile)
    ->ArgsProduct({{200, 300}, {0, 15}, {0, 1}})
    ->ArgNames({"dpi", "skew10", "printed"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpegFloor)
    ->Args({300, 15, 1})
    ->ArgNames({"dpi", "skew10", "printed"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountGreyLevels)
    ->Args({300, 15, 1})
    ->ArgNames({"dpi", "skew10", "printed"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeTiff)
    ->Args({200, 15, 1})
    ->ArgNames({"dpi", "skew10", "printed"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadJpegFile)
    ->Args({300, 15, 1})
    ->ArgNames({"dpi", "skew10", "printed"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
