// Recognition of whole A4 sheets, entry to result string, the way the scanning
// screens run it: a one-page template of 100 single-choice questions (one option
// group each, four options) with four corner box marks, at 200 and 300 dpi, with
// and without skew, from a decoded image and from a JPEG file. Also a two-page
// 300-dpi sheet fed upside down, whose page-number search first fails on the
// unturned image, and the patch search that such failed mark searches end in.
#include "image/CGxImage.h"
#include "image/PatchMatch.h"
#include "recognition/AnswerMap.h"
#include "recognition/PaperPageEntry.h"
#include "recognition/ResultString.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TOmrGroupDef.h"
#include "recognition/TPaperPage.h"
#include "recognition/TemplateXml.h"
#include "tests/support/BoxMark.h"
#include "tests/support/SheetRenderer.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace {

constexpr int kGroups = 100;

int scaled(int v150, int dpi) {
    return v150 * dpi / 150;
}

// The sheet laid out at 150 dpi and scaled to dpi: 4 columns of 25 questions.
std::unique_ptr<TMbTemplate> hundredQuestions(int dpi) {
    auto tpl = std::make_unique<TMbTemplate>(1);
    tpl->dpi = dpi;
    TMbPage& page = *tpl->page(0);
    page.dpi = dpi;
    const int w = scaled(40, dpi), h = scaled(30, dpi), margin = scaled(5, dpi);
    const int left = scaled(50, dpi), right = scaled(1150, dpi), top = scaled(50, dpi),
              bottom = scaled(1674, dpi);
    page.marks[0] = boxMark(left, top, w, h, margin);
    page.marks[1] = boxMark(right, top, w, h, margin);
    page.marks[2] = boxMark(left, bottom, w, h, margin);
    page.marks[3] = boxMark(right, bottom, w, h, margin);
    const int ax150[] = {6, 29, 46, 69, 86, 109, 126, 149};
    for (int i = 0; i < kGroups; ++i) {
        auto g = std::make_unique<TOmrGroupDef>(1, 4);
        g->ogname = "S#" + std::to_string(i + 1);
        g->omrType = 5;
        g->fillType = 1;
        g->multOption = 1;
        g->x = scaled(120 + 250 * (i / 25), dpi);
        g->y = scaled(200 + 55 * (i % 25), dpi);
        g->width = scaled(156, dpi);
        g->height = scaled(26, dpi);
        for (int k = 0; k < 8; ++k)
            g->ax[k] = scaled(ax150[k], dpi);
        g->ay[0] = scaled(6, dpi);
        g->ay[1] = scaled(19, dpi);
        g->parseCellTexts("A,B,C,D,");
        g->parseDensities("0,0,0,0,", false);
        g->parseDensities("255,255,255,255,", true);
        g->recalcAverages();
        page.groups.push_back(std::move(g));
    }
    return tpl;
}

struct Case {
    std::unique_ptr<TMbTemplate> tpl;
    cv::Mat page;
    std::filesystem::path jpeg;
};

// Templates and rendered pages are made once per (dpi, skew).
Case& sheet(int dpi, int skewTenths) {
    static std::map<std::pair<int, int>, Case> cases;
    Case& c = cases[{dpi, skewTenths}];
    if (!c.tpl) {
        c.tpl = hundredQuestions(dpi);
        RenderOptions o;
        o.skewDegrees = skewTenths / 10.0;
        o.noiseSigma = 4;
        for (int i = 0; i < kGroups; ++i)
            o.fills.push_back({"S#" + std::to_string(i + 1), 0, (i * 3) % 4});
        c.page = SheetRenderer::render(*c.tpl, 0, o);
        c.jpeg = std::filesystem::temp_directory_path() /
                 ("tessal-bench-" + std::to_string(dpi) + "-" + std::to_string(skewTenths) + ".jpg");
        cv::imwrite(c.jpeg.string(), c.page, {cv::IMWRITE_JPEG_QUALITY, 85});
    }
    return c;
}

std::string recognise(TMbTemplate* tpl, std::unique_ptr<TImageArea> image) {
    auto page = genPaperPage(tpl, std::move(image), 1, 0, nullptr, false);
    countMarkedGroups(page.get());
    evaluateAnswers(page.get());
    if (page->answers.size() != kGroups)
        throw std::runtime_error("not every question was read");
    return toResultString(page.get());
}

// args: dpi, skew in tenths of a degree
void BM_RecogniseDecoded(benchmark::State& state) {
    Case& c = sheet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        auto image = std::make_unique<CGxImage>(c.page, true);
        state.ResumeTiming();
        benchmark::DoNotOptimize(recognise(c.tpl.get(), std::move(image)));
    }
}

void BM_RecogniseJpegFile(benchmark::State& state) {
    Case& c = sheet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        // Loaded the way the template maker loads a page: grey, rows built.
        auto image = CGxImage::fromFile(c.jpeg.string().c_str(), 0);
        if (!image)
            throw std::runtime_error("the JPEG page did not load");
        benchmark::DoNotOptimize(recognise(c.tpl.get(), std::move(image)));
    }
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
BENCHMARK(BM_RecogniseDecoded)
    ->ArgsProduct({{200, 300}, {0, 15}})
    ->ArgNames({"dpi", "skew10"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecogniseJpegFile)
    ->ArgsProduct({{200, 300}, {0, 15}})
    ->ArgNames({"dpi", "skew10"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
