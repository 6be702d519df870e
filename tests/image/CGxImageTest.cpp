// Matrix-backed page images: files, memory encodings, geometry, DIBs and the
// bridge between the matrix and the grey rows.
#include "image/CGxImage.h"
#include "image/ImageHeader.h"

#include "platform/win32/WinTypes.h"
#include "tests/support/FullDiskSimulation.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each pixel tells where it came from: value = y * cols + x.
cv::Mat coded(int cols, int rows) {
    // The products stay below 256 for the sizes used here (8 x 6 ends at 47), so no two pixels
    // share a value and a swapped row or column shows up.
    cv::Mat m(rows, cols, CV_8UC1);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            m.at<unsigned char>(y, x) = static_cast<unsigned char>(y * cols + x);
    return m;
}

// The upper bound of randu is exclusive, so 256 lets the value 255 occur. Successive calls draw on
// from the same generator, so two textures of one size have different pixels.
cv::Mat textured(int cols, int rows, int channels) {
    cv::Mat m(rows, cols, CV_8UC(channels));
    cv::randu(m, cv::Scalar::all(0), cv::Scalar::all(256));
    return m;
}

bool same(const cv::Mat& a, const cv::Mat& b) {
    // Size and type are compared first because cv::norm throws on matrices that do not match; the
    // short circuit turns such a mismatch into a plain false.
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// The rows of an image as a matrix, to compare them with what they came from.
cv::Mat rowsOf(CGxImage& img) {
    return CGxImage::imageAreaToMat(&img);
}

// The directory is named after the process id alone, so two objects alive at once in one process
// would share it, and the first destructor would delete the files of the other. Each test
// therefore keeps a single one for its whole body.
class TempDir {
public:
    TempDir() : path(fs::temp_directory_path() / ("cgx-" + std::to_string(::getpid()))) {
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
    fs::path path;
};

std::string readFile(const std::string& path) {
    // Binary mode keeps the bytes as stored. A file that cannot be opened yields an empty string,
    // not an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// The part after the last dot counts, so a.b.jpg gives JPG, and a path with no dot falls back to
// JPG. The result is only put in upper case: jpeg stays JPEG and is not folded into JPG.
TEST(CGxImage, UpperFileExtension) {
    struct Case {
        const char* path;
        const char* ext;
    } cases[] = {{"/d/a.b.jpg", "JPG"},
                 {"/d/noext", "JPG"},
                 {"x.Png", "PNG"},
                 {"page.tif", "TIF"},
                 {"scan.jpeg", "JPEG"}};
    for (const Case& c : cases)
        EXPECT_EQ(CGxImage::upperFileExtension(c.path), c.ext) << c.path;
}

// The grey value is the weighted sum with its fraction cut off, not rounded: green gives 149 from
// 149.685 and the second row 21 from 21.85. OpenCV's own colour conversion rounds, and would give
// 150 and 22, so the two are not interchangeable here.
TEST(CGxImage, RowsFollowTheMatrixInGrey) {
    cv::Mat colour(2, 3, CV_8UC3);
    colour.at<cv::Vec3b>(0, 0) = {255, 0, 0}; // blue: 0.114 * 255 = 29.07
    colour.at<cv::Vec3b>(0, 1) = {0, 255, 0}; // green: 149.685
    colour.at<cv::Vec3b>(0, 2) = {0, 0, 255}; // red: 76.245
    colour.row(1).setTo(cv::Scalar(10, 20, 30));
    CGxImage img(colour, true);
    EXPECT_EQ(img.getState(), CGxImage::kSynced);
    EXPECT_EQ(img.isKindOf(), 2);
    ASSERT_EQ(img.getWidth(), 3);
    ASSERT_EQ(img.getHeight(), 2);
    const unsigned char* top = img.getImgLine(0);
    EXPECT_EQ(top[0], 29);
    EXPECT_EQ(top[1], 149);
    EXPECT_EQ(top[2], 76);
    EXPECT_EQ(img.getImgLine(1)[0], 21); // 8.97 + 11.74 + 1.14 = 21.85
    // Making the grey rows leaves the matrix in colour; the two forms of one image may differ in
    // channel count.
    EXPECT_EQ(img.getMat().channels(), 3);
}

TEST(CGxImage, QuarterTurnsAreExact) {
    // The page is not square, so a turn that forgets to swap width and height fails at once.
    const cv::Mat src = coded(5, 3);
    CGxImage img(src, true);

    std::unique_ptr<CGxImage> cw(img.genRotateImage(90));
    ASSERT_TRUE(cw);
    ASSERT_EQ(cw->getWidth(), 3);
    ASSERT_EQ(cw->getHeight(), 5);
    // Clockwise: the top-left pixel goes to the top-right corner.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            ASSERT_EQ(cw->getImgLine(y)[x], src.at<unsigned char>(2 - x, y)) << x << "," << y;

    // Minus 90 and 270 are the same turn. Counter-clockwise, the top-right pixel lands top-left:
    // position 0,0 of the result reads row 0, column 4 of the source, which is 4.
    std::unique_ptr<CGxImage> ccw(img.genRotateImage(270));
    std::unique_ptr<CGxImage> minus90(img.genRotateImage(-90));
    ASSERT_TRUE(ccw && minus90);
    EXPECT_TRUE(same(rowsOf(*ccw), rowsOf(*minus90)));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            ASSERT_EQ(ccw->getImgLine(y)[x], src.at<unsigned char>(x, 4 - y)) << x << "," << y;

    std::unique_ptr<CGxImage> half(img.genRotateImage(180));
    ASSERT_TRUE(half);
    cv::Mat flipped;
    // A flip code below zero mirrors both axes, which equals a half turn.
    cv::flip(src, flipped, -1);
    EXPECT_TRUE(same(rowsOf(*half), flipped));

    // Four clockwise quarter turns give the page back.
    std::unique_ptr<CGxImage> turned(img.genRotateImage(90));
    // The argument is evaluated before reset runs, so the next image is finished before the one it
    // is made from is deleted.
    for (int i = 0; i < 3; ++i)
        turned.reset(turned->genRotateImage(90));
    EXPECT_TRUE(same(rowsOf(*turned), src));

    // A turn by 0 returns null and not a copy, so a caller has to test the result and go on with
    // the image it already has.
    EXPECT_EQ(img.genRotateImage(0), nullptr);
    CGxImage empty;
    EXPECT_EQ(empty.genRotateImage(90), nullptr);
}

TEST(CGxImage, FreeRotationKeepsTheSizeAndLeavesWhiteCornersInEveryChannel) {
    // The page is black throughout, so any white in the result can only come from the fill of the
    // uncovered corners.
    cv::Mat page(60, 80, CV_8UC3, cv::Scalar(0, 0, 0));
    CGxImage img(page, true);
    std::unique_ptr<CGxImage> turned(img.genRotateImage(30));
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->getWidth(), 80);
    EXPECT_EQ(turned->getHeight(), 60);
    // All three channels are checked because a fill given as a single number would set just the
    // first one and leave the corner blue.
    EXPECT_EQ(turned->getMat().at<cv::Vec3b>(0, 0), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(turned->getImgLine(0)[0], 255);
    // Column 40, row 30 is the middle of the 80 x 60 page, which the rotation leaves in place, so
    // it stays black.
    EXPECT_EQ(turned->getImgLine(30)[40], 0);
    // 450 takes the same path: same size, not a quarter turn.
    std::unique_ptr<CGxImage> over(img.genRotateImage(450));
    ASSERT_TRUE(over);
    // 450 is 360 + 90, but the angle is not reduced first: a real quarter turn would have given a
    // width of 60.
    EXPECT_EQ(over->getWidth(), 80);
}

TEST(CGxImage, BinarisesAtTheGivenThresholdOrOtsu) {
    cv::Mat ramp(1, 256, CV_8UC1);
    for (int i = 0; i < 256; ++i)
        ramp.at<unsigned char>(0, i) = static_cast<unsigned char>(i);
    CGxImage img(ramp, true);
    // The threshold itself belongs to the black side: 150 becomes 0 and 151 becomes 255.
    std::unique_ptr<CGxImage> bw(img.genBinarizeImage(150));
    ASSERT_TRUE(bw);
    // The bit count of 1 describes the content, not the storage: the rows still hold one byte per
    // pixel, as the loop below reads them.
    EXPECT_EQ(bw->bitCount, 1);
    EXPECT_EQ(bw->threshold, 150);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(bw->getImgLine(0)[i], i <= 150 ? 0 : 255) << i;

    // A colour page is binarised by its grey picture: rows stay 0 or 255.
    cv::Mat colour(2, 2, CV_8UC3, cv::Scalar(200, 100, 50));
    colour.at<cv::Vec3b>(1, 1) = {250, 250, 250};
    CGxImage page(colour, true);
    // A threshold of 0 asks for one to be computed. The three darker pixels have a grey value of
    // 22.8 + 58.7 + 14.95 = 96.45 and the last one 250, so the computed value has to part these
    // two levels.
    std::unique_ptr<CGxImage> otsu(page.genBinarizeImage(0));
    ASSERT_TRUE(otsu);
    // The result carries the threshold that was really used, not the 0 that was passed in.
    EXPECT_GT(otsu->threshold, 0);
    EXPECT_EQ(otsu->getImgLine(0)[0], 0);
    EXPECT_EQ(otsu->getImgLine(1)[1], 255);
}

TEST(CGxImage, RowImageGetsItsOwnThreshold) {
    std::unique_ptr<TImageArea> src(TImageArea::create(4, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            src->getImgLine(y)[x] = x < 2 ? 20 : 220;
    // 90 would part the levels 20 and 220 just as well, so only the number itself can show whether
    // the constructor took it over or counted the pixels again.
    src->threshold = 90;
    CGxImage img(src.get());
    EXPECT_EQ(img.getState(), CGxImage::kSynced);
    EXPECT_EQ(img.getImgLine(1)[3], 220);
    EXPECT_NE(img.threshold, 90);
    EXPECT_GT(img.threshold, 20);
    EXPECT_LE(img.threshold, 220);
}

TEST(CGxImage, ZoomAndClip) {
    CGxImage img(coded(8, 6), true);
    std::unique_ptr<CGxImage> half(img.genZoomImage(0.5, 0.5));
    ASSERT_TRUE(half);
    EXPECT_EQ(half->getWidth(), 4);
    EXPECT_EQ(half->getHeight(), 3);
    // A hundredth of 8 columns is 0.08, less than one pixel, and a zoom with no pixels to show
    // returns null.
    EXPECT_EQ(img.genZoomImage(0.01, 1), nullptr);

    // The arguments are left, top, width and height, in the order of cv::Rect.
    std::unique_ptr<CGxImage> part(img.clip(2, 1, 3, 2));
    ASSERT_TRUE(part);
    EXPECT_TRUE(same(rowsOf(*part), coded(8, 6)(cv::Rect(2, 1, 3, 2))));
    // Columns 6 to 10 are asked of a page 8 wide. The area is not trimmed to fit; the call throws.
    // The delete is there so that nothing leaks should the call return after all.
    EXPECT_THROW(delete img.clip(6, 0, 5, 2), cv::Exception);

    std::unique_ptr<CGxImage> dup(img.copy());
    EXPECT_TRUE(same(rowsOf(*dup), coded(8, 6)));
}

TEST(CGxImage, FilesRoundTripByExtension) {
    TempDir dir;
    struct Case {
        const char* name;
        int channels;
        // Marks the formats whose pixels must come back unchanged; for JPEG only the size and the
        // channel count can be held to.
        bool lossless;
    } cases[] = {{"g.png", 1, true}, {"c.PNG", 3, true},  {"g.tif", 1, true},
                 {"c.tif", 3, true}, {"g.jpg", 1, false}, {"c.jpg", 3, false}};
    for (const Case& c : cases) {
        const cv::Mat src = textured(37, 23, c.channels);
        CGxImage img(src, true);
        const std::string path = dir.file(c.name);
        // The second argument follows the format: for JPEG it is the quality, here 90, while the
        // lossless names get 3. The return value is 1 for a written file and 0 for a refused or
        // failed one.
        ASSERT_EQ(img.saveFile(path.c_str(), c.lossless ? 3 : 90), 1) << c.name;
        // The flag -1 loads the file as stored. With 0 the colour files would come back grey and
        // the channel check would fail.
        std::unique_ptr<CGxImage> back = CGxImage::fromFile(path.c_str(), -1);
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(back->getWidth(), 37) << c.name;
        EXPECT_EQ(back->getHeight(), 23) << c.name;
        EXPECT_EQ(back->getMat().channels(), c.channels) << c.name;
        if (c.lossless) {
            EXPECT_TRUE(same(back->getMat(), src)) << c.name;
        }
    }
}

TEST(CGxImage, OtherExtensionsAreRefusedWithoutWriting) {
    TempDir dir;
    CGxImage img(textured(8, 8, 1), true);
    // Saving is stricter than upperFileExtension: the long spellings jpeg and tiff are refused,
    // and a name without an extension is refused too, although that function answers JPG for it.
    for (const char* name : {"page.jpeg", "page.bmp", "page.tiff", "page"}) {
        const std::string path = dir.file(name);
        EXPECT_EQ(img.saveFile(path.c_str(), 90), 0) << name;
        EXPECT_FALSE(fs::exists(path)) << name;
    }
    CGxImage empty;
    // The name is acceptable here, so the 0 comes from the image having no pixels.
    EXPECT_EQ(empty.saveFile(dir.file("e.png").c_str(), 3), 0);
}

TEST(CGxImage, UnreadableFilesGiveNothing) {
    TempDir dir;
    const std::string junk = dir.file("junk.jpg");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded below.
    std::ofstream(junk) << "not an image";
    EXPECT_EQ(CGxImage::fromFile(junk.c_str(), 0), nullptr);
    EXPECT_EQ(CGxImage::fromFile(dir.file("missing.png").c_str(), -1), nullptr);
    // The image starts with content on purpose: a failed load does not keep the old picture but
    // leaves the object empty, with no bits to point at.
    CGxImage img(textured(4, 4, 1), true);
    EXPECT_EQ(img.loadFile(junk.c_str(), 0, true), -1);
    EXPECT_EQ(img.getState(), CGxImage::kEmpty);
    EXPECT_EQ(img.getBits(), nullptr);
}

TEST(CGxImage, SavingOverAnImageThatCannotBeWrittenKeepsTheOldOne) {
    TempDir dir;
    CGxImage old(textured(64, 48, 3), true);
    // The new page has one channel and the old one three, so even a partly successful save would
    // change the bytes of the file.
    CGxImage fresh(textured(64, 48, 1), true);
    for (const char* name : {"p.jpg", "p.png", "p.tif"}) {
        const std::string path = dir.file(name);
        ASSERT_EQ(old.saveFile(path.c_str(), 3), 1) << name;
        const std::string before = readFile(path);
        {
            // The simulation lives for this block only, so the reads that follow run under normal
            // conditions.
            FullDiskSimulation full;
            EXPECT_EQ(fresh.saveFile(path.c_str(), 3), 0) << name;
        }
        // A save that fails must leave the earlier file byte for byte as it was, so the target may
        // not be truncated or overwritten until the new data is known to be written.
        EXPECT_EQ(readFile(path), before) << name;
        EXPECT_TRUE(CGxImage::fromFile(path.c_str(), -1)) << name;
    }
    // Exactly the three saved files remain: a failed save may not leave a partial or temporary
    // file beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 3);
}

TEST(CGxImage, DeclaredSizesAreReadWithoutDecoding) {
    const cv::Mat m = textured(37, 23, 3);
    for (const char* ext : {".jpg", ".png", ".tif", ".bmp", ".ppm", ".webp", ".ras"}) {
        std::vector<unsigned char> bytes;
        // Which encoders exist depends on how OpenCV was built, so formats it cannot write are
        // skipped, not counted as failures.
        if (!cv::haveImageWriter(ext))
            continue;
        ASSERT_TRUE(cv::imencode(ext, m, bytes)) << ext;
        std::int64_t w = 0, h = 0;
        // The unequal sides, 37 and 23, reveal a reader that takes height for width.
        ASSERT_TRUE(ImageHeader::readSize(bytes.data(), bytes.size(), w, h)) << ext;
        EXPECT_EQ(w, 37) << ext;
        EXPECT_EQ(h, 23) << ext;
        EXPECT_EQ(ImageHeader::checkPixels(bytes.data(), bytes.size()), "") << ext;
    }
    const unsigned char junk[] = "not an image";
    std::int64_t w = 0, h = 0;
    // Unknown data gives false and does not throw, so callers have to check the result before
    // using the two sizes.
    EXPECT_FALSE(ImageHeader::readSize(junk, sizeof junk, w, h));
}

TEST(CGxImage, ImagesTooLargeForMemoryAreRefusedBeforeDecoding) {
    // A tiny JPEG and PNG whose headers declare 30000 x 30000 pixels.
    auto declaring = [](const char* ext, int side) {
        // Starts from a real 8 x 8 file and overwrites just the declared size. The pixel data
        // stays that of the small image, so only code that reads the header can notice the claim.
        std::vector<unsigned char> bytes;
        cv::imencode(ext, textured(8, 8, 1), bytes);
        // Writes the high byte first, the byte order of both JPEG and PNG: 30000 becomes 0x75,
        // 0x30.
        auto put16 = [&](std::size_t at, int v) {
            bytes[at] = static_cast<unsigned char>(v >> 8);
            bytes[at + 1] = static_cast<unsigned char>(v);
        };
        if (std::string(ext) == ".jpg") {
            // The search begins after the two-byte start marker, and its bound keeps the last byte
            // written, i + 8, inside the data.
            for (std::size_t i = 2; i + 9 < bytes.size(); ++i)
                if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) { // the frame header
                    // After the two marker bytes come two of length and one of precision, which
                    // puts the height at i + 5 and the width at i + 7.
                    put16(i + 5, side);
                    put16(i + 7, side);
                    break;
                }
        } else {
            // The width occupies bytes 16 to 19 and the height 20 to 23. Their upper halves are
            // already zero for an 8 x 8 image, so writing the lower halves is enough. The checksum
            // of the chunk is not renewed, so the size has to be judged before a decoder looks at
            // it.
            put16(18, side); // IHDR width and height, big-endian 32-bit
            put16(22, side);
        }
        return bytes;
    };
    TempDir dir;
    for (const char* ext : {".jpg", ".png"}) {
        const std::vector<unsigned char> bytes = declaring(ext, 30000);
        // Memory use follows the declared 900 million pixels, not the length of the data, so a
        // limit on file size alone would let these through.
        EXPECT_LT(bytes.size(), 1000u);
        CGxImage fromMemory(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), -1,
                            true);
        EXPECT_TRUE(fromMemory.getMat().empty()) << ext;
        // The message says that the image is too large, 30000x30000 pixels, above the limit of
        // 150000000 pixels. It is compared literally, so any change of wording has to be made here
        // as well.
        EXPECT_EQ(fromMemory.getLoadError(), "图像尺寸过大:30000x30000像素,超过150000000像素的上限") << ext;

        const std::string path = dir.file(std::string("huge") + ext);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        CGxImage fromFile;
        EXPECT_EQ(fromFile.loadFile(path.c_str(), -1, true), -1) << ext;
        // Loading from a file and from memory must refuse with the same message, while the static
        // fromFile reports the refusal as null and gives no text.
        EXPECT_EQ(fromFile.getLoadError(), fromMemory.getLoadError()) << ext;
        EXPECT_EQ(CGxImage::fromFile(path.c_str(), -1), nullptr) << ext;
    }
    // An A3 page at 600 dpi is far within the bound.
    const std::vector<unsigned char> a3 = declaring(".jpg", 9921);
    // Both sides are set to 9921, which makes 98,426,241 pixels, more than the oblong page itself
    // has and still below 150,000,000.
    EXPECT_EQ(ImageHeader::checkPixels(a3.data(), a3.size()), "");
}

TEST(CGxImage, TransparentPngBecomesGreyOnWhite) {
    TempDir dir;
    cv::Mat rgba(4, 6, CV_8UC4, cv::Scalar(0, 0, 0, 0));        // transparent black
    // The left three columns turn opaque. Since the colour samples are zero everywhere, only alpha
    // tells the halves apart, and a loader that simply dropped alpha would return an all-black
    // page.
    rgba(cv::Rect(0, 0, 3, 4)).setTo(cv::Scalar(0, 0, 0, 255)); // opaque black
    const std::string path = dir.file("alpha.png");
    ASSERT_TRUE(cv::imwrite(path, rgba));
    std::unique_ptr<CGxImage> img = CGxImage::fromFile(path.c_str(), -1);
    ASSERT_TRUE(img);
    // Four channels become one even though the flag -1 otherwise keeps the channels of the file.
    EXPECT_EQ(img->getMat().channels(), 1);
    EXPECT_EQ(img->getImgLine(2)[0], 0);
    EXPECT_EQ(img->getImgLine(2)[5], 255);
}

TEST(CGxImage, SixteenBitPngIsScaledToEightBits) {
    TempDir dir;
    cv::Mat deep(3, 3, CV_16UC1, cv::Scalar(65535));
    deep.at<unsigned short>(1, 1) = 0;
    const std::string path = dir.file("deep.png");
    ASSERT_TRUE(cv::imwrite(path, deep));
    std::unique_ptr<CGxImage> img = CGxImage::fromFile(path.c_str(), -1);
    ASSERT_TRUE(img);
    // The flag -1 does not preserve the depth: full scale 65535 arrives as 255, so the rest of the
    // class can rely on one byte per sample.
    EXPECT_EQ(img->getImgLine(0)[0], 255);
    EXPECT_EQ(img->getImgLine(1)[1], 0);
}

namespace {

// A JPEG of `src` with an orientation tag (6: turn clockwise to view) in an
// APP1 segment right after the start marker.
std::vector<unsigned char> jpegWithOrientation(const cv::Mat& src, unsigned char orientation) {
    std::vector<unsigned char> jpeg;
    cv::imencode(".jpg", src, jpeg, {cv::IMWRITE_JPEG_QUALITY, 95});
    // The length of 34 counts its own two bytes, 6 of Exif header, 8 of TIFF header, 2 for the
    // entry count, 12 for the entry and 4 for the closing offset. It is big-endian as JPEG
    // requires, while the values after the II mark are little-endian. The offset 8 is measured
    // from that mark.
    const unsigned char exif[] = {0xFF,        0xE1, 0x00, 34,              // APP1, length 34
                                  'E',         'x',  'i',  'f', 0, 0,       // Exif header
                                  'I',         'I',  42,   0,   8, 0, 0, 0, // little-endian TIFF, IFD at 8
                                  1,           0,                           // one entry
                                  0x12,        0x01, 3,    0,   1, 0, 0, 0, // Orientation, SHORT, count 1
                                  orientation, 0,    0,    0,               // value
                                  0,           0,    0,    0};              // no next IFD
    jpeg.insert(jpeg.begin() + 2, std::begin(exif), std::end(exif));
    return jpeg;
}

} // namespace

TEST(CGxImage, LoadingIgnoresThePhotoOrientationTag) {
    TempDir dir;
    const cv::Mat src = textured(40, 20, 3);
    const std::vector<unsigned char> jpeg = jpegWithOrientation(src, 6);
    // The library itself would turn this file upright.
    ASSERT_EQ(cv::imdecode(jpeg, cv::IMREAD_COLOR).cols, 20);
    const std::string path = dir.file("tagged.jpg");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
    // The orientation has to be ignored for grey, colour and as-stored loading alike, since each
    // flag may take its own decoding path.
    for (int flags : {0, 1, -1}) {
        std::unique_ptr<CGxImage> img = CGxImage::fromFile(path.c_str(), flags);
        ASSERT_TRUE(img) << flags;
        EXPECT_EQ(img->getWidth(), 40) << flags;
        EXPECT_EQ(img->getHeight(), 20) << flags;
    }
    CGxImage decoded(reinterpret_cast<const char*>(jpeg.data()), static_cast<int>(jpeg.size()), 8, true);
    EXPECT_EQ(decoded.getWidth(), 40);
}

TEST(CGxImage, JpegEncodesAndDecodesInMemory) {
    const cv::Mat src = textured(30, 20, 3);
    const std::vector<unsigned char> bytes = CGxImage::encodeJpeg(src, "JPG", 90);
    ASSERT_GT(bytes.size(), 2u);
    // 0xFF 0xD8 is the marker that starts every JPEG stream.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    // The type has to be exactly JPG in upper case, the form upperFileExtension returns. Other
    // types and an empty matrix give an empty vector, not an exception.
    EXPECT_TRUE(CGxImage::encodeJpeg(src, "PNG", 90).empty());
    EXPECT_TRUE(CGxImage::encodeJpeg(src, "jpg", 90).empty());
    EXPECT_TRUE(CGxImage::encodeJpeg(cv::Mat(), "JPG", 90).empty());

    // The last page is kept with its bytes: the same page at the same quality gets them
    // again, a page one pixel apart or another quality is encoded afresh.
    auto library = [](const cv::Mat& m, int quality) {
        std::vector<unsigned char> b;
        cv::imencode(".jpg", m, b, {cv::IMWRITE_JPEG_QUALITY, quality});
        return b;
    };
    cv::Mat touched = src.clone();
    // Flips one bit in the green sample of a single pixel, a change of 64. A lookup by size,
    // address or a sparse sample of pixels could miss it and hand out the old bytes.
    touched.at<cv::Vec3b>(7, 5)[1] ^= 0x40;
    // The order matters, since each entry is compared with what the one before left behind. From
    // one to the next, first only the pixels change, then only the quality, then the pixels again,
    // and finally the channel count at the same width and height.
    const struct {
        const char* what;
        cv::Mat m;
        int quality;
    } again[] = {{"same page", src, 90},
                 {"one pixel apart", touched, 90},
                 {"other quality", touched, 60},
                 {"first page back", src, 60},
                 {"grey page", textured(30, 20, 1), 60}};
    for (const auto& c : again)
        EXPECT_EQ(CGxImage::encodeJpeg(c.m, "JPG", c.quality), library(c.m, c.quality)) << c.what;

    CGxImage img(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 8, true);
    EXPECT_EQ(img.getState(), CGxImage::kSynced);
    EXPECT_EQ(img.getWidth(), 30);
    EXPECT_EQ(img.getHeight(), 20);

    const char junk[] = "garbage bytes";
    CGxImage bad(junk, sizeof junk, 8, true);
    // Undecodable data does not make the constructor throw; the caller recognises the failure by
    // the empty state.
    EXPECT_EQ(bad.getState(), CGxImage::kEmpty);
}

TEST(CGxImage, DibsRoundTripWithPaddedLines) {
    for (int channels : {1, 3}) {
        const cv::Mat src = textured(7, 5, channels); // 7 and 21 bytes: both padded
        // The buffer is allocated as an array and belongs to the caller, hence the array form of
        // unique_ptr.
        std::unique_ptr<unsigned char[]> dib(CGxImage::matToDIB(src));
        ASSERT_TRUE(dib);
        // The header is copied out because the buffer is plain bytes; reading it through a cast
        // pointer would depend on alignment and aliasing.
        BITMAPINFOHEADER head;
        std::memcpy(&head, dib.get(), sizeof head);
        EXPECT_EQ(head.biBitCount, channels * 8);
        EXPECT_EQ(head.biHeight, 5);
        // Eight-bit pictures carry a palette of 256 entries of 4 bytes, the 1024 bytes added to
        // the length below; 24-bit pictures have none.
        EXPECT_EQ(head.biClrUsed, channels == 1 ? 256u : 0u);
        // Lines are filled up to a multiple of 4 bytes: 7 becomes 8 and 21 becomes 24, times 5
        // lines gives 40 and 120.
        EXPECT_EQ(head.biSizeImage, channels == 1 ? 8u * 5 : 24u * 5);
        EXPECT_TRUE(same(CGxImage::dibToMat(dib.get()), src)) << channels;

        CGxImage img(dib.get());
        EXPECT_EQ(img.getState(), CGxImage::kSynced);
        std::unique_ptr<unsigned char[]> again(img.copyToDIB());
        // The comparison spans header, palette and lines, 1104 bytes for grey and 160 for colour.
        // It includes the padding, which therefore needs a fixed value and may not be left
        // uninitialised.
        EXPECT_EQ(std::memcmp(again.get(), dib.get(), 40 + (channels == 1 ? 1024 : 0) + head.biSizeImage), 0);
    }
}

TEST(CGxImage, OneBitDibsAndUnknownDepths) {
    // 10 x 1, one line of 4 bytes: pixels 0 and 9 white.
    unsigned char dib[40 + 8 + 4] = {};
    BITMAPINFOHEADER head;
    head.biSize = 40;
    head.biWidth = 10;
    head.biHeight = 1;
    head.biPlanes = 1;
    head.biBitCount = 1;
    std::memcpy(dib, &head, sizeof head);
    // The highest bit is the leftmost pixel: 0x80 in the first data byte is pixel 0, and 0x40 in
    // the second is pixel 8 + 1 = 9.
    dib[48] = 0x80;
    dib[49] = 0x40;
    const cv::Mat m = CGxImage::dibToMat(dib);
    ASSERT_EQ(m.cols, 10);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(m.at<unsigned char>(0, x), x == 0 || x == 9 ? 255 : 0) << x;

    head.biBitCount = 32;
    std::memcpy(dib, &head, sizeof head);
    try {
        CGxImage::dibToMat(dib);
        FAIL() << "a 32-bit DIB was accepted";
    } catch (const char* text) {
        EXPECT_STREQ(text, "不认识的图像格式");
    }
    // A null pointer is accepted and gives an empty matrix; in the other direction, a matrix that
    // is not 8-bit gives null.
    EXPECT_TRUE(CGxImage::dibToMat(nullptr).empty());
    EXPECT_EQ(CGxImage::matToDIB(cv::Mat(2, 2, CV_16UC1)), nullptr);
}

TEST(CGxImage, RowEditsDoNotReachTheMatrixUntilSynced) {
    CGxImage img(cv::Mat(2, 2, CV_8UC1, cv::Scalar(100)), true);
    // Rows and matrix are separate storage. An edit through a row pointer stays invisible to code
    // that reads the matrix until syncMatFromLines copies it over.
    img.getImgLine(0)[0] = 7;
    EXPECT_EQ(img.getMat().at<unsigned char>(0, 0), 100);
    EXPECT_EQ(img.syncMatFromLines(), 1);
    EXPECT_EQ(img.getMat().at<unsigned char>(0, 0), 7);
    CGxImage empty;
    // With neither rows nor matrix there is nothing to copy from, which the sync calls report as
    // -1; 1 means that a copy was made.
    EXPECT_EQ(empty.syncMatFromLines(), -1);
    EXPECT_EQ(empty.syncLinesFromMat(), -1);
    EXPECT_EQ(empty.ensureSynced(), -1);

    // Passing false defers the grey rows. They must then be built through ensureSynced before a
    // row is read.
    CGxImage lazy(cv::Mat(2, 2, CV_8UC1, cv::Scalar(9)), false);
    EXPECT_EQ(lazy.getState(), CGxImage::kMatOnly);
    EXPECT_EQ(lazy.ensureSynced(), 1);
    EXPECT_EQ(lazy.getImgLine(1)[1], 9);
    // The second call finds both forms present and returns 0, so it is cheap to call before each
    // use.
    EXPECT_EQ(lazy.ensureSynced(), 0);
}

TEST(CGxImage, GreyJpegPagesLoadStraightIntoRowsAsTheLibraryDecodesThem) {
    TempDir dir;
    // JPEG codes blocks of 8 x 8. The height of 333 is 41 blocks and 5 lines, so the last band
    // holds lines that do not belong to the picture and must not be written behind the rows.
    cv::Mat paper(333, 1006, CV_8UC1);
    cv::randn(paper, 235, 12);
    cv::rectangle(paper, cv::Rect(100, 50, 300, 120), cv::Scalar(30), cv::FILLED);
    cv::Mat colour;
    cv::cvtColor(paper, colour, cv::COLOR_GRAY2BGR);
    // A patch of random colour makes the grey result depend on real colour data; the rest of the
    // page has equal channels.
    cv::randu(colour(cv::Rect(500, 100, 200, 200)), cv::Scalar::all(0), cv::Scalar::all(256));
    struct Case {
        const char* name;
        cv::Mat picture;
        std::vector<int> params;
    };
    const std::vector<Case> cases{
        {"grey", paper(cv::Rect(0, 0, 1001, 333)), {cv::IMWRITE_JPEG_QUALITY, 85}}, // rows that need padding
        // Whole blocks across, decoded straight into the rows: without and with padding
        // behind them; the last band runs past the picture.
        {"grey in blocks", paper(cv::Rect(0, 0, 1000, 333)), {cv::IMWRITE_JPEG_QUALITY, 85}},
        {"grey in blocks, padded", paper, {}},
        {"colour", colour(cv::Rect(0, 0, 603, 211)), {cv::IMWRITE_JPEG_QUALITY, 90}},
        {"progressive", paper, {cv::IMWRITE_JPEG_PROGRESSIVE, 1}},
        {"restarts", colour, {cv::IMWRITE_JPEG_RST_INTERVAL, 2, cv::IMWRITE_JPEG_OPTIMIZE, 1}},
        {"tiny", paper(cv::Rect(3, 3, 7, 5)), {}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(cv::imencode(".jpg", c.picture, bytes, c.params)) << c.name;
        const std::string path = dir.file(std::string(c.name) + ".jpg");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // The reference is the library's own grey decoding, not the picture that was encoded,
        // because JPEG does not give the pixels back exactly.
        const cv::Mat expected = cv::imdecode(bytes, cv::IMREAD_GRAYSCALE | cv::IMREAD_IGNORE_ORIENTATION);
        // Takes the matrix route with the same pixels, to supply the threshold that the row route
        // has to arrive at.
        CGxImage usual(expected, true);

        std::unique_ptr<CGxImage> file = CGxImage::fromFile(path.c_str(), 0);
        CGxImage memory(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0, true);
        for (CGxImage* img : {file.get(), &memory}) {
            ASSERT_TRUE(img) << c.name;
            // This state is the evidence that the direct route was taken. It has to be checked
            // before getMat, which builds the matrix and moves the image to kSynced.
            EXPECT_EQ(img->getState(), CGxImage::kLinesOnly) << c.name;
            EXPECT_TRUE(same(rowsOf(*img), expected)) << c.name;
            EXPECT_EQ(img->threshold, usual.threshold) << c.name;
            EXPECT_EQ(img->bitCount, 8) << c.name;
            // The bytes between the width and the line length have to be zero, so decoder output
            // beyond the picture may not remain in them.
            for (int y = 0; y < img->getHeight(); ++y)
                for (int x = img->getWidth(); x < img->getBytesPerLine(); ++x)
                    ASSERT_EQ(img->getImgLine(y)[x], 0) << c.name << " padding of row " << y;
            // The matrix is made from the rows when asked for.
            EXPECT_TRUE(same(img->getMat(), expected)) << c.name;
            EXPECT_EQ(img->getState(), CGxImage::kSynced) << c.name;
        }
    }
}

TEST(CGxImage, JpegDataTheRowDecoderDoesNotTakeLoadsAsBefore) {
    TempDir dir;
    cv::Mat paper(200, 300, CV_8UC1);
    cv::randn(paper, 200, 30);
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(cv::imencode(".jpg", paper, bytes));
    struct Case {
        const char* name;
        std::vector<unsigned char> data;
        int flags;
    };
    const std::vector<Case> cases{
        // Cut off: the library warns and fills in the rest.
        {"cut", std::vector<unsigned char>(bytes.begin(), bytes.begin() + bytes.size() * 6 / 10), 0},
        // Damaged entropy data.
        {"damaged",
         [&] {
             auto d = bytes;
             // Overwrites 40 bytes in the middle with a fixed pattern, so the headers stay intact
             // and every run meets the same damage.
             for (std::size_t i = d.size() / 2; i < d.size() / 2 + 40; ++i)
                 d[i] = static_cast<unsigned char>(i * 37);
             return d;
         }(),
         0},
        // Kept as stored: the usual decoding.
        {"as stored", bytes, -1},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".jpg");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.data.data()), c.data.size());
        cv::Mat expected;
        try {
            // With -1 all bits are set already, and the library leaves the orientation alone in
            // that mode, so the extra flag is added to the other values only.
            expected = cv::imdecode(c.data, c.flags < 0 ? c.flags : c.flags | cv::IMREAD_IGNORE_ORIENTATION);
        } catch (const cv::Exception&) {
        }
        std::unique_ptr<CGxImage> img = CGxImage::fromFile(path.c_str(), c.flags);
        // Whether damaged data can be decoded is left to the library: if it yields no picture, the
        // loader has to return null; otherwise the pixels have to agree.
        if (expected.empty()) {
            EXPECT_FALSE(img) << c.name;
            continue;
        }
        ASSERT_TRUE(img) << c.name;
        // kSynced shows that the image came by way of a matrix, unlike the kLinesOnly of the
        // direct route.
        EXPECT_EQ(img->getState(), CGxImage::kSynced) << c.name;
        EXPECT_TRUE(same(img->getMat(), expected)) << c.name;
        EXPECT_TRUE(same(rowsOf(*img), expected)) << c.name;
    }
}

TEST(CGxImage, ImagesKeptAsRowsServeEveryMatrixUse) {
    cv::Mat paper(50, 71, CV_8UC1);
    cv::randu(paper, 0, 256);
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(cv::imencode(".jpg", paper, bytes));
    // The decoded picture is the reference throughout, as the lossy encoding has already altered
    // the original noise.
    const cv::Mat decoded = cv::imdecode(bytes, cv::IMREAD_GRAYSCALE);
    // Supplies a fresh image for each use, because asking one for its matrix ends its rows-only
    // state and would hide what the next call does with rows.
    auto rowsOnly = [&] {
        auto img = std::make_unique<CGxImage>(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<int>(bytes.size()), 0, true);
        EXPECT_EQ(img->getState(), CGxImage::kLinesOnly);
        return img;
    };
    CGxImage usual(decoded, true);

    // A clip of a row image copies its area only, and keeps the image as rows.
    auto img = rowsOnly();
    std::unique_ptr<CGxImage> part(img->clip(10, 5, 30, 20));
    EXPECT_TRUE(same(part->getMat(), decoded(cv::Rect(10, 5, 30, 20))));
    // The getMat call above built the matrix of the clip, not that of its source, which still
    // holds rows only.
    EXPECT_EQ(img->getState(), CGxImage::kLinesOnly);
    // Columns 60 to 89 exceed the width of 71. The row route has to refuse this with the same
    // exception as the matrix route.
    EXPECT_THROW(delete img->clip(60, 5, 30, 20), cv::Exception);

    // A copy of rows, or of a grey matrix with its rows, has the same pixels and counts them
    // to the same threshold, without building a matrix for its source.
    auto source = rowsOnly();
    std::unique_ptr<CGxImage> copied(source->copy());
    EXPECT_EQ(source->getState(), CGxImage::kLinesOnly);
    EXPECT_TRUE(same(copied->getMat(), decoded));
    std::unique_ptr<CGxImage> copiedUsual(usual.copy());
    EXPECT_TRUE(same(copiedUsual->getMat(), decoded));
    for (CGxImage* c : {copied.get(), copiedUsual.get()}) {
        EXPECT_EQ(c->threshold, usual.threshold);
        // Counting again over the pixels of the copy must give the stored value, so the threshold
        // of a copy is as good as a computed one.
        EXPECT_EQ(c->threshold, c->calcOptimalThreshold(0, nullptr, nullptr));
        EXPECT_EQ(c->bitCount, 8);
    }
    // A colour page stays one.
    CGxImage colour(textured(30, 20, 3), true);
    std::unique_ptr<CGxImage> colourCopy(colour.copy());
    EXPECT_TRUE(same(colourCopy->getMat(), colour.getMat()));
    // The source is a temporary that is destroyed at the end of this statement, so the result must
    // own its pixels and may not refer to those of the source. The zoom and the binarised image
    // below are held to the same.
    std::unique_ptr<CGxImage> turned(rowsOnly()->genRotateImage(90));
    std::unique_ptr<CGxImage> turnedUsual(usual.genRotateImage(90));
    EXPECT_TRUE(same(turned->getMat(), turnedUsual->getMat()));
    std::unique_ptr<CGxImage> zoomed(rowsOnly()->genZoomImage(0.5, 0.5));
    std::unique_ptr<CGxImage> zoomedUsual(usual.genZoomImage(0.5, 0.5));
    EXPECT_TRUE(same(zoomed->getMat(), zoomedUsual->getMat()));
    std::unique_ptr<CGxImage> binary(rowsOnly()->genBinarizeImage(128));
    std::unique_ptr<CGxImage> binaryUsual(usual.genBinarizeImage(128));
    EXPECT_TRUE(same(binary->getMat(), binaryUsual->getMat()));
    // For an image with rows only this returns 1, whereas an empty image gets -1 from the same
    // call.
    EXPECT_EQ(rowsOnly()->syncLinesFromMat(), 1);

    TempDir dir;
    const std::string path = dir.file("rows.png");
    ASSERT_EQ(rowsOnly()->saveFile(path.c_str(), 3), 1);
    // PNG is lossless, so the file read back as stored shows exactly what was written from the
    // rows.
    EXPECT_TRUE(same(cv::imread(path, cv::IMREAD_UNCHANGED), decoded));
    unsigned char* dib = rowsOnly()->copyToDIB();
    unsigned char* dibUsual = usual.copyToDIB();
    ASSERT_TRUE(dib && dibUsual);
    // The two buffers are compared as decoded pictures, so this checks the pixels and not the
    // header fields or the padding.
    EXPECT_TRUE(same(CGxImage::dibToMat(dib), CGxImage::dibToMat(dibUsual)));
    delete[] dib;
    delete[] dibUsual;
}
