// Storage, copies, cut-outs and the flat form of TImageArea.
#include "image/TImageArea.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Pixel (x, y) = (x * 7 + y * 31) % 256: every position distinguishable in small images.
std::unique_ptr<TImageArea> coded(int w, int h) {
    // create returns an image that the caller owns, so it goes into a unique_ptr at once.
    std::unique_ptr<TImageArea> img(TImageArea::create(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->getImgLine(y)[x] = static_cast<unsigned char>((x * 7 + y * 31) % 256);
    return img;
}

// Computes the expected value apart from the image, so a test never compares pixels with
// themselves. codeAt(5, 3) is 35 + 93 = 128.
int codeAt(int x, int y) {
    return (x * 7 + y * 31) % 256;
}

} // namespace

TEST(TImageArea, DefaultIsEmptyGreyWithoutThreshold) {
    TImageArea img;
    EXPECT_EQ(img.getWidth(), 0);
    EXPECT_EQ(img.getHeight(), 0);
    EXPECT_EQ(img.getBits(), nullptr);
    EXPECT_EQ(img.bitCount, 8);
    // -1 marks an image without a threshold, as 0 could be a real grey level.
    EXPECT_EQ(img.threshold, -1);
    EXPECT_EQ(img.isKindOf(), 1);
}

// The line is counted in bits and rounded up to whole 32-bit words: 9 pixels of 8 bits are 72
// bits, three words, 12 bytes; 33 pixels of 1 bit need two words, 8 bytes.
TEST(TImageArea, StrideRoundsWidthUpToFourBytes) {
    struct Case {
        int width, bits, stride;
    } cases[] = {{1, 8, 4}, {8, 8, 8}, {9, 8, 12}, {4, 8, 4}, {0, 8, 0}, {10, 1, 4}, {33, 1, 8}, {3, 24, 12}};
    for (const Case& c : cases)
        EXPECT_EQ(TImageArea::calcBytesPerLine(c.width, c.bits), c.stride) << c.width << "x" << c.bits;
    for (const Case& c : cases) {
        // The constructor takes no depth and makes an 8-bit image, so the other rows of the table
        // fit calcBytesPerLine alone.
        if (c.bits != 8)
            continue;
        TImageArea img(c.width, 2);
        EXPECT_EQ(img.getBytesPerLine(), c.stride);
        // getBytes is the size of the flat form: a 24-byte header and two lines with their
        // padding. Width 0 leaves just the 24.
        EXPECT_EQ(img.getBytes(), 24 + 2 * c.stride);
    }
}

// getImgLine counts rows from the top while the buffer begins with the bottom one. Five pixels
// give a stride of 8, so row 0 lies (3 - 1 - 0) * 8 = 16 bytes in.
TEST(TImageArea, RowsAreStoredBottomUp) {
    std::unique_ptr<TImageArea> img(TImageArea::create(5, 3));
    unsigned char* buffer = img->getBits();
    struct Case {
        int row;
        long offset;
    } cases[] = {{0, 16}, {1, 8}, {2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(img->getImgLine(c.row) - buffer, c.offset) << "row " << c.row;
}

// A caller that reuses an image through init has to reset bitCount and threshold itself if the new
// content needs other values.
TEST(TImageArea, InitKeepsDepthAndThresholdAndReplacesRows) {
    TImageArea img(4, 4);
    img.bitCount = 1;
    img.threshold = 90;
    TImageArea::init(7, 2, &img);
    EXPECT_EQ(img.getWidth(), 7);
    EXPECT_EQ(img.getHeight(), 2);
    EXPECT_EQ(img.getBytesPerLine(), 8);
    EXPECT_EQ(img.bitCount, 1);
    EXPECT_EQ(img.threshold, 90);
    TImageArea::init(3, 3, nullptr); // ignored

    // Releases the rows, not the object: img lives on the stack and its destructor still runs, so
    // the buffer pointer has to be null by then.
    TImageArea::freeImageArea(&img);
    EXPECT_EQ(img.getBits(), nullptr);
    EXPECT_EQ(img.getImgLine(0), nullptr);
    TImageArea::freeImageArea(nullptr);
}

TEST(TImageArea, CopiesAreDeepAndIndependent) {
    auto src = coded(6, 4);
    src->bitCount = 1;
    src->threshold = 77;

    TImageArea byCtor(*src);
    // Declared first and assigned on the next line, so that operator= runs and not the copy
    // constructor.
    TImageArea byAssign;
    byAssign = *src;
    std::unique_ptr<TImageArea> byCopy(src->copy());
    for (TImageArea* c : {&byCtor, &byAssign, byCopy.get()}) {
        // With a shared buffer the memcmp below would compare memory with itself, and two
        // destructors would free it.
        ASSERT_NE(c->getBits(), src->getBits());
        EXPECT_EQ(c->getWidth(), 6);
        EXPECT_EQ(c->getHeight(), 4);
        EXPECT_EQ(c->bitCount, 1);
        EXPECT_EQ(c->threshold, 77);
        // Four lines with a stride of 8, so the padding must be copied too.
        EXPECT_EQ(std::memcmp(c->getBits(), src->getBits(), 4 * 8), 0);
    }
    // Writing to one leaves the others alone; each frees its own buffer (ASan checks).
    byCtor.getImgLine(0)[0] = 250;
    EXPECT_EQ(src->getImgLine(0)[0], codeAt(0, 0));

    // An assignment that freed its own buffer before copying would lose the source here.
    byAssign = byAssign; // self-assignment keeps the pixels
    EXPECT_EQ(byAssign.getImgLine(3)[5], codeAt(5, 3));
    byAssign = TImageArea(); // assigning an empty image empties it
    EXPECT_EQ(byAssign.getBits(), nullptr);
    EXPECT_EQ(byAssign.getWidth(), 0);
}

TEST(TImageArea, ClipLimitsOnlyTheSize) {
    auto src = coded(300, 200);
    src->threshold = 12;
    std::unique_ptr<TImageArea> whole(src->clip(0, 0, 1000, 1000));
    EXPECT_EQ(whole->getWidth(), 300);
    EXPECT_EQ(whole->getHeight(), 200);
    EXPECT_EQ(whole->threshold, 12);
    // 300 is a multiple of four, so there is no padding and 200 * 300 is the whole buffer.
    EXPECT_EQ(std::memcmp(whole->getBits(), src->getBits(), 200 * 300), 0);

    // The arguments are left, top, width and height. Pixel (4, 2) of the part is source pixel (14,
    // 22), with code 780 % 256 = 12.
    std::unique_ptr<TImageArea> part(src->createFromArea(10, 20, 5, 3));
    ASSERT_EQ(part->getWidth(), 5);
    ASSERT_EQ(part->getHeight(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(part->getImgLine(y)[x], codeAt(10 + x, 20 + y));
}

TEST(TImageArea, CopyImageDataIsLimitedByTheDestination) {
    auto src = coded(10, 10);
    TImageArea dst(6, 5);
    // The background 1 cannot be mistaken for a copied pixel, as the codes that arrive lie between
    // 38 and 114.
    dst.clearRect(0, 0, 5, 4, 1);
    TImageArea::copyImageData(&dst, 3, 2, src.get(), 1, 1, 8, 8); // only 3 x 3 fits
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            // Shifts back from the destination corner (3, 2) to the source corner (1, 1):
            // destination (5, 4) comes from source (3, 3), which is 114.
            const int expected = (x >= 3 && y >= 2) ? codeAt(1 + x - 3, 1 + y - 2) : 1;
            EXPECT_EQ(dst.getImgLine(y)[x], expected) << x << "," << y;
        }
}

// Both corners belong to the rectangle, so its width is x2 - x1 + 1: columns 1 to 3 and rows 1 to
// 2 are 6 pixels. In the last case the height is 1 - 3 + 1 = -1, so a negative size must fill
// nothing, just like zero.
TEST(TImageArea, ClearRectFillsTheInclusiveRectangle) {
    struct Case {
        int x1, y1, x2, y2;
        int filled; // pixels set to 0
    } cases[] = {
        {1, 1, 3, 2, 6},
        {0, 0, 0, 0, 1},
        {5, 5, 4, 9, 0}, // x2 < x1: width 0
        {2, 3, 4, 1, 0}, // y2 < y1
    };
    for (const Case& c : cases) {
        TImageArea img(10, 10);
        img.clearRect(0, 0, 9, 9, 200);
        img.clearRect(c.x1, c.y1, c.x2, c.y2, 0);
        int zeros = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                zeros += img.getImgLine(y)[x] == 0;
        EXPECT_EQ(zeros, c.filled) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    }
}

TEST(TImageArea, ToArrayIsHeaderThenBuffer) {
    auto img = coded(3, 2);
    img->bitCount = 1;
    img->threshold = 128;
    ASSERT_EQ(img->getBytes(), 32);
    std::unique_ptr<unsigned char[]> data(img->toArray());
    // Two four-byte texts, then width, height, bit count and threshold as 32-bit numbers, low byte
    // first.
    const unsigned char head[24] = {'I', 'M', 'G', 0, '1', '.', '0', 0, 3,   0, 0, 0,
                                    2,   0,   0,   0, 1,   0,   0,   0, 128, 0, 0, 0};
    EXPECT_EQ(std::memcmp(data.get(), head, 24), 0);
    // Bottom row first.
    EXPECT_EQ(data[24], codeAt(0, 1));
    // The stride for 3 pixels is 4, so the top row starts at 24 + 4.
    EXPECT_EQ(data[28], codeAt(0, 0));
    EXPECT_EQ(std::memcmp(data.get() + 24, img->getBits(), 8), 0);

    tagImageAreaFileHeader header = img->genImageAreaFileHeader();
    EXPECT_EQ(std::memcmp(&header, head, 24), 0);
    // Built from the header alone, so it takes over size, depth and threshold, but no pixels.
    std::unique_ptr<TImageArea> blank(TImageArea::genImageArea(&header));
    EXPECT_EQ(blank->getWidth(), 3);
    EXPECT_EQ(blank->bitCount, 1);
    EXPECT_EQ(blank->threshold, 128);
}

TEST(TImageArea, FlatFormRoundTrips) {
    auto img = coded(13, 7);
    img->threshold = 140;
    std::unique_ptr<unsigned char[]> data(img->toArray());
    // This overload gets no length and has to rely on the size in the header; the one below also
    // checks that against the byte count passed in.
    std::unique_ptr<TImageArea> trusted(TImageArea::fromArray(data.get()));
    std::unique_ptr<TImageArea> checked = TImageArea::fromArray(static_cast<const unsigned char*>(data.get()),
                                                                static_cast<std::size_t>(img->getBytes()));
    for (TImageArea* back : {trusted.get(), checked.get()}) {
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getWidth(), 13);
        EXPECT_EQ(back->getHeight(), 7);
        EXPECT_EQ(back->bitCount, 8);
        EXPECT_EQ(back->threshold, 140);
        EXPECT_EQ(std::memcmp(back->getBits(), img->getBits(), 7 * 16), 0);
    }
}

TEST(TImageArea, CheckedFlatFormRefusesMalformedBlocks) {
    auto img = coded(5, 4);
    std::unique_ptr<unsigned char[]> good(img->toArray());
    const std::size_t size = static_cast<std::size_t>(img->getBytes());

    // Changes one header field in a copy and leaves the rest valid. The fields sit at 0 magic, 4
    // version, 8 width, 12 height and 16 bit count.
    auto patched = [&](std::size_t offset, std::vector<unsigned char> bytes) {
        std::vector<unsigned char> v(good.get(), good.get() + size);
        std::memcpy(v.data() + offset, bytes.data(), bytes.size());
        return v;
    };
    const std::vector<unsigned char> whole(good.get(), good.get() + size);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        // The length handed to fromArray, kept apart from the vector so that a block can be
        // declared shorter than it is. The full size for 5 x 4 is 24 + 4 * 8 = 56. The height {0,
        // 0, 0, 1} is 16777216 rows, far beyond these bytes.
        std::size_t length;
    } cases[] = {
        {"shorter than the header", whole, 23},
        {"one pixel byte missing", whole, size - 1},
        {"bad magic", patched(0, {'G', 'I', 'F'}), size},
        {"bad version", patched(4, {'2'}), size},
        {"zero width", patched(8, {0, 0, 0, 0}), size},
        {"negative height", patched(12, {0xff, 0xff, 0xff, 0xff}), size},
        {"height larger than the data", patched(12, {0, 0, 0, 1}), size},
        {"huge width", patched(8, {0xff, 0xff, 0xff, 0x7f}), size},
        {"bit count 24", patched(16, {24}), size},
    };
    // Refusal is a null result, not an exception, so callers have to test the pointer.
    for (const Case& c : cases)
        EXPECT_EQ(TImageArea::fromArray(c.bytes.data(), c.length), nullptr) << c.what;
    EXPECT_EQ(TImageArea::fromArray(nullptr, 100), nullptr);
    // Trailing bytes beyond the pixels are tolerated.
    std::vector<unsigned char> longer = whole;
    longer.resize(size + 10);
    EXPECT_NE(TImageArea::fromArray(longer.data(), longer.size()), nullptr);
}
