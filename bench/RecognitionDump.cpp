// Recognises a fixed set of rendered pages and prints everything a speed change
// must leave as it was: per page the outcome, the corrected page's size, threshold
// and a hash of its pixels, the found marks and check rates, and per group its
// shift, location mark, check point, status and message; then the answers and the
// result string. Diff the output of two builds:
//   recognition_dump > before.txt ... recognition_dump > after.txt
#include "bench/BenchSheets.h"
#include "image/CGxImage.h"
#include "recognition/AnswerMap.h"
#include "recognition/PaperPageEntry.h"
#include "recognition/ResultDraw.h"
#include "recognition/ResultString.h"
#include "recognition/TImageDrawTarget.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TOmrGroup.h"
#include "recognition/TPaperPage.h"
#include "recognition/TemplateXml.h"
#include "tests/support/SheetRenderer.h"

#include <fmt/format.h>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Each byte is xored in before the multiplication, so the order of the pixels counts as well as
// their values; unsigned overflow simply wraps. Only getWidth() bytes of a row are read, which
// keeps any padding out. The size does not enter the hash, so dump prints it alongside.
std::uint64_t pixelHash(TImageArea& img) {
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < img.getHeight(); ++y) {
        const unsigned char* row = img.getImgLine(y);
        for (int x = 0; x < img.getWidth(); ++x)
            h = (h ^ row[x]) * 1099511628211ull;
    }
    return h;
}

// What the review screens draw from a stored result string.
class DrawnCalls : public TImageDrawTarget {
public:
    // Calls are recorded as text in the order they arrive: a rectangle from 10,20 to 30,40 becomes
    // "R10,20,30,40;". The last argument is dropped, so a change in that value alone does not show
    // in the output.
    int DrawImageRect(int x1, int y1, int x2, int y2, int) override { return add('R', x1, y1, x2, y2); }
    int DrawImageLine(int x1, int y1, int x2, int y2, int) override { return add('L', x1, y1, x2, y2); }
    void InvalidateView() override {}
    std::string text;

private:
    int add(char kind, int x1, int y1, int x2, int y2) {
        text += fmt::format("{}{},{},{},{};", kind, x1, y1, x2, y2);
        return 1;
    }
};

// Prints the results stage by stage, so that a diff points to the first stage that changed. A
// std::string thrown on the way becomes a line of output, which lets refused pages be compared too
// and the run go on; an exception of another type leaves the function.
void dump(const std::string& name, TMbTemplate* tpl, const cv::Mat& pixels, int hint, int mode) {
    std::printf("== %s\n", name.c_str());
    try {
        auto page = genPaperPage(tpl, std::make_unique<CGxImage>(pixels, true), hint, mode, nullptr, false);
        countMarkedGroups(page.get());
        evaluateAnswers(page.get());
        TImageArea& img = *page->image;
        std::printf("page %d turned %d status %d dx %d dy %d size %dx%d threshold %d pixels %016llx\n",
                    page->pageno, page->turned, page->status, page->dx, page->dy, img.getWidth(),
                    img.getHeight(), img.threshold, static_cast<unsigned long long>(pixelHash(img)));
        // Slots with rate 0 are left out, so a mark that is newly found or lost shows up as an
        // added or missing line.
        for (int i = 0; i < TPaperPage::kMarkSlots; ++i)
            if (page->foundRate[i])
                std::printf("mark %d rate %d at %d,%d\n", i, page->foundRate[i], page->foundPos[i].x,
                            page->foundPos[i].y);
        for (int i = 0; i < TPaperPage::kCheckSlots; ++i)
            if (page->checkRate[i])
                std::printf("check %d rate %d\n", i, page->checkRate[i]);
        for (const auto& g : page->groups)
            std::printf("group %s dx %d dy %d mark %d check %d/%d status %d %s\n", g->ogname.c_str(), g->dx,
                        g->dy, g->markIndex, g->checkIndex, g->checkRate, g->status, g->message.c_str());
        for (const auto& [key, a] : page->answers)
            std::printf("answer %s=%s status %d %s\n", key.c_str(), a.answer.c_str(), a.status,
                        a.message.c_str());
        const std::string stored = toResultString(page.get());
        std::printf("result %s\n", stored.c_str());
        // Drawn from the stored string and not from the page, so the reading of that string is
        // compared as well.
        DrawnCalls drawn;
        drawResultString(&drawn, stored, true, true);
        std::printf("drawn %s\n", drawn.text.c_str());
    } catch (const std::string& text) {
        std::printf("thrown %s\n", text.c_str());
    }
}

// Applies a 2 x 3 affine matrix: rows (1, 0, 5) and (0, 1, -3) take the point 10,20 to 15,17. The
// elements must be doubles, as both OpenCV functions used below return them.
cv::Point2d mapped(const cv::Mat& m, double x, double y) {
    return {m.at<double>(0, 0) * x + m.at<double>(0, 1) * y + m.at<double>(0, 2),
            m.at<double>(1, 0) * x + m.at<double>(1, 1) * y + m.at<double>(1, 2)};
}

// Examines the pixels twice: first with the area search alone, on a page object of its own that
// ends with the inner block, then with the full recognition. A change in the search can so be told
// from one in the answers.
void dumpFeatureAreas(const std::string& name, TMbTemplate* tpl, const cv::Mat& pixels) {
    std::printf("== %s\n", name.c_str());
    TMbPage* layout = tpl->page(0);
    {
        TPaperPage page(std::make_unique<CGxImage>(pixels, true), 0, tpl);
        std::vector<cv::Point2f> tplPoints, imgPoints;
        const int found = page.findFeatureAreas(layout, tplPoints, imgPoints);
        std::printf("areas %d pairs %zu\n", found, tplPoints.size());
        // An affine map has six unknowns and each pair of points gives two equations, so fewer
        // than three pairs determine nothing. Three are solved exactly; with more, RANSAC fits the
        // map and leaves outliers aside.
        if (tplPoints.size() >= 3) {
            // The correction as the page gets it: template points to page points.
            const cv::Mat m = tplPoints.size() == 3
                                  ? cv::getAffineTransform(tplPoints, imgPoints)
                                  : cv::estimateAffine2D(tplPoints, imgPoints, cv::noArray(), cv::RANSAC);
            // estimateAffine2D returns an empty matrix when it finds no fit, and mapped would then
            // read elements that do not exist.
            if (!m.empty()) {
                const double w = pixels.cols - 1, h = pixels.rows - 1;
                // Two maps that differ slightly in angle or scale lie furthest apart at a corner
                // of the page, so small changes show here first.
                for (const cv::Point2d& c : {cv::Point2d(0, 0), {w, 0}, {0, h}, {w, h}}) {
                    const cv::Point2d p = mapped(m, c.x, c.y);
                    std::printf("corner %.0f,%.0f at %.2f,%.2f\n", c.x, c.y, p.x, p.y);
                }
                // The label is the mark's position in the template, but the point mapped is its
                // centre: a mark at 90,70 that measures 360 by 110 is followed from 270,125.
                for (const auto& mark : layout->marks)
                    if (mark && mark->type == 2) {
                        const cv::Point2d p =
                            mapped(m, mark->x + mark->getWidth() / 2.0, mark->y + mark->getHeight() / 2.0);
                        std::printf("area %d,%d at %.2f,%.2f\n", mark->x, mark->y, p.x, p.y);
                    }
            }
        }
    }
    try {
        auto page = genPaperPage(tpl, std::make_unique<CGxImage>(pixels, true), 1, 0, nullptr, false);
        countMarkedGroups(page.get());
        evaluateAnswers(page.get());
        std::printf("status %d %s\nresult %s\n", page->status, page->message.c_str(),
                    toResultString(page.get()).c_str());
    } catch (const std::string& text) {
        std::printf("thrown %s\n", text.c_str());
    }
}

// One way the scanner delivers a sheet: the renderer's options on top of a little noise.
struct Distortion {
    // Only the pointer is kept, so the text has to outlive the list; the callers pass string
    // literals.
    const char* what;
    RenderOptions o;
};

template <typename Change>
void addDistortion(std::vector<Distortion>& list, const char* what, Change change) {
    RenderOptions o;
    // Set before change runs, so that a distortion can replace it, as "noisy" does with 12.
    o.noiseSigma = 4;
    change(o);
    list.push_back({what, o});
}

int featureAreas() {
    std::vector<Distortion> scans;
    auto add = [&](const char* what, auto change) { addDistortion(scans, what, change); };
    add("plain", [](RenderOptions&) {});
    add("shifted", [](RenderOptions& o) { o.shiftX = 23, o.shiftY = -17; });
    add("skewed", [](RenderOptions& o) { o.skewDegrees = -1.2, o.shiftX = -8; });
    add("skewed more", [](RenderOptions& o) { o.skewDegrees = 2.5, o.shiftY = 30; });
    add("scaled", [](RenderOptions& o) { o.scaleX = 1.01, o.scaleY = 0.99, o.skewDegrees = 0.6; });
    add("blurred jpeg", [](RenderOptions& o) { o.blurSigma = 1.2, o.jpegQuality = 70, o.skewDegrees = 0.4; });
    add("noisy", [](RenderOptions& o) { o.noiseSigma = 12, o.skewDegrees = -0.7; });
    auto tpl = loadFeatureAreaTemplate();
    // One template serves all the pages, so anything recognition left behind in it would carry
    // over to the pages that follow.
    for (Distortion& s : scans) {
        for (int i = 0; i < kBenchGroups; ++i)
            s.o.fills.push_back({fmt::format("S#{}", i + 1), 0, (i * 3) % 4});
        dumpFeatureAreas(fmt::format("feature areas {}", s.what), tpl.get(),
                         SheetRenderer::render(*tpl, 0, s.o));
    }
    // This page was rendered from featureAreaSheet's own template. It fits tpl because
    // loadFeatureAreaTemplate builds the same layout and patches each time.
    dumpFeatureAreas("feature areas bench skew 15", tpl.get(), featureAreaSheet(15).page);
    return 0;
}

} // namespace

// The pages come in a fixed order, so the outputs of two builds line up. The feature-area pages
// are printed only with --feature-areas, and then alone, so comparing everything takes a run with
// it and one without.
int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--feature-areas")
        return featureAreas();
    // Eight pages: two resolutions, skews of 0 and 1.5 degrees, and the plain and the printed
    // sheet.
    for (int dpi : {200, 300})
        for (int skew : {0, 15})
            for (bool printed : {false, true}) {
                BenchSheet& s = benchSheet(dpi, skew, printed);
                dump(fmt::format("bench dpi {} skew {} printed {}", dpi, skew, printed), s.tpl.get(), s.page,
                     1, 0);
            }
    // The committed sheets under the scanner's distortions.
    std::vector<Distortion> distortions;
    auto add = [&](const char* what, auto change) { addDistortion(distortions, what, change); };
    add("plain", [](RenderOptions&) {});
    add("shifted", [](RenderOptions& o) { o.shiftX = 23, o.shiftY = -17; });
    add("skewed", [](RenderOptions& o) { o.skewDegrees = -1.2; });
    add("scaled", [](RenderOptions& o) { o.scaleX = 1.01, o.scaleY = 0.99, o.skewDegrees = 0.6; });
    add("blurred jpeg", [](RenderOptions& o) { o.blurSigma = 1.2, o.jpegQuality = 70; });
    add("upside down", [](RenderOptions& o) { o.upsideDown = true, o.shiftX = 9; });
    for (const char* file : {"sheet1.mb", "sheet2.mb", "sheet3_200.mb", "sheet3_300.mb"}) {
        // Loaded once per file and used for its pages under each of the six distortions.
        auto tpl = loadTemplateFile(supportTemplatePath(file));
        for (int p = 0; p < tpl->pageCount; ++p)
            for (const Distortion& d : distortions) {
                // The fills belong to one page's layout, so they go into a copy and the distortion
                // itself stays free of them for the next page.
                RenderOptions o = d.o;
                const TMbPage* layout = tpl->page(p);
                for (std::size_t k = 0; k < layout->groups.size(); ++k) {
                    const TOmrGroupDef& g = *layout->groups[k];
                    // The marked option moves on with the row and the group: with four options,
                    // group k = 1 gets 1, 2, 3, 0 in its first rows. std::max keeps the divisor at
                    // 1 or more when a group has no options. Rows 4, 9, 14 and so on are filled
                    // lightly, so faint marks are compared too.
                    for (int r = 0; r < g.itemNum; ++r)
                        o.fills.push_back({g.ogname, r, static_cast<int>((r + k) % std::max(1, g.optionNum)),
                                           r % 5 == 4 ? FillStyle::Light : FillStyle::Full});
                }
                const cv::Mat pixels = SheetRenderer::render(*tpl, p, o);
                // The renderer counts pages from 0, while the hint and the printed name use p + 1.
                dump(fmt::format("{} page {} {}", file, p + 1, d.what), tpl.get(), pixels, p + 1, 0);
            }
    }
    return 0;
}
