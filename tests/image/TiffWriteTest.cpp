// TIFF files of page images: the same bytes as the library's encoder, and a page saved
// again after a change is encoded again.
#include "image/TiffWrite.h"
#include "image/CGxImage.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<unsigned char> libraryTiff(const cv::Mat& m) {
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(cv::imencode(".tif", m, bytes));
    return bytes;
}

std::vector<unsigned char> ourTiff(const cv::Mat& m) {
    const TiffBytes t = encodeTiff(m);
    return std::vector<unsigned char>(t.data, t.data + t.size);
}

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// White paper with printed boxes, a pencil mark and the scanner's noise, as a page compresses.
cv::Mat paper(int cols, int rows, int channels) {
    cv::Mat m(rows, cols, CV_8UC(channels), cv::Scalar::all(250));
    cv::rectangle(m, cv::Rect(cols / 10, rows / 10, cols / 3 + 1, rows / 4 + 1), cv::Scalar::all(10), 3);
    cv::rectangle(m, cv::Rect(cols / 2, rows / 2, cols / 5 + 1, rows / 6 + 1), cv::Scalar(40, 60, 90),
                  cv::FILLED);
    cv::Mat noise(rows, cols, CV_8UC(channels));
    cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(4));
    m -= noise;
    return m;
}

cv::Mat random(int cols, int rows, int channels) {
    cv::Mat m(rows, cols, CV_8UC(channels));
    cv::randu(m, cv::Scalar::all(0), cv::Scalar::all(256));
    return m;
}

TEST(TiffWrite, BytesAreTheLibraryEncodersForEveryPageShape) {
    const cv::Mat wide = random(9000, 6, 1);
    // Strips of over 10000 bytes, where the encoder looks at its compression ratio: one
    // that keeps improving, and one whose ratio falls (blank paper, then faint noise), so
    // that the encoder starts its table afresh before it is full.
    cv::Mat turning(2, 40000, CV_8UC1, cv::Scalar(250));
    cv::randu(turning(cv::Rect(12000, 0, 28000, 2)), cv::Scalar(250), cv::Scalar(252));
    struct Case {
        const char* what;
        cv::Mat m;
    };
    const Case cases[] = {
        {"one pixel", random(1, 1, 1)},
        {"one colour pixel", random(1, 1, 3)},
        {"small colour", random(37, 23, 3)},
        {"A4 at 200 dpi", paper(1654, 2339, 1)},
        {"colour page", paper(827, 1170, 3)},
        {"blank page", cv::Mat(700, 500, CV_8UC1, cv::Scalar(255))},
        {"rows of exactly 8 KiB", random(8192, 3, 1)},
        {"rows just over 8 KiB", random(2731, 4, 3)},
        {"rows of half 8 KiB", random(4096, 7, 1)},
        {"rows longer than a strip", random(9000, 5, 1)},
        {"a region of a wider page", wide(cv::Rect(13, 1, 4001, 4))},
        {"tall and narrow", random(3, 3000, 1)},
        {"rows of 36000 bytes of paper", paper(12000, 3, 3)},
        {"rows that turn to noise", turning},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ourTiff(c.m), libraryTiff(c.m)) << c.what;
        // The page read back is the page.
        const std::vector<unsigned char> bytes = ourTiff(c.m);
        const cv::Mat back = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
        EXPECT_TRUE(back.type() == c.m.type() && cv::norm(back, c.m, cv::NORM_INF) == 0) << c.what;
    }
    EXPECT_EQ(encodeTiff(cv::Mat()).size, 0u);
    EXPECT_EQ(encodeTiff(cv::Mat(4, 4, CV_16UC1, cv::Scalar(7))).size, 0u);
    EXPECT_EQ(encodeTiff(cv::Mat(4, 4, CV_8UC4, cv::Scalar::all(7))).size, 0u);
}

// A page kept in two folders is one encoding; a page changed in between, or another page, is
// encoded again, also where the change is in its last pixel.
TEST(TiffWrite, SavedPagesFollowTheirPixels) {
    const fs::path dir = fs::temp_directory_path() / ("tiffwrite-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto file = [&](const std::string& name) { return (dir / name).string(); };

    CGxImage page(paper(1240, 1754, 1), true);
    CGxImage other(paper(1240, 1754, 1) + cv::Scalar(1), true);
    ASSERT_EQ(page.saveFile(file("backup.tif").c_str(), 80), 1);
    ASSERT_EQ(page.saveFile(file("whole.tif").c_str(), 80), 1);
    EXPECT_EQ(fileBytes(file("backup.tif")), libraryTiff(page.getMat()));
    EXPECT_EQ(fileBytes(file("whole.tif")), fileBytes(file("backup.tif")));

    cv::Mat pixels = page.getMat();
    pixels.at<unsigned char>(pixels.rows - 1, pixels.cols - 1) ^= 0x55;
    ASSERT_EQ(page.saveFile(file("changed.tif").c_str(), 80), 1);
    EXPECT_EQ(fileBytes(file("changed.tif")), libraryTiff(pixels));
    EXPECT_NE(fileBytes(file("changed.tif")), fileBytes(file("backup.tif")));

    ASSERT_EQ(other.saveFile(file("other.tif").c_str(), 80), 1);
    ASSERT_EQ(page.saveFile(file("again.tif").c_str(), 80), 1);
    EXPECT_EQ(fileBytes(file("other.tif")), libraryTiff(other.getMat()));
    EXPECT_EQ(fileBytes(file("again.tif")), fileBytes(file("changed.tif")));

    // The same size in colour is another page.
    CGxImage colour(paper(1240, 1754, 3), true);
    ASSERT_EQ(colour.saveFile(file("colour.tif").c_str(), 80), 1);
    EXPECT_EQ(fileBytes(file("colour.tif")), libraryTiff(colour.getMat()));

    // Another thread keeps its own page.
    std::vector<unsigned char> fromWorker;
    std::thread([&] { fromWorker = ourTiff(other.getMat()); }).join();
    EXPECT_EQ(fromWorker, libraryTiff(other.getMat()));
    EXPECT_EQ(ourTiff(colour.getMat()), libraryTiff(colour.getMat()));
    fs::remove_all(dir);
}

} // namespace
