/*
 * Makes the templates that the benchmarks recognise and the pages rendered from them. The three
 * template builders put the same hundred questions, laid out by addQuestions, on sheets that are
 * located by box marks, by the printed sheet's own marks or by feature areas. benchSheet and
 * featureAreaSheet render a filled page on first use and keep it in a static map, so later calls
 * with the same key return the same object. decodedPage copies such a page into a fresh image, and
 * recogniseBenchPage consumes that image.
 */
#include "bench/BenchSheets.h"

#include "image/CGxImage.h"
#include "image/PageBufferPool.h"
#include "recognition/AnswerMap.h"
#include "recognition/MarkMatch.h"
#include "recognition/PaperPageEntry.h"
#include "recognition/ResultString.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TOmrGroupDef.h"
#include "recognition/TPaperPage.h"
#include "recognition/TemplateXml.h"
#include "tests/support/BoxMark.h"
#include "tests/support/SheetRenderer.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <map>
#include <stdexcept>
#include <tuple>

namespace {

// Integer division cuts off the fraction: 29 becomes 58 at 300 dpi, but 5800 / 150 = 38 at 200
// dpi.
int scaled(int v150, int dpi) {
    return v150 * dpi / 150;
}

std::string questionName(int i) {
    return "S#" + std::to_string(i + 1);
}

// The questions laid out at 150 dpi and scaled to dpi: 4 columns of 25.
void addQuestions(TMbPage& page, int dpi) {
    // Pairs of left and right edges of the four option boxes, measured from the group's x: each
    // box is 23 wide and starts 40 after the one before.
    const int ax150[] = {6, 29, 46, 69, 86, 109, 126, 149};
    for (int i = 0; i < kBenchGroups; ++i) {
        auto g = std::make_unique<TOmrGroupDef>(1, 4);
        g->ogname = questionName(i);
        g->omrType = 5;
        g->fillType = 1;
        g->multOption = 1;
        // Columns fill downwards. Question 28 (i = 27) is in column 1, row 2, so at 150 dpi its x
        // is 120 + 250 = 370 and its y is 200 + 110 = 310.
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
}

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
    addQuestions(page, dpi);
    return tpl;
}

// Page 1 of the committed two-page sheet keeps its marks, check point, timing
// strip and page-number field; its own questions make way for the hundred.
std::unique_ptr<TMbTemplate> printedQuestions(int dpi) {
    // A dpi other than 300 picks the 200-dpi file, and the check below then refuses it unless dpi
    // is 200. Otherwise the questions would be scaled to a different resolution than the sheet's
    // marks.
    auto tpl = loadTemplateFile(supportTemplatePath(dpi == 300 ? "sheet3_300.mb" : "sheet3_200.mb"));
    if (!tpl || tpl->dpi != dpi)
        throw std::runtime_error("the printed sheet's template did not load");
    TMbPage& page = *tpl->page(0);
    page.groups.clear();
    addQuestions(page, dpi);
    return tpl;
}

// A patch of print: a line of text over a few boxes and bars, as a title block is.
cv::Mat printedPatch(int cols, int rows, const std::string& text, unsigned seed) {
    cv::Mat patch(rows, cols, CV_8UC1, cv::Scalar(255));
    // The fixed seed repeats the same draws on each call, so a template built later carries the
    // same patches as the one a page was rendered from.
    cv::RNG rng(seed);
    for (int i = 0; i < 12; ++i) {
        // Centres fall in the lower half, while the text's baseline is at two fifths of the
        // height, row 44 of 110.
        const cv::Point c(rng.uniform(0, cols), rng.uniform(rows / 2, rows));
        const int r = rng.uniform(4, 14);
        if (i % 3 == 0)
            cv::circle(patch, c, r, cv::Scalar(rng.uniform(0, 90)), -1);
        else if (i % 3 == 1)
            cv::rectangle(patch, cv::Rect(c.x, c.y, 2 * r, r), cv::Scalar(0), 2);
        else
            cv::rectangle(patch, cv::Rect(c.x, c.y, r, 3), cv::Scalar(0), -1);
    }
    cv::putText(patch, text, cv::Point(8, rows * 2 / 5), cv::FONT_HERSHEY_SIMPLEX, 1.1, cv::Scalar(0), 2);
    return patch;
}

} // namespace

std::unique_ptr<TMbTemplate> loadFeatureAreaTemplate() {
    constexpr int dpi = 200;
    auto tpl = std::make_unique<TMbTemplate>(1);
    tpl->dpi = dpi;
    TMbPage& page = *tpl->page(0);
    page.dpi = dpi;
    page.marks[0] = featureArea(printedPatch(360, 110, "FINAL EXAM 2026", 3), 90, 70);
    page.marks[1] = featureArea(printedPatch(200, 120, "No. 7", 5), 1330, 60);
    page.marks[2] = featureArea(printedPatch(320, 100, "MATHEMATICS", 9), 100, 2140);
    addQuestions(page, dpi);
    // As a screen's template load does.
    prepareFeatureAreas(tpl.get());
    return tpl;
}

std::unique_ptr<TMbTemplate> loadBenchTemplate(int dpi, bool printed) {
    return printed ? printedQuestions(dpi) : hundredQuestions(dpi);
}

BenchSheet& benchSheet(int dpi, int skewTenths, bool printed) {
    static std::map<std::tuple<int, int, bool>, BenchSheet> sheets;
    // Creates an empty entry for a new key, and the missing tpl tells that it is still to be
    // filled. If the template fails to load, the entry stays empty and the next call tries again.
    // References into a std::map stay valid when other sheets are added, so callers may keep s.
    BenchSheet& s = sheets[{dpi, skewTenths, printed}];
    if (!s.tpl) {
        s.tpl = loadBenchTemplate(dpi, printed);
        RenderOptions o;
        o.skewDegrees = skewTenths / 10.0;
        o.noiseSigma = 4;
        // The filled option steps through 0, 3, 2, 1 and repeats, so all four options occur
        // equally often.
        for (int i = 0; i < kBenchGroups; ++i)
            o.fills.push_back({questionName(i), 0, (i * 3) % 4});
        s.page = SheetRenderer::render(*s.tpl, 0, o);
        // The whole key goes into the name, such as tessal-bench-300-15-printed.jpg, so that one
        // sheet does not overwrite another's file.
        s.jpeg = std::filesystem::temp_directory_path() /
                 ("tessal-bench-" + std::to_string(dpi) + "-" + std::to_string(skewTenths) +
                  (printed ? "-printed" : "") + ".jpg");
        cv::imwrite(s.jpeg.string(), s.page, {cv::IMWRITE_JPEG_QUALITY, 85});
    }
    return s;
}

BenchSheet& featureAreaSheet(int skewTenths) {
    static std::map<int, BenchSheet> sheets;
    BenchSheet& s = sheets[skewTenths];
    if (!s.tpl) {
        s.tpl = loadFeatureAreaTemplate();
        RenderOptions o;
        o.skewDegrees = skewTenths / 10.0;
        // Even at zero skew the areas are therefore not at their template positions.
        o.shiftX = 9;
        o.shiftY = -6;
        o.noiseSigma = 4;
        for (int i = 0; i < kBenchGroups; ++i)
            o.fills.push_back({questionName(i), 0, (i * 3) % 4});
        s.page = SheetRenderer::render(*s.tpl, 0, o);
    }
    return s;
}

std::unique_ptr<CGxImage> decodedPage(const cv::Mat& page) {
    cv::Mat m;
    // Must be set before copyTo, which allocates the pixels; afterwards they would already lie in
    // OpenCV's default storage. The copy also keeps the stored sheet apart from the image that
    // recognition works on.
    m.allocator = PageBufferPool::instance();
    page.copyTo(m);
    return std::make_unique<CGxImage>(std::move(m), true);
}

std::string recogniseBenchPage(TMbTemplate* tpl, std::unique_ptr<TImageArea> image) {
    auto page = genPaperPage(tpl, std::move(image), 1, 0, nullptr, false);
    countMarkedGroups(page.get());
    evaluateAnswers(page.get());
    // A page that recognition gave up early would otherwise pass for a fast one. Only the presence
    // of each answer is checked, not whether it is the option that was filled in.
    for (int i = 0; i < kBenchGroups; ++i)
        if (!page->answers.count(questionName(i)))
            throw std::runtime_error("not every question was read");
    return toResultString(page.get());
}
