// A two-page sheet whose second page carries its own examinee number, printed from
// templates made at 200 and 300 dpi and read back at the template's resolution.
#include "image/CGxImage.h"
#include "recognition/AnswerMap.h"
#include "recognition/PaperPageEntry.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TPaperPage.h"
#include "recognition/TemplateXml.h"
#include "tests/support/SheetRenderer.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Case {
    const char* templateFile;
    bool upsideDown;
    double skewDegrees;
    double noiseSigma;
    int jpegQuality;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.templateFile << (c.upsideDown ? "_upside_down" : "") << "_skew_" << c.skewDegrees;
}

std::string answerOf(const TPaperPage& page, const std::string& key) {
    const auto it = page.answers.find(key);
    return it == page.answers.end() ? std::string("<none>") : it->second.answer;
}

class ExamineePageEndToEnd : public testing::TestWithParam<Case> {};

TEST_P(ExamineePageEndToEnd, ReadsNumberAndAnswersOfPageTwo) {
    const Case& c = GetParam();
    auto tpl = loadTemplateFile(supportTemplatePath(c.templateFile));
    ASSERT_TRUE(tpl);
    const TMbPage& layout = *tpl->page(1);

    RenderOptions o;
    o.fills = SheetRenderer::fillsForText(*layout.findGroup("KSH"), "20123456789");
    for (auto& f : SheetRenderer::fillsForAnswers(*layout.findGroup("S#9-13"), {"A", "B", "C", "D", "A"}))
        o.fills.push_back(f);
    o.upsideDown = c.upsideDown;
    o.skewDegrees = c.skewDegrees;
    o.noiseSigma = c.noiseSigma;
    o.blurSigma = c.noiseSigma > 0 ? 0.6 : 0.0;
    o.jpegQuality = c.jpegQuality;

    std::unique_ptr<TPaperPage> page;
    try {
        page = genPaperPage(tpl.get(), std::make_unique<CGxImage>(SheetRenderer::render(*tpl, 1, o), true), 0,
                            0, nullptr, false);
    } catch (const std::string& text) {
        FAIL() << text;
    }
    countMarkedGroups(page.get());
    evaluateAnswers(page.get());

    EXPECT_EQ(page->pageno, 1);
    EXPECT_EQ(page->turned, c.upsideDown);
    EXPECT_EQ(answerOf(*page, "KSH"), "20123456789");
    EXPECT_EQ(answerOf(*page, "S#9-13"), "A,B,C,D,A");
}

// At 300 dpi the page is skewed both ways, fed upside down, and read straight
// with noise and JPEG as well (a dark line of filled cells once passed for a row
// border there and moved the examinee group by a row).
INSTANTIATE_TEST_SUITE_P(
    Scans, ExamineePageEndToEnd,
    testing::Values(Case{"sheet3_200.mb", false, 0.0, 0.0, 0}, Case{"sheet3_200.mb", true, 0.0, 0.0, 0},
                    Case{"sheet3_300.mb", false, -1.0, 6.0, 75}, Case{"sheet3_300.mb", false, 2.0, 6.0, 75},
                    Case{"sheet3_300.mb", false, -2.0, 6.0, 75}, Case{"sheet3_300.mb", true, 2.0, 6.0, 75},
                    Case{"sheet3_300.mb", false, 0.0, 6.0, 75}));

} // namespace
