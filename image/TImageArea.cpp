// Storage, copies, cut-outs and the flat form of TImageArea.
#include "image/TImageArea.h"

#include "image/PageBufferPool.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>

// The flat form and the DIB headers are written by copying structs byte for byte.
static_assert(std::endian::native == std::endian::little);

namespace {
// The widest row whose stride still fits an int.
constexpr int kMaxWidth = (INT32_MAX - 31) / 8;
} // namespace

TImageArea::TImageArea() = default;

// Delegating to the default constructor gives the assignment null pointers to release, and makes
// the destructor run if the assignment throws.
TImageArea::TImageArea(const TImageArea& other) : TImageArea() {
    *this = other;
}

TImageArea::TImageArea(int width, int height) : TImageArea() {
    init(width, height, this);
}

TImageArea::~TImageArea() {
    TImageArea::releaseImgLines();
}

TImageArea& TImageArea::operator=(const TImageArea& other) {
    if (this == &other)
        return *this;
    if (other.bits) {
        init(other.width, other.height, this);
        std::memcpy(bits, other.bits, static_cast<std::size_t>(bytesPerLine) * height);
    } else {
        // An image without pixels still passes on its dimensions, so the copy reports the same
        // size and has no rows.
        releaseImgLines();
        width = other.width;
        height = other.height;
        bytesPerLine = other.bytesPerLine;
    }
    bitCount = other.bitCount;
    threshold = other.threshold;
    return *this;
}

int TImageArea::isKindOf() {
    return 1;
}

// The test on bitsSize must match the one in allocate: it alone tells whether the buffer goes back
// to the pool or to delete[]. Width, height and stride keep their values.
void TImageArea::releaseImgLines() {
    if (bitsSize >= PageBufferPool::kSmallest)
        PageBufferPool::instance()->give(bits, bitsSize);
    else
        delete[] bits;
    bits = nullptr;
    bitsSize = 0;
    delete[] imgLines;
    imgLines = nullptr;
}

unsigned char* TImageArea::getImgLine(int row) {
    return imgLines ? imgLines[row] : nullptr;
}

void TImageArea::fetchRows(int x, int y, int w, int n) {
    const int from = std::max(x, 0), to = std::min(x + w, width);
    if (from >= to || bitCount != 8)
        return;
    for (int row = std::max(y, 0); row < std::min(y + n, height); ++row) {
        const unsigned char* p = getImgLine(row);
        if (!p)
            return;
        for (int k = from; k < to; k += 64)
            __builtin_prefetch(p + k);
        // Steps of 64 bytes can miss the cache line of the last byte: on a line-aligned row,
        // columns 60 to 129 give steps at 60 and 124, while byte 129 lies in the line starting at
        // 128.
        __builtin_prefetch(p + to - 1);
    }
}

unsigned char* TImageArea::getBits() {
    return bits;
}

// Rounds up to whole 32-bit words: width 10 at 8 bits gives 111 / 32 = 3 words, 12 bytes.
int TImageArea::calcBytesPerLine(int width, int bitsPerPixel) {
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

void TImageArea::init(int width, int height, TImageArea* image) {
    allocate(width, height, image, true);
}

void TImageArea::allocate(int width, int height, TImageArea* image, bool clear) {
    if (!image)
        return;
    // The old rows go before the size is checked, so a throw leaves the image without pixels. In
    // the check, the width limit comes first because calcBytesPerLine would overflow an int beyond
    // it.
    image->releaseImgLines();
    // Strides and buffer sizes are ints throughout, as in the flat form and the DIB header.
    if (width < 0 || height < 0 || width > kMaxWidth ||
        static_cast<long long>(calcBytesPerLine(width, 8)) * height > INT32_MAX)
        throw std::length_error("image size out of range");
    const int stride = calcBytesPerLine(width, 8);
    // The buffer is cleared so that row padding never carries stale heap bytes into
    // files; a caller that writes every byte of every row itself may skip that.
    // Page-sized buffers come from the pool of kept page buffers: a run of pages
    // reuses the storage of the pages before instead of faulting in fresh memory.
    const std::size_t size = static_cast<std::size_t>(stride) * height;
    const bool pooled = size >= PageBufferPool::kSmallest;
    unsigned char* buffer;
    if (pooled) {
        buffer = PageBufferPool::instance()->take(size);
        if (clear)
            std::memset(buffer, 0, size);
    } else {
        buffer = clear ? new unsigned char[size]() : new unsigned char[size];
    }
    unsigned char** rows;
    // Nothing owns the buffer yet, so a failed row table must hand it back here.
    try {
        rows = new unsigned char*[height];
    } catch (...) {
        if (pooled)
            PageBufferPool::instance()->give(buffer, size);
        else
            delete[] buffer;
        throw;
    }
    // Row 0 points at the end of the block: with height 3 and stride 12 the rows start at offsets
    // 24, 12 and 0.
    for (int i = 0; i < height; ++i)
        rows[i] = buffer + static_cast<std::size_t>(height - 1 - i) * stride;
    image->width = width;
    image->height = height;
    image->bytesPerLine = stride;
    image->bits = buffer;
    image->bitsSize = size;
    image->imgLines = rows;
}

// The row table moves along with the buffer because its pointers lead into that very block. Bit
// count and threshold are not taken over; the caller sets them.
bool TImageArea::takeRows(TImageArea* from, int width, int height) {
    if (!from || from == this || !from->bits || !from->imgLines || from->width != width ||
        from->height != height || from->bytesPerLine != calcBytesPerLine(width, 8))
        return false;
    releaseImgLines();
    bits = from->bits;
    bitsSize = from->bitsSize;
    imgLines = from->imgLines;
    this->width = width;
    this->height = height;
    bytesPerLine = from->bytesPerLine;
    from->bits = nullptr;
    from->bitsSize = 0;
    from->imgLines = nullptr;
    from->width = 0;
    from->height = 0;
    from->bytesPerLine = 0;
    return true;
}

TImageArea* TImageArea::create(int width, int height) {
    auto image = std::make_unique<TImageArea>();
    init(width, height, image.get());
    return image.release();
}

// Frees the pixels only; the object itself still belongs to the caller.
void TImageArea::freeImageArea(TImageArea* image) {
    if (image)
        image->releaseImgLines();
}

TImageArea* TImageArea::copy() {
    std::unique_ptr<TImageArea> dst(create(width, height));
    dst->bitCount = bitCount;
    dst->threshold = threshold;
    // Without source pixels the result still has a full buffer, all zero, unlike an assigned copy.
    if (bits)
        std::memcpy(dst->bits, bits, static_cast<std::size_t>(bytesPerLine) * height);
    return dst.release();
}

// Only the size is capped to the image, not the position: the caller keeps x + w and y + h inside.
// A negative size makes create throw.
TImageArea* TImageArea::clip(int x, int y, int w, int h) {
    w = std::min(w, width);
    h = std::min(h, height);
    std::unique_ptr<TImageArea> dst(create(w, h));
    dst->bitCount = bitCount;
    dst->threshold = threshold;
    copyArea(dst.get(), x, y, w, h);
    return dst.release();
}

TImageArea* TImageArea::createFromArea(int x, int y, int w, int h) {
    return clip(x, y, w, h);
}

void TImageArea::copyArea(TImageArea* dst, int x, int y, int w, int h) {
    // A negative width would become a huge count once cast to size_t.
    if (w <= 0)
        return;
    for (int i = 0; i < h; ++i)
        std::memcpy(dst->getImgLine(i), getImgLine(y + i) + x, static_cast<std::size_t>(w));
}

void TImageArea::copyImageData(TImageArea* dst, int dx, int dy, TImageArea* src, int sx, int sy, int w,
                               int h) {
    // Trims against the destination only: width 100, dx 90 and w 20 copy 10 columns. The source
    // rectangle is the caller's duty, and since memcpy is used the two areas must not overlap.
    w = std::min(w, dst->width - dx);
    h = std::min(h, dst->height - dy);
    if (w <= 0)
        return;
    for (int i = 0; i < h; ++i)
        std::memcpy(dst->getImgLine(dy + i) + dx, src->getImgLine(sy + i) + sx, static_cast<std::size_t>(w));
}

void TImageArea::clearRect(int x1, int y1, int x2, int y2, int value) {
    // Both corners are included: x1 = 3 and x2 = 5 clear three columns.
    const int n = x2 - x1 + 1;
    if (n <= 0)
        return;
    for (int y = y1; y <= y2; ++y)
        std::memset(getImgLine(y) + x1, value, static_cast<std::size_t>(n));
}

tagImageAreaFileHeader TImageArea::genImageAreaFileHeader() {
    tagImageAreaFileHeader header;
    header.width = width;
    header.height = height;
    header.bitCount = bitCount;
    header.threshold = threshold;
    return header;
}

unsigned char* TImageArea::toArray() {
    const std::size_t pixels = bits ? static_cast<std::size_t>(bytesPerLine) * height : 0;
    auto* data = new unsigned char[sizeof(tagImageAreaFileHeader) + pixels]();
    const tagImageAreaFileHeader header = genImageAreaFileHeader();
    std::memcpy(data, &header, sizeof header);
    if (pixels)
        std::memcpy(data + sizeof header, bits, pixels);
    return data;
}

// Pixels start at zero. Only the size is checked, by allocate, which throws; magic, version and
// bit count are taken as given.
TImageArea* TImageArea::genImageArea(tagImageAreaFileHeader* header) {
    std::unique_ptr<TImageArea> image(create(header->width, header->height));
    image->bitCount = header->bitCount;
    image->threshold = header->threshold;
    return image.release();
}

// The header is copied out because data need not be aligned for it. The block must hold stride
// times height bytes after the header, as no length is known here.
TImageArea* TImageArea::fromArray(unsigned char* data) {
    tagImageAreaFileHeader header;
    std::memcpy(&header, data, sizeof header);
    TImageArea* image = genImageArea(&header);
    std::memcpy(image->bits, data + sizeof header,
                static_cast<std::size_t>(image->bytesPerLine) * image->height);
    return image;
}

std::unique_ptr<TImageArea> TImageArea::fromArray(const unsigned char* data, std::size_t length) {
    tagImageAreaFileHeader header;
    if (!data || length < sizeof header)
        return nullptr;
    std::memcpy(&header, data, sizeof header);
    const tagImageAreaFileHeader expected;
    if (std::memcmp(header.magic, expected.magic, 4) != 0 ||
        std::memcmp(header.version, expected.version, 4) != 0)
        return nullptr;
    // Ruling out negative sizes here keeps the unsigned casts below from turning them into huge
    // values.
    if (header.width <= 0 || header.height <= 0 || (header.bitCount != 8 && header.bitCount != 1))
        return nullptr;
    // 64-bit arithmetic: width and height are outside input.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(header.width) * 8 + 31) / 32) * 4;
    // One byte per pixel even for bit count 1: width 10 and height 3 need 12 * 3 = 36 bytes. The
    // product of two 31-bit values cannot overflow 64 bits.
    const std::uint64_t pixels = stride * static_cast<std::uint64_t>(header.height);
    // The subtraction cannot wrap, since shorter blocks were refused above. Surplus bytes after
    // the pixels are ignored.
    if (header.width > kMaxWidth || pixels > INT32_MAX || pixels > length - sizeof header)
        return nullptr;
    std::unique_ptr<TImageArea> image(genImageArea(&header));
    // Fits exactly because the stride formula above is that of calcBytesPerLine; change both
    // together.
    std::memcpy(image->bits, data + sizeof header, pixels);
    return image;
}
