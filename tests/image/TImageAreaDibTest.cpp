// Packed DIBs, colour tables, the grey palette and BMP files of TImageArea.
#include "image/TImageArea.h"

#include "platform/win32/GlobalMemory.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Image = std::unique_ptr<TImageArea>;
using Bytes = std::vector<unsigned char>;

// Compared as exact text, both when a DIB is loaded from a pointer and when it comes from a
// handle.
const std::string kUnsupportedDepth = "仅支持8位灰度或1位黑白图像";

// Steps of 7 per column and 31 per row make neighbours differ in both directions, so a shifted,
// mirrored or swapped row shows up. Pixel (4, 2), for example, is 28 + 62 = 90.
Image coded(int w, int h) {
    Image img(TImageArea::create(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->getImgLine(y)[x] = static_cast<unsigned char>((x * 7 + y * 31) % 256);
    return img;
}

// Compares getWidth() bytes of a row and leaves the padding up to the stride out, since padding is
// not picture data. A failed ASSERT here leaves this helper but not the test that called it.
void expectSamePixels(TImageArea& a, TImageArea& b) {
    ASSERT_EQ(a.getWidth(), b.getWidth());
    ASSERT_EQ(a.getHeight(), b.getHeight());
    for (int y = 0; y < a.getHeight(); ++y)
        ASSERT_EQ(std::memcmp(a.getImgLine(y), b.getImgLine(y), a.getWidth()), 0) << "row " << y;
}

// Copied rather than cast: in a BMP file the header starts at byte 14, so it need not be aligned
// for its 32-bit fields.
tagBITMAPINFOHEADER headerOf(const unsigned char* dib) {
    tagBITMAPINFOHEADER h;
    std::memcpy(&h, dib, sizeof h);
    return h;
}

// A packed 8-bit DIB of w x h with `colours` table entries (0 means 256) and
// pixel value (x + 10 * y) at picture position (x, y).
Bytes grayDib(int w, int h, uint32_t colours) {
    // A DIB line is padded to four bytes: w = 6 gives a stride of 8, so a 6 x 3 picture has 24
    // pixel bytes behind the table.
    const int stride = TImageArea::calcBytesPerLine(w, 8);
    const size_t table = (colours ? colours : 256) * 4;
    // The filler 0xEE (238) stays in the colour table and the line padding. It lies far above the
    // small pixel values the tests use, so a loader that starts at a wrong offset returns 238 and
    // fails. It also shows that pixel bytes are taken as grey levels and not looked up in the
    // table.
    Bytes dib(40 + table + static_cast<size_t>(stride) * h, 0xEE);
    tagBITMAPINFOHEADER hd;
    hd.biSize = 40;
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = 8;
    hd.biClrUsed = colours;
    std::memcpy(dib.data(), &hd, sizeof hd);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dib[40 + table + static_cast<size_t>(h - 1 - y) * stride + x] =
                static_cast<unsigned char>(x + 10 * y);
    return dib;
}

// Turns a thrown C string into a value that EXPECT_EQ can compare. Other exception types are not
// caught and fail the test by themselves. When f returns normally, the marker text differs from
// the expected messages, so a missing throw is reported too.
std::string thrownText(const std::function<void()>& f) {
    try {
        f();
    } catch (const char* text) {
        return text;
    }
    return "(nothing thrown)";
}

// Gives a test its own folder, made before the body and removed with its contents afterwards, also
// when an ASSERT ended the body early.
class TImageAreaBmpFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs of the binary apart, the test name keeps the tests
        // within one run apart.
        dir = fs::temp_directory_path() / ("tessal-dib-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty vector,
    // so a size check after it fails instead of crashing.
    static Bytes readAll(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Opening truncates an earlier file of the same name, and the stream is flushed and closed on
    // return, so the path can be read straight afterwards.
    static void writeAll(const std::string& p, const Bytes& b) {
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    fs::path dir;
};

} // namespace

TEST(TImageAreaDib, GreyDibIsHeaderGreyTableAndTheBufferAsStored) {
    Image img = coded(5, 3);
    // copyToDIB hands over a new[] block, hence the array form of unique_ptr.
    std::unique_ptr<unsigned char[]> dib(img->copyToDIB());
    const tagBITMAPINFOHEADER h = headerOf(dib.get());
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 5);
    EXPECT_EQ(h.biHeight, 3);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biCompression, 0u);
    // Five pixels take a line of 8 bytes, times 3 rows.
    EXPECT_EQ(h.biSizeImage, 24u);
    EXPECT_EQ(h.biClrUsed, 256u);
    EXPECT_EQ(h.biClrImportant, 0u);
    const unsigned char entry200[4] = {200, 200, 200, 0};
    EXPECT_EQ(std::memcmp(dib.get() + 40 + 200 * 4, entry200, 4), 0);
    // The image buffer is itself bottom up with four-byte lines, the layout a DIB wants, so one
    // memcmp covers the 24 bytes, padding included.
    EXPECT_EQ(std::memcmp(dib.get() + 40 + 1024, img->getBits(), 24), 0);

    TImageArea back(dib.get());
    expectSamePixels(back, *img);
    EXPECT_EQ(back.bitCount, 8);
}

TEST(TImageAreaDib, BlackAndWhiteDibPacksEightPixelsPerByte) {
    Image img(TImageArea::create(10, 2));
    img->clearRect(0, 0, 9, 1, 255);
    img->getImgLine(0)[8] = 0; // top row: pixel 8 black, 9 white
    img->getImgLine(1)[0] = 0; // bottom row: pixel 0 black
    img->getImgLine(1)[9] = 0; //             pixel 9 black
    // Depth is set after painting: the buffer keeps one byte per pixel even at bitCount 1, and the
    // packing into bits happens in copyToDIB.
    img->bitCount = 1;
    std::unique_ptr<unsigned char[]> dib(img->copyToDIB());
    const tagBITMAPINFOHEADER h = headerOf(dib.get());
    EXPECT_EQ(h.biBitCount, 1);
    EXPECT_EQ(h.biClrUsed, 2u);
    EXPECT_EQ(h.biSizeImage, 8u); // two lines of 4 bytes
    // Entry 0 is black and entry 1 white, which is why a set bit in the lines below means white.
    const unsigned char table[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    EXPECT_EQ(std::memcmp(dib.get() + 40, table, 8), 0);
    // Two table entries of four bytes follow the 40-byte header, so the lines start at 48. In the
    // bottom line pixel 0 is black, giving 0111 1111 = 0x7F, then pixel 8 white and 9 black give
    // 10 in the top bits = 0x80. The top line has 0xFF, then 01 = 0x40.
    const unsigned char* lines = dib.get() + 48;
    // Bottom line first; pixels 8 and 9 in the two highest bits of the second byte.
    const unsigned char expected[8] = {0x7F, 0x80, 0, 0, 0xFF, 0x40, 0, 0};
    EXPECT_EQ(std::memcmp(lines, expected, 8), 0);

    TImageArea back;
    back.threshold = 33;
    back.createFromPDIB(dib.get());
    EXPECT_EQ(back.bitCount, 1);
    EXPECT_EQ(back.threshold, 33); // loading leaves the threshold alone
    expectSamePixels(back, *img);
}

TEST(TImageAreaDib, OtherDepthsGiveAHeaderOnlyAndEmptyImagesNothing) {
    Image img = coded(4, 4);
    // A depth other than 8 or 1 is no error for copyToDIB: it reports the depth with zero sizes,
    // and a caller must not look for a table or pixels behind the header.
    img->bitCount = 24;
    std::unique_ptr<unsigned char[]> dib(img->copyToDIB());
    const tagBITMAPINFOHEADER h = headerOf(dib.get());
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biSizeImage, 0u);
    EXPECT_EQ(h.biClrUsed, 0u);
    TImageArea empty;
    EXPECT_EQ(empty.copyToDIB(), nullptr);
}

TEST(TImageAreaDib, PixelsFollowTheColourTableThatTheHeaderNames) {
    // pixelOffset is the header plus four bytes per table entry: 16 entries give 40 + 64 = 104, a
    // single one gives 44, and a count of 0 stands for the full 256.
    struct Case {
        uint32_t colours;
        size_t pixelOffset;
    } cases[] = {{0, 40 + 1024}, {16, 40 + 64}, {256, 40 + 1024}, {1, 44}};
    for (const Case& c : cases) {
        Bytes dib = grayDib(6, 3, c.colours);
        TImageArea img(dib.data());
        ASSERT_EQ(img.getWidth(), 6);
        EXPECT_EQ(img.getImgLine(0)[0], 0) << c.colours;
        // Picture position (5, 2) holds 5 + 10 * 2 = 25. Being in the bottom row, it is also byte
        // 5 of the first stored line, which the next check uses.
        EXPECT_EQ(img.getImgLine(2)[5], 25) << c.colours;
        EXPECT_EQ(img.getImgLine(2)[5], dib[c.pixelOffset + 5]) << c.colours; // bottom line first
    }
}

TEST(TImageAreaDib, UnsupportedOrBrokenDibsThrowTheirTexts) {
    // Starts from a valid 4 x 2 DIB and changes the header alone, so a refusal can be put down to
    // the changed field. The loader gets a bare pointer without a length, so it has to decide from
    // the header.
    auto patched = [](auto change) {
        Bytes dib = grayDib(4, 2, 0);
        tagBITMAPINFOHEADER h = headerOf(dib.data());
        change(h);
        std::memcpy(dib.data(), &h, sizeof h);
        return dib;
    };
    // Two of the sizes aim at overflow: 0x40000000 table entries of four bytes make 2^32, which is
    // 0 in 32 bits, and 0x10000000 squared makes 2^56 pixel bytes.
    const std::string bad = "DIB数据不完整或格式不支持";
    struct Case {
        const char* what;
        Bytes dib;
        std::string text;
    } cases[] = {
        {"24 bits", patched([](auto& h) { h.biBitCount = 24; }), kUnsupportedDepth},
        {"4 bits", patched([](auto& h) { h.biBitCount = 4; }), kUnsupportedDepth},
        {"top-down", patched([](auto& h) { h.biHeight = -2; }), bad},
        {"negative width", patched([](auto& h) { h.biWidth = -4; }), bad},
        {"compressed", patched([](auto& h) { h.biCompression = 1; }), bad},
        {"short header", patched([](auto& h) { h.biSize = 12; }), bad},
        {"table too long", patched([](auto& h) { h.biClrUsed = 0x40000000; }), bad},
        {"size beyond any buffer", patched([](auto& h) { h.biWidth = h.biHeight = 0x10000000; }), bad},
    };
    for (const Case& c : cases) {
        // The case is const in this loop; the copy gives the loader a writable buffer.
        Bytes dib = c.dib;
        EXPECT_EQ(thrownText([&] { TImageArea img(dib.data()); }), c.text) << c.what;
    }
    // The cast picks the constructor for a DIB pointer, as a plain nullptr would fit the handle
    // one as well. The constructor and createFromPDIB report null with different texts.
    EXPECT_EQ(thrownText([] { TImageArea img(static_cast<unsigned char*>(nullptr)); }), "pDIB is NULL");
    EXPECT_EQ(thrownText([] { TImageArea().createFromPDIB(nullptr); }), "lpDIB is NULL");
}

TEST(TImageAreaDib, HandleIsLoadedWithinItsSize) {
    Bytes dib = grayDib(7, 5, 0);
    // Fills a global block of exactly the given size. A size below the data's length cuts the DIB
    // off, and std::min keeps the copy inside the block.
    auto load = [](const Bytes& bytes, size_t size) {
        HGLOBAL h = GlobalAlloc(size);
        std::memcpy(GlobalLock(h), bytes.data(), std::min(size, bytes.size()));
        GlobalUnlock(h);
        return h;
    };

    HGLOBAL whole = load(dib, dib.size());
    // The cast to void* selects the constructor that takes a handle; an unsigned char* would be
    // read as the DIB itself.
    TImageArea img(static_cast<void*>(whole));
    EXPECT_EQ(img.getWidth(), 7);
    // Position (6, 4) holds 6 + 40 = 46, the last pixel of the picture.
    EXPECT_EQ(img.getImgLine(4)[6], 46);
    TImageArea::freeDIB(whole);
    // Freed: the handle can no longer be locked.
    EXPECT_EQ(thrownText([&] { TImageArea again(static_cast<void*>(whole)); }), "pDIB is NULL");

    // One pixel byte short: refused without reading past the block (ASan checks),
    // and the handle is left unlocked and still the caller's to free.
    HGLOBAL shortBlock = load(dib, dib.size() - 1);
    EXPECT_EQ(thrownText([&] { TImageArea cut(static_cast<void*>(shortBlock)); }),
              "DIB数据不完整或格式不支持");
    // GlobalFree returns null on success, so the failed load did not free the block itself.
    EXPECT_EQ(GlobalFree(shortBlock), nullptr);

    Bytes colour = dib;
    // The field has 16 bits stored low byte first, and its high byte is already 0, so one byte is
    // enough to make it 24.
    colour[14] = 24; // biBitCount
    HGLOBAL colourBlock = load(colour, colour.size());
    EXPECT_EQ(thrownText([&] { TImageArea c(static_cast<void*>(colourBlock)); }), kUnsupportedDepth);
    TImageArea::freeDIB(colourBlock);

    // Ten bytes do not even hold the 40-byte header, so the block size has to be checked before
    // the header fields are used.
    HGLOBAL tiny = load(dib, 10);
    EXPECT_EQ(thrownText([&] { TImageArea t(static_cast<void*>(tiny)); }), "DIB数据不完整或格式不支持");
    TImageArea::freeDIB(tiny);
}

TEST(TImageAreaDib, ColourTablesAndGreyPalette) {
    std::unique_ptr<tagRGBQUAD[]> grey(TImageArea::getGrayPalette());
    // The size is in bytes: 256 entries of four.
    EXPECT_EQ(TImageArea::getGrayPaletteSize(), 1024);
    for (int i : {0, 1, 128, 255}) {
        EXPECT_EQ(grey[i].rgbBlue, i);
        EXPECT_EQ(grey[i].rgbGreen, i);
        EXPECT_EQ(grey[i].rgbRed, i);
        EXPECT_EQ(grey[i].rgbReserved, 0);
    }
    std::unique_ptr<tagRGBQUAD[]> bw(TImageArea::getBlackWhitePalette());
    // The components are promoted to int before adding, so the sum is 0 only if all three are 0,
    // and 765 only if all three are 255.
    EXPECT_EQ(bw[0].rgbRed + bw[0].rgbGreen + bw[0].rgbBlue, 0);
    EXPECT_EQ(bw[1].rgbRed + bw[1].rgbGreen + bw[1].rgbBlue, 3 * 255);

    GdiDeviceContext dc;
    // The call creates the palette, selects it into the context and realizes it, as the checks on
    // dc show. Ownership stays with the caller, who ends with DeleteObject.
    HPALETTE pal = TImageArea::setGrayPalette(&dc);
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(pal->palVersion, 0x300);
    ASSERT_EQ(pal->entries.size(), 256u);
    EXPECT_EQ(pal->entries[77].peRed, 77);
    EXPECT_EQ(pal->entries[77].peGreen, 77);
    EXPECT_EQ(pal->entries[77].peBlue, 77);
    EXPECT_EQ(pal->entries[77].peFlags, 0);
    EXPECT_EQ(dc.palette, pal);
    EXPECT_FALSE(dc.background);
    EXPECT_EQ(dc.realized, 256u);
    EXPECT_TRUE(DeleteObject(pal));
}

TEST_F(TImageAreaBmpFile, SavedBmpIsAnEightBitGreyFile) {
    Image img = coded(3, 2);
    const std::string p = path("small.bmp");
    ASSERT_EQ(img->saveToDIB(p.c_str()), 1);
    const Bytes file = readAll(p);
    // File header 14 and info header 40 make 54, then 1024 table bytes and two lines of 4. The sum
    // is 1086, and the pixels start at 54 + 1024 = 1078.
    ASSERT_EQ(file.size(), 54u + 1024 + 8);
    tagBITMAPFILEHEADER fh;
    std::memcpy(&fh, file.data(), sizeof fh);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    // Copied out of the packed header before comparing (no references to unaligned fields).
    const uint32_t fileSize = fh.bfSize, offBits = fh.bfOffBits;
    const int reserved = fh.bfReserved1 + fh.bfReserved2;
    EXPECT_EQ(fileSize, 1086u);
    EXPECT_EQ(reserved, 0);
    EXPECT_EQ(offBits, 1078u);
    const tagBITMAPINFOHEADER h = headerOf(file.data() + 14);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biSizeImage, 8u);
    EXPECT_EQ(h.biClrUsed, 256u);
    EXPECT_EQ(std::memcmp(file.data() + 1078, img->getBits(), 8), 0);

    // Read back: a handle holding the DIB, as long as the whole file.
    void* handle = TImageArea::readDIBFile(p.c_str());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GlobalSize(handle), file.size());
    // The image copies the pixels out of the block: the handle is freed before the comparison,
    // which still has to find them.
    TImageArea back(handle);
    TImageArea::freeDIB(handle);
    expectSamePixels(back, *img);

    // Replacing a file keeps its mode and leaves no temporary beside it; an unwritable place gives 0.
    fs::permissions(p, fs::perms(0600));
    ASSERT_EQ(img->saveToDIB(p.c_str()), 1);
    EXPECT_EQ(fs::status(p).permissions(), fs::perms(0600));
    // One entry means small.bmp alone. This count has to come before masked.bmp is saved into the
    // same folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    // The missing parent folder is not created. Failure is reported as 0 here, not thrown, and an
    // image without pixels is refused in the same way.
    EXPECT_EQ(img->saveToDIB(path("missing/x.bmp").c_str()), 0);
    EXPECT_EQ(TImageArea().saveToDIB(path("empty.bmp").c_str()), 0);

    // A new file gets 0666 less the umask, as from every other writer.
    const mode_t mask = ::umask(027);
    ASSERT_EQ(img->saveToDIB(path("masked.bmp").c_str()), 1);
    ::umask(mask);
    // 0666 without the bits of 027 leaves 0640.
    EXPECT_EQ(fs::status(path("masked.bmp")).permissions(), fs::perms(0640));
}

TEST_F(TImageAreaBmpFile, BlackAndWhiteImageIsSavedAsGreyLevels) {
    Image img = coded(9, 4);
    Image bw(img->genBinarizeImage(100));
    const std::string p = path("bw.bmp");
    ASSERT_EQ(bw->saveToDIB(p.c_str()), 1);
    // IMREAD_UNCHANGED keeps the single channel of the file; the default mode would expand it to
    // three colour channels.
    cv::Mat m = cv::imread(p, cv::IMREAD_UNCHANGED);
    // Has to hold before at<unsigned char> is used, which reads one byte per pixel whatever the
    // matrix really contains.
    ASSERT_EQ(m.type(), CV_8UC1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(m.at<unsigned char>(y, x), bw->getImgLine(y)[x]);
}

TEST_F(TImageAreaBmpFile, BmpFilesTravelBothWaysWithTheMatrixLibrary) {
    // Width 13 needs three padding bytes per line, 16 needs none, and 1 is nearly all padding.
    for (int w : {13, 16, 1}) {
        Image img = coded(w, 7);
        const std::string ours = path("ours.bmp");
        ASSERT_EQ(img->saveToDIB(ours.c_str()), 1);
        cv::Mat read = cv::imread(ours, cv::IMREAD_UNCHANGED);
        ASSERT_EQ(read.type(), CV_8UC1) << w;
        ASSERT_EQ(read.cols, w);
        ASSERT_EQ(read.rows, 7);
        // Both sides count rows from the top here, so row y is compared with row y although the
        // file is bottom up.
        for (int y = 0; y < 7; ++y)
            ASSERT_EQ(std::memcmp(read.ptr(y), img->getImgLine(y), w), 0) << "width " << w << " row " << y;

        const std::string theirs = path("theirs.bmp");
        // Writing the matrix back gives readDIBFile a file laid out by another writer, not just
        // the output of saveToDIB.
        ASSERT_TRUE(cv::imwrite(theirs, read));
        void* handle = TImageArea::readDIBFile(theirs.c_str());
        ASSERT_NE(handle, nullptr) << w;
        TImageArea back(handle);
        TImageArea::freeDIB(handle);
        expectSamePixels(back, *img);
    }
}

TEST_F(TImageAreaBmpFile, MalformedBmpFilesAreRefused) {
    Image img = coded(8, 6);
    const std::string goodPath = path("good.bmp");
    ASSERT_EQ(img->saveToDIB(goodPath.c_str()), 1);
    const Bytes good = readAll(goodPath);

    // Overwrites bytes of a good file, low byte first: {0, 1, 0, 0} at offset 22 makes the height
    // 256, which needs 2048 pixel bytes where the file has 48. {0xf8, 0xff, 0xff, 0xff} at 18
    // makes the width -8.
    auto patched = [&](size_t offset, std::vector<unsigned char> bytes) {
        Bytes b = good;
        std::memcpy(b.data() + offset, bytes.data(), bytes.size());
        return b;
    };
    // The 8 x 6 file has 1126 bytes with pixels from 1078 on, so a cut at 30 ends inside the info
    // header and one at 600 inside the table.
    auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + static_cast<long>(n)); };
    // Offsets: 14 biSize, 18 biWidth, 22 biHeight, 26 biPlanes, 28 biBitCount, 30 biCompression, 46
    // biClrUsed.
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"signature BA", patched(0, {'B', 'A'})},
        {"shorter than the file header", cut(10)},
        {"truncated info header", cut(30)},
        {"truncated colour table", cut(600)},
        {"one pixel byte missing", cut(good.size() - 1)},
        {"width x height larger than the file", patched(22, {0, 1, 0, 0})},
        {"huge width and height", patched(18, {0xff, 0xff, 0xff, 0x7f, 0xff, 0xff, 0xff, 0x7f})},
        {"negative width", patched(18, {0xf8, 0xff, 0xff, 0xff})},
        {"negative height (top-down)", patched(22, {0xfa, 0xff, 0xff, 0xff})},
        {"zero height", patched(22, {0, 0, 0, 0})},
        {"compressed", patched(30, {1})},
        {"info header size beyond the file", patched(14, {0xff, 0xff, 0, 0})},
        {"colour table count beyond the depth", patched(46, {0, 2, 0, 0})},
        {"pixels not after the table", patched(10, {0x40, 0x04})},
        {"zero planes", patched(26, {0})},
    };
    // More values from the table: 512 colours exceed the 256 that 8 bits can address, and a pixel
    // offset of 0x0440 = 1088 leaves a gap after the table, which ends at 1078.
    for (const Case& c : cases) {
        const std::string p = path("bad.bmp");
        writeAll(p, c.file);
        void* handle = TImageArea::readDIBFile(p.c_str());
        EXPECT_EQ(handle, nullptr) << c.what;
        // In the expected run the handle is null, so freeDIB has to accept null.
        TImageArea::freeDIB(handle);
    }
    // Reading a file reports failure by a null handle, whereas the constructors throw a text.
    EXPECT_EQ(TImageArea::readDIBFile(path("none.bmp").c_str()), nullptr);
    EXPECT_EQ(TImageArea::readDIBFile(dir.c_str()), nullptr); // a folder
    EXPECT_EQ(TImageArea::readDIBFile(nullptr), nullptr);

    // The checked form of a DIB in memory says the same.
    EXPECT_TRUE(TImageArea::checkPackedDIB(good.data() + 14, good.size() - 14));
    EXPECT_FALSE(TImageArea::checkPackedDIB(good.data() + 14, good.size() - 15));
    EXPECT_FALSE(TImageArea::checkPackedDIB(nullptr, 100));
}
