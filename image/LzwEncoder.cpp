/*
 * Turns a strip of bytes into a self-contained LZW stream. encodeStrip lengthens the current
 * prefix while the hash table knows it together with the next byte; at the first unknown pair it
 * writes the prefix's code, stores the pair under a new code and goes on from that byte. BitWriter
 * packs the codes at a width that encodeStrip raises as codes are handed out. Table and filled
 * list are reused from strip to strip, so one encoder serves one strip at a time.
 */
#include "image/LzwEncoder.h"

namespace {

constexpr std::uint32_t kClear = 256;
constexpr std::uint32_t kEnd = 257;
constexpr std::uint32_t kFirstFree = 258;
constexpr int kMinBits = 9;
// The table is cleared when its next free code would reach 4094.
constexpr std::uint32_t kFullAt = 4094;
// How often (bytes read) the compression ratio is looked at once the table is full.
constexpr std::int64_t kRatioGap = 10000;

// Codes packed high bit first; the count of bits written feeds the ratio.
struct BitWriter {
    std::vector<unsigned char>& out;
    std::uint64_t pending = 0;
    int pendingBits = 0;
    int width = kMinBits;
    std::int64_t bitsOut = 0;

    void put(std::uint32_t code) {
        pending = (pending << width) | code;
        pendingBits += width;
        // Fewer than 8 bits stay pending between calls. The first clear code, 256 in 9 bits, gives
        // the byte 0x80 and leaves one 0 bit.
        while (pendingBits >= 8) {
            pendingBits -= 8;
            out.push_back(static_cast<unsigned char>(pending >> pendingBits));
        }
        pending &= (std::uint64_t{1} << pendingBits) - 1;
        bitsOut += width;
    }
    void finish() {
        if (pendingBits > 0)
            out.push_back(static_cast<unsigned char>(pending << (8 - pendingBits)));
    }
};

} // namespace

LzwEncoder::LzwEncoder() : slots_(std::size_t{1} << kSlotBits, 0) {
    filled_.reserve(kFullAt);
}

void LzwEncoder::clearTable() {
    for (const std::uint16_t at : filled_)
        slots_[at] = 0;
    filled_.clear();
}

void LzwEncoder::encodeStrip(const unsigned char* data, std::size_t n, std::vector<unsigned char>& out) {
    if (n == 0)
        return;
    BitWriter bits{out};
    std::uint32_t nextCode = kFirstFree;
    std::uint32_t widest = (1u << kMinBits) - 1; // the largest code of the present width
    std::int64_t read = 0, checkAt = kRatioGap, ratio = 0;
    clearTable();
    const auto restart = [&] {
        clearTable();
        ratio = 0;
        read = 0;
        // Zeroed before the clear code is put, so that code counts towards the new ratio and the
        // divisor below is never 0.
        bits.bitsOut = 0;
        nextCode = kFirstFree;
        bits.put(kClear); // still at the old width
        bits.width = kMinBits;
        widest = (1u << kMinBits) - 1;
    };
    const std::uint32_t mask = (1u << kSlotBits) - 1;
    std::uint32_t* const table = slots_.data();
    // At most 12 bits a byte, and the clear and end codes.
    out.reserve(out.size() + n + n / 2 + 8);

    bits.put(kClear);
    std::uint32_t prefix = data[0];
    read = 1;
    for (std::size_t i = 1; i < n; ++i) {
        const std::uint32_t c = data[i];
        ++read;
        // The 1 added keeps prefix 0 with byte 0 apart from a free slot. Prefixes stay below 4094,
        // so the key fits in the 20 bits above the code.
        const std::uint32_t key = ((prefix << 8) | c) + 1;
        std::uint32_t at = (key * 2654435761u) >> (32 - kSlotBits);
        std::uint32_t slot = table[at];
        // Ends at a free slot at the latest: at most 3836 of the 8192 are filled.
        while (slot != 0 && (slot >> 12) != key) {
            at = (at + 1) & mask;
            slot = table[at];
        }
        if (slot != 0) {
            prefix = slot & 0xfff;
            continue;
        }
        bits.put(prefix);
        prefix = c;
        table[at] = key << 12 | nextCode;
        filled_.push_back(static_cast<std::uint16_t>(at));
        ++nextCode;
        if (nextCode == kFullAt) {
            restart();
        } else if (nextCode > widest) {
            ++bits.width;
            widest = (1u << bits.width) - 1;
        } else if (read >= checkAt) {
            checkAt = read + kRatioGap;
            std::int64_t r;
            if (read > 0x7fffff) {
                r = bits.bitsOut >> 8;
                r = r == 0 ? 0x7fffffff : read / r;
            } else {
                // Bytes read per bit written, times 256: 10000 bytes in 40000 bits give 64. An
                // equal ratio counts as no improvement.
                r = (read << 8) / bits.bitsOut;
            }
            if (r <= ratio)
                restart();
            else
                ratio = r;
        }
    }

    bits.put(prefix);
    // No entry is stored for the last code, but it is counted like one, so that the end code gets
    // the width any next code would have: at 512 that is 10 bits.
    ++nextCode;
    if (nextCode == kFullAt) {
        bits.put(kClear);
        bits.width = kMinBits;
    } else if (nextCode > widest) {
        ++bits.width;
    }
    bits.put(kEnd);
    bits.finish();
}
