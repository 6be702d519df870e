/*
 * Draws template pages with SheetRenderer and measures them with the density code of the
 * recognition model, so both have to agree on where a cell lies. A test loads a template, collects
 * fills, renders a page, converts it with toImageArea and sets the threshold before it measures.
 * The distortion test works from the picture alone and predicts with mapped where a mark must
 * land. If TESSAL_RENDER_DIR is set, the pictures are also saved there.
 */
#include "tests/support/SheetRenderer.h"

#include "image/TBar.h"
#include "image/TImageArea.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TemplateXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// page and group dereference what they find without a check, so sheet1.mb must hold the first page
// and each group a test names.
struct Sheet {
    std::unique_ptr<TMbTemplate> tpl = loadTemplateFile(supportTemplatePath("sheet1.mb"));
    TMbPage& page() { return *tpl->page(0); }
    TOmrGroupDef& group(const char* name) { return *page().findGroup(name); }
};

// The densities of a group measured on the page at its template place.
std::vector<std::vector<double>> measure(const TOmrGroupDef& def, TImageArea* img) {
    // The copy starts without a shift or a picture, so the template stays untouched and the cells
    // are measured where it places them. The copy only borrows img.
    auto g = def.clone();
    g->image = img;
    g->calcDensities();
    return g->density;
}

// Where a template point lands on a rendered page.
cv::Point2d mapped(const TMbTemplate& tpl, cv::Point2d p, const RenderOptions& o, cv::Size out) {
    // Scaling comes first, then the rotation about the centre of the output, then the shift in
    // output pixels. With y pointing down, a positive angle turns the page clockwise. A dpi of 0
    // keeps the template's resolution.
    double z = (o.dpi > 0 ? double(o.dpi) / tpl.dpi : 1.0);
    double x = p.x * z * o.scaleX, y = p.y * z * o.scaleY;
    double a = o.skewDegrees * CV_PI / 180, cx = out.width / 2.0, cy = out.height / 2.0;
    double rx = cx + std::cos(a) * (x - cx) - std::sin(a) * (y - cy) + o.shiftX;
    double ry = cy + std::sin(a) * (x - cx) + std::cos(a) * (y - cy) + o.shiftY;
    // The half turn comes last and so turns the shift as well; on a page 1240 wide, x = 0 becomes
    // 1239.
    if (o.upsideDown)
        return {out.width - 1 - rx, out.height - 1 - ry};
    return {rx, ry};
}

} // namespace

TEST(SheetRenderer, FilledCellsMeasureAsFilled) {
    Sheet s;
    RenderOptions o;
    const TOmrGroupDef& ksh = s.group("KSH");
    const TOmrGroupDef& single = s.group("S#1-5");
    const TOmrGroupDef& multi = s.group("M#6-8");
    o.fills = SheetRenderer::fillsForText(ksh, "20260123");
    for (auto& f : SheetRenderer::fillsForAnswers(single, {"A", " ", "C", "B", "D"}))
        o.fills.push_back(f);
    o.fills.push_back({"M#6-8", 0, 0, FillStyle::Full});
    o.fills.push_back({"M#6-8", 0, 2, FillStyle::Light});
    o.fills.push_back({"M#6-8", 1, 1, FillStyle::Partial});
    o.barcode = "20260123";
    cv::Mat page = SheetRenderer::render(*s.tpl, 0, o);
    ASSERT_EQ(page.cols, 1240);
    ASSERT_EQ(page.rows, 1754);
    if (const char* dir = std::getenv("TESSAL_RENDER_DIR"))
        SheetRenderer::savePng(page, std::filesystem::path(dir) / "sheet1_page1.png");

    auto img = SheetRenderer::toImageArea(page);
    img->threshold = 128;

    // Examinee number: items are columns, digit d of position i is row d.
    auto d = measure(ksh, img.get());
    const std::string number = "20260123";
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 8; ++c) {
            // The number starts with 2, so in column 0 only row 2 may be dark.
            bool filled = number[c] - '0' == r;
            EXPECT_EQ(d[r][c] > 75, filled) << "KSH row " << r << " column " << c << " = " << d[r][c];
            if (!filled) {
                EXPECT_LT(d[r][c], 5);
            }
        }
    d = measure(single, img.get());
    // The blank answer becomes -1, which equals no column, so all four cells of row 1 must stay
    // below the limit.
    const int chosen[] = {0, -1, 2, 1, 3};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(d[r][c] > 75, c == chosen[r]) << "S row " << r << " column " << c;

    // Light pencil reads as ink at this threshold but is paler; a partial mark is
    // clearly darker than a blank cell and clearly short of a full one.
    auto g = multi.clone();
    g->image = img.get();
    g->calcDensities();
    EXPECT_GT(g->density[0][0], 75);
    EXPECT_GT(g->density[0][2], 75);
    // density counts the inked pixels while densityS is their mean gray, so the light fill passes
    // as ink above and differs from the full one only here.
    EXPECT_LT(g->densityS[0][0], 60);
    EXPECT_GT(g->densityS[0][2], 100);
    EXPECT_GT(g->density[1][1], 25);
    EXPECT_LT(g->density[1][1], 55);
    EXPECT_LT(g->density[2][3], 5);

    // The examinee-number label reads back.
    TBar bar;
    EXPECT_EQ(bar.DecodeImageArea(img.get()), "20260123");

    // The page-number cell of this page is filled by default.
    EXPECT_GT(measure(*s.page().pageNoGroup, img.get())[0][0], 75);
}

TEST(SheetRenderer, DistortionsMoveThePageAsAScannerWould) {
    Sheet s;
    // This corner lies far from the centre of rotation, where a wrong angle or scale moves a point
    // the most.
    const TMbLocateImg& corner = *s.page().marks[3]; // bottom right
    const cv::Point2d boxCentre((corner.boxLeft + corner.boxRight) / 2.0,
                                (corner.boxTop + corner.boxBottom) / 2.0);
    struct Case {
        const char* what;
        RenderOptions o;
    };
    // Applies a setter to default options, so that each case states only what it changes.
    auto opts = [](auto set) {
        RenderOptions o;
        set(o);
        return o;
    };
    const Case cases[] = {
        {"300 dpi", opts([](RenderOptions& o) { o.dpi = 300; })},
        {"200 dpi, shifted", opts([](RenderOptions& o) { o.dpi = 200, o.shiftX = 7, o.shiftY = -5; })},
        {"skew +3", opts([](RenderOptions& o) { o.skewDegrees = 3; })},
        {"skew -3, scale",
         opts([](RenderOptions& o) { o.skewDegrees = -3, o.scaleX = 1.02, o.scaleY = 0.98; })},
        {"upside down, 100 dpi", opts([](RenderOptions& o) { o.upsideDown = true, o.dpi = 100; })},
        {"blur, noise, jpeg", opts([](RenderOptions& o) {
             o.blurSigma = 1.0, o.noiseSigma = 8, o.jpegQuality = 60, o.skewDegrees = 0.4;
         })},
    };
    int n = 0;
    for (const Case& c : cases) {
        cv::Mat page = SheetRenderer::render(*s.tpl, 0, c.o);
        if (const char* dir = std::getenv("TESSAL_RENDER_DIR"))
            SheetRenderer::savePng(page, std::filesystem::path(dir) /
                                             ("sheet1_distorted" + std::to_string(++n) + ".png"));
        double z = c.o.dpi > 0 ? double(c.o.dpi) / s.tpl->dpi : 1.0;
        // Rotation and shift leave the page size alone. At z = 1 a scaleX of 1.02 gives 1264.8
        // columns, and the tolerance of 1 covers the rounding.
        EXPECT_NEAR(page.cols, 1240 * z * c.o.scaleX, 1) << c.what;
        EXPECT_NEAR(page.rows, 1754 * z * c.o.scaleY, 1) << c.what;
        cv::Point2d p = mapped(*s.tpl, boxCentre, c.o, page.size());
        // The box centre is black, and paper lies a box-width beyond it.
        int r = static_cast<int>(std::lround(p.y)), col = static_cast<int>(std::lround(p.x));
        // contains takes column then row, while page.at below takes row then column. The ASSERT
        // ends the test before pixels around a centre off the page are read.
        ASSERT_TRUE(cv::Rect(0, 0, page.cols, page.rows).contains({col, r})) << c.what;
        EXPECT_LT(cv::mean(page(cv::Rect(col - 2, r - 2, 5, 5)))[0], 90) << c.what;
        // The step grows with the resolution, 40 columns at z = 1 and 80 at z = 2, and the clamp
        // keeps the read on the page.
        int away = static_cast<int>(40 * z);
        EXPECT_GT(page.at<unsigned char>(r, std::clamp(col - away, 0, page.cols - 1)), 150)
            << c.what << " at " << col - away << "," << r;
    }
}

TEST(SheetRenderer, SecondPageCarriesItsOwnNumberAndGroups) {
    auto tpl = loadTemplateFile(supportTemplatePath("sheet2.mb"));
    RenderOptions o;
    o.fills = SheetRenderer::fillsForAnswers(*tpl->page(1)->findGroup("S#9-13"), {"D", "C", "B", "A", "A"});
    cv::Mat page = SheetRenderer::render(*tpl, 1, o);
    if (const char* dir = std::getenv("TESSAL_RENDER_DIR"))
        SheetRenderer::savePng(page, std::filesystem::path(dir) / "sheet2_page2.png");
    auto img = SheetRenderer::toImageArea(page);
    img->threshold = 128;
    auto pno = measure(*tpl->page(1)->pageNoGroup, img.get());
    // The filled cell is the one at the page's index, so page index 1 leaves column 0 blank and
    // fills column 1.
    EXPECT_LT(pno[0][0], 5);
    EXPECT_GT(pno[0][1], 75);
    auto d = measure(*tpl->page(1)->findGroup("S#9-13"), img.get());
    EXPECT_GT(d[0][3], 75);
    EXPECT_GT(d[4][0], 75);
    EXPECT_LT(d[4][1], 5);
    // Page 2's page-number mark is printed; page 1's place stays blank.
    const TMbLocateImg& own = *tpl->page(1)->marks[6];
    const TMbLocateImg& other = *tpl->page(0)->marks[6];
    // Two pixels in from the corner keeps clear of the box edge. No distortion is set, so template
    // coordinates are used as page coordinates.
    EXPECT_LT(page.at<unsigned char>(own.boxTop + 2, own.boxLeft + 2), 50);
    EXPECT_GT(page.at<unsigned char>(other.boxTop + 2, other.boxLeft + 2), 200);
    EXPECT_TRUE(SheetRenderer::render(*tpl, 2, o).empty()) << "no third page";
}
