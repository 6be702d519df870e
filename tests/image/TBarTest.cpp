// Barcode reading from page images, on labels drawn by the test encoder.
#include "image/TBar.h"
#include "image/CGxImage.h"
#include "tests/support/Code128.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

cv::Mat blankPage(int cols, int rows) {
    return cv::Mat(rows, cols, CV_8UC1, cv::Scalar(255));
}

std::string read(const cv::Mat& page) {
    CGxImage img(page, true);
    TBar bar;
    return bar.DecodeImageArea(&img);
}

} // namespace

TEST(TBar, ReadsAnExamineeLabelTurnedUpsideDown) {
    cv::Mat page = blankPage(1654, 2339); // A4 at 200 dpi
    Code128::drawLabel(page, 900, 300, "20123456789", 200);
    CGxImage img(page, true);
    std::unique_ptr<CGxImage> turned(img.genRotateImage(180));
    ASSERT_TRUE(turned);
    TBar bar;
    EXPECT_EQ(bar.DecodeImageArea(turned.get()), "20123456789");
    EXPECT_EQ(bar.DecodeImageArea(&img), "20123456789");
}

TEST(TBar, BlankOrMissingPagesReadAsEmpty) {
    EXPECT_EQ(read(blankPage(800, 600)), "");
    TBar bar;
    EXPECT_EQ(bar.DecodeImageArea(nullptr), "");
    CGxImage empty;
    EXPECT_EQ(bar.DecodeImageArea(&empty), "");
}

TEST(TBar, RowsArePassedWithoutTheirPadding) {
    // 1001 columns: every row carries 3 padding bytes in the image buffer.
    cv::Mat page = blankPage(1001, 300);
    Code128::draw(page, 37, 40, "ABC-123", 2, 80);
    EXPECT_EQ(read(page), "ABC-123");

    // A black-and-white image is read as grey.
    CGxImage img(page, true);
    std::unique_ptr<CGxImage> bw(img.genBinarizeImage(128));
    ASSERT_EQ(bw->bitCount, 1);
    TBar bar;
    EXPECT_EQ(bar.DecodeImageArea(bw.get()), "ABC-123");
}

TEST(TBar, EncoderCoversEveryPrintableCharacterAndDigitPair) {
    // Every character of code set B, and every pair of code set C.
    std::string ascii;
    for (char c = ' '; c <= '~'; ++c)
        ascii += c;
    std::string digits;
    for (int i = 0; i < 100; ++i)
        digits += std::to_string(i / 10) + std::to_string(i % 10);
    for (const std::string& text : {ascii, digits})
        for (size_t from = 0; from < text.size(); from += 20) {
            const std::string part = text.substr(from, 20);
            cv::Mat page = blankPage(1200, 160);
            Code128::draw(page, 20, 30, part, 2, 90);
            EXPECT_EQ(read(page), part);
        }
    // Switches between the code sets inside one label.
    for (const char* text : {"x123456y", "AB12345678", "7", "12", "1234567"}) {
        cv::Mat page = blankPage(900, 160);
        Code128::draw(page, 20, 30, text, 2, 90);
        EXPECT_EQ(read(page), text);
    }
}

TEST(TBar, EncoderRefusesWhatCode128CannotCarry) {
    EXPECT_THROW(Code128::encode(""), std::invalid_argument);
    EXPECT_THROW(Code128::encode("caf\xc3\xa9"), std::invalid_argument);
    EXPECT_THROW(Code128::encode("tab\there"), std::invalid_argument);
    // Drawing partly off the page clips the label instead of failing.
    cv::Mat page = blankPage(100, 50);
    const cv::Rect whole = Code128::draw(page, 60, 30, "20123456789", 2, 40);
    EXPECT_GT(whole.width, 100);
}
