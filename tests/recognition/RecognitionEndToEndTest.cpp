// Whole sheets rendered from the committed two-page template, recognised the way
// the scanning screens do it: entry, group reading, answer map, result string.
#include "image/CGxImage.h"
#include "image/TImageArea.h"
#include "recognition/AnswerMap.h"
#include "recognition/PaperPageEntry.h"
#include "recognition/ResultString.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TPaperPage.h"
#include "recognition/TemplateXml.h"
#include "tests/support/SheetRenderer.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

namespace {

struct Sheet {
    std::unique_ptr<TMbTemplate> tpl = loadTemplateFile(supportTemplatePath("sheet2.mb"));

    const TOmrGroupDef& group(int page, const char* name) const { return *tpl->page(page)->findGroup(name); }

    // Page 2: questions 9 to 13 answered A B C D A.
    RenderOptions page2(FillStyle style = FillStyle::Full) const {
        RenderOptions o;
        o.fills = SheetRenderer::fillsForAnswers(group(1, "S#9-13"), {"A", "B", "C", "D", "A"}, style);
        return o;
    }
};

std::unique_ptr<TPaperPage> recognise(TMbTemplate* tpl, std::unique_ptr<TImageArea> image, int hint = 0,
                                      int mode = 0) {
    auto page = genPaperPage(tpl, std::move(image), hint, mode, nullptr, false);
    countMarkedGroups(page.get());
    evaluateAnswers(page.get());
    return page;
}

std::unique_ptr<TImageArea> decoded(const cv::Mat& m) {
    return std::make_unique<CGxImage>(m, true);
}

std::string answerOf(const TPaperPage& page, const std::string& key) {
    const auto it = page.answers.find(key);
    return it == page.answers.end() ? std::string("<none>") : it->second.answer;
}

TEST(RecognitionEndToEnd, PageTwoFoundByItsPageNumberEitherWayUp) {
    Sheet s;
    ASSERT_TRUE(s.tpl);
    for (bool upsideDown : {false, true}) {
        RenderOptions o = s.page2();
        o.upsideDown = upsideDown;
        o.shiftX = 6;
        o.shiftY = -4;
        auto page = recognise(s.tpl.get(), decoded(SheetRenderer::render(*s.tpl, 1, o)));
        EXPECT_EQ(page->pageno, 1) << upsideDown;
        EXPECT_EQ(page->turned, upsideDown);
        EXPECT_EQ(answerOf(*page, "S#9-13"), "A,B,C,D,A") << upsideDown;
        EXPECT_EQ(page->answers.at("S#9-13").status, 0);
    }
}

TEST(RecognitionEndToEnd, ExamineeNumberAndAnswersOfPageOne) {
    Sheet s;
    RenderOptions o;
    o.fills = SheetRenderer::fillsForText(s.group(0, "KSH"), "20123456");
    for (auto& f : SheetRenderer::fillsForAnswers(s.group(0, "S#1-5"), {"A", "B", "C", "D", "A"}))
        o.fills.push_back(f);
    auto page = recognise(s.tpl.get(), decoded(SheetRenderer::render(*s.tpl, 0, o)), 2);
    EXPECT_EQ(page->pageno, 0);
    EXPECT_EQ(answerOf(*page, "KSH"), "20123456");
    EXPECT_EQ(answerOf(*page, "S#1-5"), "A,B,C,D,A");
}

TEST(RecognitionEndToEnd, SkewNoiseAndJpegStillRead) {
    Sheet s;
    for (double skew : {-2.0, 2.0}) {
        RenderOptions o = s.page2();
        o.skewDegrees = skew;
        o.noiseSigma = 6;
        o.blurSigma = 0.6;
        o.jpegQuality = 75;
        auto page = recognise(s.tpl.get(), decoded(SheetRenderer::render(*s.tpl, 1, o)));
        EXPECT_EQ(page->pageno, 1) << skew;
        EXPECT_EQ(answerOf(*page, "S#9-13"), "A,B,C,D,A") << skew;
    }
}

// Light pencil over the whole cell is still a mark; a firm mark over less than
// half of the cell is not, and the question is then read blank.
TEST(RecognitionEndToEnd, LightAndPartialMarks) {
    Sheet s;
    auto light = recognise(s.tpl.get(), decoded(SheetRenderer::render(*s.tpl, 1, s.page2(FillStyle::Light))));
    EXPECT_EQ(answerOf(*light, "S#9-13"), "A,B,C,D,A");

    RenderOptions o = s.page2();
    o.fills[1].style = FillStyle::Partial;
    o.partialCoverage = 0.2;
    auto partial = recognise(s.tpl.get(), decoded(SheetRenderer::render(*s.tpl, 1, o)));
    EXPECT_EQ(answerOf(*partial, "S#9-13"), "A, ,C,D,A");
}

TEST(RecognitionEndToEnd, ResultStringOfARecognisedPageReadsBackTheSame) {
    Sheet s;
    auto page = recognise(s.tpl.get(), decoded(SheetRenderer::render(*s.tpl, 1, s.page2())));
    const std::string text = toResultString(page.get());
    EXPECT_NE(text.find("~~pageno=1~~"), std::string::npos);
    TPaperPage back;
    std::unique_ptr<TMbTemplate> built;
    ASSERT_GE(fromResultString(&back, text, built), 0);
    EXPECT_EQ(toResultString(&back), text);
}

// Whatever goes wrong inside recognition reaches the caller as a thrown text, and
// the image handed in is gone with it (the sanitizer checks that nothing leaks).
TEST(RecognitionEndToEnd, FailuresAreThrownTexts) {
    Sheet s;
    auto expectThrown = [&](std::unique_ptr<TImageArea> image, int hint, int mode, const std::string& start) {
        try {
            recognise(s.tpl.get(), std::move(image), hint, mode);
            ADD_FAILURE() << "nothing thrown for " << start;
        } catch (const std::string& text) {
            EXPECT_EQ(text.rfind(start, 0), 0u) << text;
            EXPECT_LE(text.size(), 199u);
        }
    };
    expectThrown(nullptr, 0, 0, "确定页码出错,错误号：-1001");
    // A small blank scrap keeps the leader searches of every page short.
    expectThrown(decoded(cv::Mat(300, 400, CV_8UC1, cv::Scalar(250))), 0, 0, "确定页码出错,错误号：-1");
    expectThrown(decoded(cv::Mat(1754, 1240, CV_8UC1, cv::Scalar(250))), 2, 1, "预处理图像出错,");
}

} // namespace
