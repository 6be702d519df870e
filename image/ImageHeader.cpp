/*
 * Finds the width and height that an encoded image declares in its leading bytes, without decoding
 * a pixel, and reports a picture with too many pixels as a message. readSize picks the format by
 * its magic bytes and reads the size itself or hands the data to a parser for that format;
 * checkPixels weighs the result against kMaxPixels. The parsers read through Bytes, whose be and
 * le check no bounds, so has must cover a range before it is read. Sizes are 64-bit signed, wide
 * enough for the unsigned 32-bit fields of the headers.
 */
#include "image/ImageHeader.h"

#include <algorithm>
#include <cstring>

namespace {

struct Bytes {
    const unsigned char* p;
    std::size_t n;

    // The remaining length is compared instead of at + len, which could wrap for a huge offset
    // taken from the file. With n = 10, at = 8 and len = 4, only 2 bytes remain and the answer is
    // false.
    bool has(std::size_t at, std::size_t len) const { return at <= n && len <= n - at; }
    std::uint64_t be(std::size_t at, int len) const {
        std::uint64_t v = 0;
        for (int i = 0; i < len; ++i)
            v = (v << 8) | p[at + i];
        return v;
    }
    std::uint64_t le(std::size_t at, int len) const {
        std::uint64_t v = 0;
        for (int i = len - 1; i >= 0; --i)
            v = (v << 8) | p[at + i];
        return v;
    }
    bool starts(const char* magic, std::size_t len) const {
        return n >= len && std::memcmp(p, magic, len) == 0;
    }
};

// Walks the marker segments from just after the two-byte start marker until a frame header gives
// the size.
bool jpegSize(const Bytes& b, std::int64_t& w, std::int64_t& h) {
    std::size_t at = 2;
    while (b.has(at, 4)) {
        if (b.p[at] != 0xFF)
            return false;
        const unsigned char marker = b.p[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // image end or scan before any frame header
            return false;
        const std::size_t length = b.be(at + 2, 2);
        // C4, C8 and CC lie inside the range of the frame markers but do not start a frame, so
        // they are skipped by length like other segments.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (!b.has(at + 4, 5))
                return false;
            // After the marker and length come one byte of sample precision, then the height, then
            // the width: height is stored first.
            h = static_cast<std::int64_t>(b.be(at + 5, 2));
            w = static_cast<std::int64_t>(b.be(at + 7, 2));
            return true;
        }
        if (length < 2)
            return false;
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16 is
        // followed by the next marker at 20.
        at += 2 + length;
    }
    return false;
}

// The caller has made sure of the first 8 bytes. One size may already be set when this returns
// false, so the outputs count only on true.
bool tiffSize(const Bytes& b, std::int64_t& w, std::int64_t& h) {
    const bool little = b.p[0] == 'I';
    auto get = [&](std::size_t at, int len) { return little ? b.le(at, len) : b.be(at, len); };
    const bool big = get(2, 2) == 43;
    std::uint64_t ifd = big ? (b.has(8, 8) ? get(8, 8) : 0) : get(4, 4);
    // A classic entry is tag 2, type 2, count 4 and value 4 bytes; the big variant widens the last
    // two to 8 each, which moves the value from 8 to 12.
    const std::size_t countLen = big ? 8 : 2, entryLen = big ? 20 : 12, valueAt = big ? 12 : 8;
    if (!b.has(ifd, countLen))
        return false;
    const std::uint64_t count = get(ifd, static_cast<int>(countLen));
    bool haveW = false, haveH = false;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t e = ifd + countLen + i * entryLen;
        // Ends the loop at the first entry that leaves the data, however large the declared count
        // is.
        if (!b.has(e, entryLen))
            break;
        const std::uint64_t tag = get(e, 2), type = get(e + 2, 2);
        if (tag != 256 && tag != 257)
            continue;
        // Types 3, 4 and 16 are unsigned integers of 16, 32 and 64 bits; a size stored as another
        // type is not read.
        const int len = type == 3 ? 2 : type == 4 ? 4 : type == 16 ? 8 : 0;
        if (len == 0)
            return false;
        // A short value sits at the start of its field in either byte order, so reading len bytes
        // from there suits both. The cap keeps a 64-bit value from turning negative in the cast.
        const auto value =
            static_cast<std::int64_t>(std::min<std::uint64_t>(get(e + valueAt, len), INT64_MAX));
        (tag == 256 ? w : h) = value;
        (tag == 256 ? haveW : haveH) = true;
    }
    return haveW && haveH;
}

// The sizes are decimal text, width first: "P5", a comment line, then "640 480" gives 640 and 480.
bool pnmSize(const Bytes& b, std::int64_t& w, std::int64_t& h) {
    std::size_t at = 2;
    std::int64_t values[2];
    for (std::int64_t& v : values) {
        // Goes round again after a comment, since more blanks or another comment may follow it.
        for (;;) { // blanks and comments
            while (at < b.n && (b.p[at] == ' ' || (b.p[at] >= '\t' && b.p[at] <= '\r')))
                ++at;
            if (at < b.n && b.p[at] == '#') {
                while (at < b.n && b.p[at] != '\n')
                    ++at;
                continue;
            }
            break;
        }
        if (at >= b.n || b.p[at] < '0' || b.p[at] > '9')
            return false;
        v = 0;
        for (; at < b.n && b.p[at] >= '0' && b.p[at] <= '9'; ++at)
            v = v > INT64_MAX / 10 ? INT64_MAX : v * 10 + (b.p[at] - '0');
    }
    w = values[0];
    h = values[1];
    return true;
}

bool webpSize(const Bytes& b, std::int64_t& w, std::int64_t& h) {
    // These 30 bytes reach the end of the furthest field read below, the VP8X height at 27 to 29.
    if (!b.has(12, 18))
        return false;
    if (std::memcmp(b.p + 12, "VP8 ", 4) == 0 && b.has(26, 4)) {
        // The low 14 bits are the size; the upper two hold a scaling hint and are masked off.
        w = static_cast<std::int64_t>(b.le(26, 2) & 0x3FFF);
        h = static_cast<std::int64_t>(b.le(28, 2) & 0x3FFF);
        return true;
    }
    if (std::memcmp(b.p + 12, "VP8L", 4) == 0 && b.has(21, 4)) {
        const std::uint64_t bits = b.le(21, 4);
        // Both sizes are stored less one, packed in 14 bits each: a stored 639 means 640.
        w = static_cast<std::int64_t>((bits & 0x3FFF) + 1);
        h = static_cast<std::int64_t>(((bits >> 14) & 0x3FFF) + 1);
        return true;
    }
    if (std::memcmp(b.p + 12, "VP8X", 4) == 0 && b.has(24, 6)) {
        w = static_cast<std::int64_t>(b.le(24, 3) + 1);
        h = static_cast<std::int64_t>(b.le(27, 3) + 1);
        return true;
    }
    return false;
}

} // namespace

bool ImageHeader::readSize(const unsigned char* data, std::size_t size, std::int64_t& width,
                           std::int64_t& height) {
    if (!data)
        return false;
    const Bytes b{data, size};
    if (b.starts("\xFF\xD8", 2))
        return jpegSize(b, width, height);
    // The first chunk follows the 8-byte signature; its length and type take 8 more, so the width
    // starts at 16.
    if (b.starts("\x89PNG\r\n\x1A\n", 8) && b.has(16, 8)) {
        width = static_cast<std::int64_t>(b.be(16, 4));
        height = static_cast<std::int64_t>(b.be(20, 4));
        return true;
    }
    if ((b.starts("II", 2) || b.starts("MM", 2)) && b.has(2, 6)) {
        const bool little = b.p[0] == 'I';
        const std::uint64_t magic = little ? b.le(2, 2) : b.be(2, 2);
        if (magic == 42 || magic == 43)
            return tiffSize(b, width, height);
        return false;
    }
    if (b.starts("BM", 2) && b.has(14, 12)) {
        if (b.le(14, 4) == 12) { // OS/2 header: 16-bit sizes
            width = static_cast<std::int64_t>(b.le(18, 2));
            height = static_cast<std::int64_t>(b.le(20, 2));
            return true;
        }
        // The cast to 32 bits brings out the sign, and negating in 64 bits cannot overflow: a
        // stored height of -480 becomes 480.
        width = static_cast<std::int32_t>(b.le(18, 4));
        height = static_cast<std::int32_t>(b.le(22, 4));
        if (width < 0)
            width = -width;
        if (height < 0)
            height = -height; // top-down
        return true;
    }
    if (b.n >= 2 && b.p[0] == 'P' && b.p[1] >= '1' && b.p[1] <= '6')
        return pnmSize(b, width, height);
    if (b.starts("RIFF", 4) && b.has(8, 4) && std::memcmp(b.p + 8, "WEBP", 4) == 0)
        return webpSize(b, width, height);
    if (b.starts("\x59\xA6\x6A\x95", 4) && b.has(4, 8)) {
        width = static_cast<std::int64_t>(b.be(4, 4));
        height = static_cast<std::int64_t>(b.be(8, 4));
        return true;
    }
    return false;
}

std::string ImageHeader::checkPixels(const unsigned char* data, std::size_t size) {
    std::int64_t width = 0;
    std::int64_t height = 0;
    // An unrecognised header gives no message, so an empty result does not prove that the size was
    // checked.
    if (!readSize(data, size, width, height))
        return {};
    // Compared by division, so that no product of two large sides can wrap.
    if (width > 0 && height > 0 && width <= kMaxPixels && height <= kMaxPixels / width)
        return {};
    if (width == 0 || height == 0)
        return {}; // nothing to decode; the decoder refuses it
    return "图像尺寸过大:" + std::to_string(width) + "x" + std::to_string(height) + "像素,超过" +
           std::to_string(kMaxPixels) + "像素的上限";
}
