#include "image/PatchMatch.h"

#include "image/TImageArea.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#define PATCHMATCH_AVX512 1
#include <immintrin.h>
#else
#define PATCHMATCH_AVX512 0
#endif

// The pixels of the patch and of the page around it are turned into rows of bits
// once, so that scoring a placement costs a shift, an exclusive or and a bit count
// for every 64 pixels. Each pixel's bit is its "colour" under the comparison in
// force: black against its own image's threshold, or, for black-and-white images
// compared byte for byte, equal to one of the two byte values both images hold
// (eight bit planes, one per bit of the byte, when they hold more than two).

namespace {

using Word = std::uint64_t;
constexpr int kWordBits = 64;

bool hasPixels(TImageArea* image) {
    return image && image->getBits() && image->getWidth() > 0 && image->getHeight() > 0;
}

int wordsFor(long long bits) {
    return static_cast<int>((bits + kWordBits - 1) / kWordBits);
}

// How a byte becomes one bit.
struct Coding {
    enum Kind { Black, Equal, BitOfByte } kind = Black;
    int value = 0; // threshold, byte value or bit number

    bool bit(unsigned char b) const {
        switch (kind) {
        case Black:
            return b < value;
        case Equal:
            return b == value;
        case BitOfByte:
            return (b >> value) & 1;
        }
        return false;
    }
};

#if defined(__SSE2__)
// The bits of 16 bytes under the coding, in the order of the bytes.
unsigned bits16(__m128i v, const Coding& c) {
    switch (c.kind) {
    case Coding::Black:
        if (c.value <= 0)
            return 0;
        if (c.value > 255)
            return 0xFFFF;
        // b < t is b <= t - 1, that is min(b, t - 1) == b, in unsigned bytes.
        return static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(static_cast<char>(c.value - 1))), v)));
    case Coding::Equal:
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c.value)))));
    case Coding::BitOfByte:
        // Bring the wanted bit to the top of each byte; the movemask reads the tops.
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi16(v, 7 - c.value)));
    }
    return 0;
}
#endif

// Packs n bytes into words, byte j at bit j % 64 of word j / 64; bits past n are 0.
void packRow(const unsigned char* src, int n, const Coding& c, Word* dst) {
    std::fill(dst, dst + wordsFor(n), Word{0});
    int j = 0;
#if defined(__SSE2__)
    for (; j + 16 <= n; j += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j));
        dst[j / kWordBits] |= static_cast<Word>(bits16(v, c)) << (j % kWordBits);
    }
#endif
    for (; j < n; ++j)
        dst[j / kWordBits] |= static_cast<Word>(c.bit(src[j])) << (j % kWordBits);
}

// True when every byte of the rectangle is u or v.
bool onlyValues(TImageArea* image, int x, int y, int w, int h, unsigned char u, unsigned char v) {
    for (int r = y; r < y + h; ++r) {
        const unsigned char* row = image->getImgLine(r) + x;
        int j = 0;
#if defined(__SSE2__)
        const __m128i vu = _mm_set1_epi8(static_cast<char>(u)), vv = _mm_set1_epi8(static_cast<char>(v));
        for (; j + 16 <= w; j += 16) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j));
            if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(b, vu), _mm_cmpeq_epi8(b, vv))) != 0xFFFF)
                return false;
        }
#endif
        for (; j < w; ++j)
            if (row[j] != u && row[j] != v)
                return false;
    }
    return true;
}

// The codings of the patch and of the page (1 or 8 planes), chosen so that a pixel
// disagrees exactly when one of its planes differs.
struct Codings {
    int planes = 1;
    Coding patch[8];
    Coding image[8];
};

// imageRect: the part of the page that will be compared (x, y, w, h).
Codings chooseCodings(TImageArea* image, const int* imageRect, TImageArea* patch, bool exactBytes) {
    Codings c;
    if (!exactBytes) {
        c.patch[0] = {Coding::Black, patch->threshold};
        c.image[0] = {Coding::Black, image->threshold};
        return c;
    }
    // Black-and-white pages hold two byte values; one bit then tells them apart.
    const int pw = patch->getWidth(), ph = patch->getHeight();
    const unsigned char u = patch->getImgLine(0)[0];
    unsigned char v = u;
    for (int r = 0; r < ph && v == u; ++r) {
        const unsigned char* row = patch->getImgLine(r);
        for (int j = 0; j < pw; ++j)
            if (row[j] != u) {
                v = row[j];
                break;
            }
    }
    // With one value in the patch, "equal to it" decides every page byte.
    if (onlyValues(patch, 0, 0, pw, ph, u, v) &&
        (u == v || onlyValues(image, imageRect[0], imageRect[1], imageRect[2], imageRect[3], u, v))) {
        c.patch[0] = c.image[0] = {Coding::Equal, u};
        return c;
    }
    c.planes = 8;
    for (int p = 0; p < 8; ++p)
        c.patch[p] = c.image[p] = {Coding::BitOfByte, p};
    return c;
}

// A rectangle of an image as rows of bits: for row r, plane p at row(r, p). Each
// plane row has a spare word at its end, so any 64 bits can be read from any bit
// offset of it with two word reads.
struct BitRows {
    int planes = 1;
    int stride = 0; // words per plane row
    std::vector<Word> words;

    void pack(TImageArea* image, int x, int y, int w, int h, const Coding* codes, int planeCount) {
        planes = planeCount;
        stride = wordsFor(w) + 1;
        words.assign(static_cast<std::size_t>(stride) * planes * h, Word{0});
        for (int r = 0; r < h; ++r)
            for (int p = 0; p < planes; ++p)
                packRow(image->getImgLine(y + r) + x, w, codes[p], row(r, p));
    }
    Word* row(int r, int p) { return words.data() + (static_cast<std::size_t>(r) * planes + p) * stride; }
    const Word* row(int r) const { return words.data() + static_cast<std::size_t>(r) * planes * stride; }
};

// The search loop below is cloned for processors with a bit-count instruction; its
// helpers must be inlined into each clone to use it.
#if defined(__GNUC__)
#define PATCHMATCH_INLINE inline __attribute__((always_inline))
#else
#define PATCHMATCH_INLINE inline
#endif

// Rows of bits to compare: n bits of row a from bit `shift` of its first word
// against the first n bits of row b, planes aPlane and bPlane words apart.
struct RowPair {
    int planes;
    int words;     // words holding n bits
    Word lastMask; // bits of n in the last of them
    int aPlane, bPlane;
};

RowPair rowPair(int n, int planes, int aPlane, int bPlane) {
    const int rest = n % kWordBits;
    return {planes, wordsFor(n), rest ? (Word{1} << rest) - 1 : ~Word{0}, aPlane, bPlane};
}

// 64 bits of a row from bit `shift` of word w (the next word is always there).
PATCHMATCH_INLINE Word bitsAt(const Word* w, int shift) {
    // (w << 1) << (63 - shift) is w << (64 - shift), and 0 when shift is 0.
    return (w[0] >> shift) | ((w[1] << 1) << (kWordBits - 1 - shift));
}

// Disagreeing pixels of the two rows, over all planes. Words > 0 fixes the word
// count (the common narrow patches), 0 takes it from rp.
template <int Planes, int Words>
PATCHMATCH_INLINE int rowMismatches(const RowPair& rp, const Word* a, int shift, const Word* b) {
    const int np = Planes > 0 ? Planes : rp.planes;
    const int nw = Words > 0 ? Words : rp.words;
    auto diff = [&](int k) {
        Word x = 0;
        for (int p = 0; p < np; ++p)
            x |= bitsAt(a + p * rp.aPlane + k, shift) ^ b[p * rp.bPlane + k];
        return x;
    };
    int d = 0;
    for (int k = 0; k + 1 < nw; ++k)
        d += std::popcount(diff(k));
    return d + std::popcount(diff(nw - 1) & rp.lastMask);
}

// Disagreements at which the comparison stops: the first count for which
// count * 100 / area exceeds maxMismatch (area + 1 when none does).
long long stopCount(long long area, int maxMismatch) {
    if (maxMismatch < 0)
        return 0;
    if (maxMismatch >= 100)
        return area + 1;
    return ((maxMismatch + 1LL) * area + 99) / 100;
}

// A search of the patch over a window of the page, both as bit rows.
struct Search {
    RowPair rp;
    const Word* window;
    std::size_t windowRow; // words from one window row to the next, all planes
    const Word* patch;
    std::size_t patchRow;
    int pw, ph;
    long long area, stopAt;
};

// Agreeing pixels counted up to the early stop, with the patch's top-left at
// (ox, oy) of the window. A limit below the early stop may end the count sooner:
// -1 when it did.
template <int Planes, int Words>
PATCHMATCH_INLINE long long agreementIn(const Search& s, int ox, int oy, long long limit) {
    const Word* a = s.window + oy * s.windowRow + ox / kWordBits;
    const int shift = ox % kWordBits;
    const Word* b = s.patch;
    long long d = 0;
    int rows = 0;
    while (rows < s.ph) {
        d += rowMismatches<Planes, Words>(s.rp, a, shift, b);
        ++rows;
        if (d >= s.stopAt || d >= limit)
            break;
        a += s.windowRow;
        b += s.patchRow;
    }
    if (d < s.stopAt && rows < s.ph)
        return -1;
    return static_cast<long long>(rows) * s.pw - d;
}

// The fewest agreeing pixels that score at least `score`: agree * 100 / area >= score.
long long agreementFor(long long area, int score) {
    if (score <= 0)
        return 0;
    if (score > 100)
        return area + 1;
    return (score * area + 99) / 100;
}

// Scores are compared as agreement counts, so a placement costs no division.
template <int Planes, int Words>
PATCHMATCH_INLINE int searchWindow(const Search& search, int x0, int x1, int y0, int y1, int target,
                                   tagPOINT* bestPos) {
    const Search s = search; // a local copy: the stores to bestPos cannot touch it
    const long long reached = agreementFor(s.area, target);
    int best = 0;
    long long better = agreementFor(s.area, 1);
    for (int py = y0; py <= y1; ++py) {
        for (int px = x0; px <= x1; ++px) {
            const long long agree = agreementIn<Planes, Words>(s, px - x0, py - y0, s.stopAt);
            if (agree >= better) {
                best = static_cast<int>(agree * 100 / s.area);
                better = agreementFor(s.area, best + 1);
                *bestPos = {px, py};
            }
            // A score reaching target ends its row, and so the search.
            if (agree >= reached)
                return best;
        }
    }
    return best;
}

// The bit count is one instruction where the processor has it. The clones are chosen by a resolver
// that runs while the program is loaded, before a thread checker's runtime is ready, so a build
// under the thread checker keeps the portable code.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define PATCHMATCH_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define PATCHMATCH_CLONES
#endif

// The plain scan: every placement in order, each compared until its early stop.
PATCHMATCH_CLONES int searchOnePlane(const Search& s, int x0, int x1, int y0, int y1, int target,
                                     tagPOINT* bestPos) {
    switch (s.rp.words) {
    case 1:
        return searchWindow<1, 1>(s, x0, x1, y0, y1, target, bestPos);
    case 2:
        return searchWindow<1, 2>(s, x0, x1, y0, y1, target, bestPos);
    case 3:
        return searchWindow<1, 3>(s, x0, x1, y0, y1, target, bestPos);
    default:
        return searchWindow<1, 0>(s, x0, x1, y0, y1, target, bestPos);
    }
}

PATCHMATCH_CLONES int searchPlanes(const Search& s, int x0, int x1, int y0, int y1, int target,
                                   tagPOINT* bestPos) {
    return searchWindow<0, 0>(s, x0, x1, y0, y1, target, bestPos);
}

// ---- the pruned scan ----------------------------------------------------------
//
// The plain scan gives the first placement, in order, of the highest score among
// those up to the first placement that reaches target. A placement can change that
// only when it reaches target or scores at least the best so far plus one, so its
// comparison may stop as soon as the pixels left cannot bring it there: with d
// disagreements counted it agrees on at most area - d pixels, whatever the early
// stop would have made of the rest. Placements before a seed placement (the one at
// the expected place, scored first) must moreover reach the lower of the seed's
// score and target: below that they can neither be the best (the seed or the one
// reaching target scores more) nor end the search. A skipped placement only lowers
// the bound the later ones are held to, so the result is the plain scan's.

// Placements are compared in runs of up to kRun neighbours along a page row,
// starting at multiples of kRun within the window, so that a run never crosses a
// word of the window's bits.
constexpr int kRun = 8;

// Scores a run: agree[l] is the plain scan's agreement of the placement at
// (ox + l, oy) of the window, or -1 when it was left once its disagreements
// reached limit[l] below the early stop.
using RunScorer = void (*)(const Search& s, int ox, int oy, int n, const long long* limit, long long* agree);

template <int Words>
PATCHMATCH_INLINE void scoreRunWords(const Search& s, int ox, int oy, int n, const long long* limit,
                                     long long* agree) {
    for (int l = 0; l < n; ++l)
        agree[l] = agreementIn<1, Words>(s, ox + l, oy, limit[l]);
}

PATCHMATCH_CLONES void scoreRunPortable(const Search& s, int ox, int oy, int n, const long long* limit,
                                        long long* agree) {
    switch (s.rp.words) {
    case 1:
        return scoreRunWords<1>(s, ox, oy, n, limit, agree);
    case 2:
        return scoreRunWords<2>(s, ox, oy, n, limit, agree);
    case 3:
        return scoreRunWords<3>(s, ox, oy, n, limit, agree);
    default:
        return scoreRunWords<0>(s, ox, oy, n, limit, agree);
    }
}

#if PATCHMATCH_AVX512
// The run's eight placements side by side, one per 64-bit lane: lane l reads the
// window's bits from bit shift + l of the same words, so one word of the patch
// row costs a funnel shift, an exclusive or and a bit count for all eight.
#define PATCHMATCH_AVX512_TARGET __attribute__((target("avx512f,avx512vpopcntdq,avx512vbmi2")))

// Disagreeing bits of word k of the patch row, one lane per placement.
PATCHMATCH_AVX512_TARGET PATCHMATCH_INLINE __m512i laneBits(const Word* a, const Word* b, int k,
                                                            __m512i shifts) {
    const __m512i v = _mm512_shrdv_epi64(_mm512_set1_epi64(static_cast<long long>(a[k])),
                                         _mm512_set1_epi64(static_cast<long long>(a[k + 1])), shifts);
    return _mm512_xor_si512(v, _mm512_set1_epi64(static_cast<long long>(b[k])));
}

PATCHMATCH_AVX512_TARGET void scoreRunAvx512(const Search& s, int ox, int oy, int n, const long long* limit,
                                             long long* agree) {
    const __mmask8 lanes = static_cast<__mmask8>((1u << n) - 1);
    const __m512i shifts =
        _mm512_add_epi64(_mm512_set1_epi64(ox % kWordBits), _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0));
    alignas(64) long long limits[kRun] = {};
    for (int l = 0; l < n; ++l)
        limits[l] = std::min(limit[l], s.stopAt);
    const __m512i lim = _mm512_load_si512(limits);
    const __m512i lastMask = _mm512_set1_epi64(static_cast<long long>(s.rp.lastMask));
    const __m512i one = _mm512_set1_epi64(1);
    const Word* a = s.window + oy * s.windowRow + ox / kWordBits;
    const Word* b = s.patch;
    const int last = s.rp.words - 1;
    __m512i d = _mm512_setzero_si512(), rows = _mm512_setzero_si512();
    __mmask8 active = lanes;
    for (int r = 0; r < s.ph && active; ++r) {
        __m512i c0 = _mm512_popcnt_epi64(_mm512_and_si512(laneBits(a, b, last, shifts), lastMask));
        __m512i c1 = _mm512_setzero_si512();
        int k = 0;
        for (; k + 1 < last; k += 2) {
            c0 = _mm512_add_epi64(c0, _mm512_popcnt_epi64(laneBits(a, b, k, shifts)));
            c1 = _mm512_add_epi64(c1, _mm512_popcnt_epi64(laneBits(a, b, k + 1, shifts)));
        }
        if (k < last)
            c0 = _mm512_add_epi64(c0, _mm512_popcnt_epi64(laneBits(a, b, k, shifts)));
        d = _mm512_mask_add_epi64(d, active, d, _mm512_add_epi64(c0, c1));
        rows = _mm512_mask_add_epi64(rows, active, rows, one);
        active = _mm512_mask_cmplt_epi64_mask(active, d, lim);
        a += s.windowRow;
        b += s.patchRow;
    }
    alignas(64) long long dl[kRun], rl[kRun];
    _mm512_store_si512(dl, d);
    _mm512_store_si512(rl, rows);
    for (int l = 0; l < n; ++l)
        agree[l] = dl[l] < s.stopAt && rl[l] < s.ph ? -1 : rl[l] * s.pw - dl[l];
}
// The same with AVX2, four lanes to a register: the bits counted by nibble table
// lookups, the byte counts of a row summed into the lanes at its end.
#define PATCHMATCH_AVX2_TARGET __attribute__((target("avx2")))

PATCHMATCH_AVX2_TARGET PATCHMATCH_INLINE __m256i nibbleCounts(__m256i v) {
    const __m256i table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2,
                                           2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i low = _mm256_set1_epi8(0x0f);
    return _mm256_add_epi8(_mm256_shuffle_epi8(table, _mm256_and_si256(v, low)),
                           _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(v, 4), low)));
}

PATCHMATCH_AVX2_TARGET void scoreRunAvx2(const Search& s, int ox, int oy, int n, const long long* limit,
                                         long long* agree) {
    const __m256i shift0 =
        _mm256_add_epi64(_mm256_set1_epi64x(ox % kWordBits), _mm256_setr_epi64x(0, 1, 2, 3));
    const __m256i shift1 = _mm256_add_epi64(shift0, _mm256_set1_epi64x(4));
    const __m256i sixtyFour = _mm256_set1_epi64x(kWordBits);
    const __m256i back0 = _mm256_sub_epi64(sixtyFour, shift0), back1 = _mm256_sub_epi64(sixtyFour, shift1);
    alignas(32) long long limits[kRun] = {};
    for (int l = 0; l < n; ++l)
        limits[l] = std::min(limit[l], s.stopAt);
    const __m256i lim0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(limits));
    const __m256i lim1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(limits + 4));
    // Lanes past n start inactive; every other lane compares at least one row.
    alignas(32) long long lanes[kRun] = {};
    for (int l = 0; l < n; ++l)
        lanes[l] = -1;
    __m256i active0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
    __m256i active1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes + 4));
    const __m256i lastMask = _mm256_set1_epi64x(static_cast<long long>(s.rp.lastMask));
    const Word* a = s.window + oy * s.windowRow + ox / kWordBits;
    const Word* b = s.patch;
    const int words = s.rp.words;
    __m256i d0 = _mm256_setzero_si256(), d1 = d0, rows0 = d0, rows1 = d0;
    for (int r = 0; r < s.ph && !_mm256_testz_si256(_mm256_or_si256(active0, active1), _mm256_set1_epi8(-1));
         ++r) {
        __m256i sum0 = _mm256_setzero_si256(), sum1 = sum0;
        __m256i bytes0 = sum0, bytes1 = sum0;
        for (int k = 0; k < words; ++k) {
            const __m256i lo = _mm256_set1_epi64x(static_cast<long long>(a[k]));
            const __m256i hi = _mm256_set1_epi64x(static_cast<long long>(a[k + 1]));
            const __m256i p = _mm256_set1_epi64x(static_cast<long long>(b[k]));
            // A left shift by 64 gives 0, as the lane at shift 0 needs.
            __m256i x0 = _mm256_xor_si256(
                _mm256_or_si256(_mm256_srlv_epi64(lo, shift0), _mm256_sllv_epi64(hi, back0)), p);
            __m256i x1 = _mm256_xor_si256(
                _mm256_or_si256(_mm256_srlv_epi64(lo, shift1), _mm256_sllv_epi64(hi, back1)), p);
            if (k == words - 1) {
                x0 = _mm256_and_si256(x0, lastMask);
                x1 = _mm256_and_si256(x1, lastMask);
            }
            bytes0 = _mm256_add_epi8(bytes0, nibbleCounts(x0));
            bytes1 = _mm256_add_epi8(bytes1, nibbleCounts(x1));
            // A byte holds the counts of 31 words at most (8 each).
            if (k % 31 == 30 || k == words - 1) {
                sum0 = _mm256_add_epi64(sum0, _mm256_sad_epu8(bytes0, _mm256_setzero_si256()));
                sum1 = _mm256_add_epi64(sum1, _mm256_sad_epu8(bytes1, _mm256_setzero_si256()));
                bytes0 = bytes1 = _mm256_setzero_si256();
            }
        }
        d0 = _mm256_add_epi64(d0, _mm256_and_si256(sum0, active0));
        d1 = _mm256_add_epi64(d1, _mm256_and_si256(sum1, active1));
        rows0 = _mm256_sub_epi64(rows0, active0);
        rows1 = _mm256_sub_epi64(rows1, active1);
        active0 = _mm256_and_si256(active0, _mm256_cmpgt_epi64(lim0, d0));
        active1 = _mm256_and_si256(active1, _mm256_cmpgt_epi64(lim1, d1));
        a += s.windowRow;
        b += s.patchRow;
    }
    alignas(32) long long dl[kRun], rl[kRun];
    _mm256_store_si256(reinterpret_cast<__m256i*>(dl), d0);
    _mm256_store_si256(reinterpret_cast<__m256i*>(dl + 4), d1);
    _mm256_store_si256(reinterpret_cast<__m256i*>(rl), rows0);
    _mm256_store_si256(reinterpret_cast<__m256i*>(rl + 4), rows1);
    for (int l = 0; l < n; ++l)
        agree[l] = dl[l] < s.stopAt && rl[l] < s.ph ? -1 : rl[l] * s.pw - dl[l];
}
#endif

int searchPruned(const Search& s, int x0, int x1, int y0, int y1, int seedX, int seedY, int target,
                 tagPOINT* bestPos, RunScorer score) {
    const long long reached = agreementFor(s.area, target);
    long long seedAgree = 0;
    const long long noLimit = s.area + 1;
    score(s, seedX - x0, seedY - y0, 1, &noLimit, &seedAgree);
    const long long seedFloor =
        agreementFor(s.area, std::min(static_cast<int>(seedAgree * 100 / s.area), target));
    int best = 0;
    long long better = agreementFor(s.area, 1);
    long long limit[kRun], agree[kRun];
    for (int py = y0; py <= y1; ++py) {
        for (int ox = 0; ox <= x1 - x0; ox += kRun) {
            const int n = std::min(kRun, x1 - x0 + 1 - ox);
            for (int l = 0; l < n; ++l) {
                const bool beforeSeed = py < seedY || (py == seedY && x0 + ox + l < seedX);
                const long long bound = std::max(std::min(better, reached), beforeSeed ? seedFloor : 0);
                // Agreeing with fewer than bound pixels changes nothing: stop past area - bound.
                limit[l] = s.area - bound + 1;
            }
            score(s, ox, py - y0, n, limit, agree);
            for (int l = 0; l < n; ++l) {
                if (agree[l] >= better) {
                    best = static_cast<int>(agree[l] * 100 / s.area);
                    better = agreementFor(s.area, best + 1);
                    *bestPos = {x0 + ox + l, py};
                }
                if (agree[l] >= reached)
                    return best;
            }
        }
    }
    return best;
}

std::atomic<int> searchChoice{-1};

int strongestSearch() {
#if PATCHMATCH_AVX512
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vpopcntdq") &&
        __builtin_cpu_supports("avx512vbmi2"))
        return static_cast<int>(PatchSearch::Avx512);
    if (__builtin_cpu_supports("avx2"))
        return static_cast<int>(PatchSearch::Avx2);
#endif
    return static_cast<int>(PatchSearch::Pruned);
}

PatchSearch searchInForce() {
    int c = searchChoice.load(std::memory_order_relaxed);
    if (c < 0) {
        c = strongestSearch();
        searchChoice.store(c, std::memory_order_relaxed);
    }
    return static_cast<PatchSearch>(c);
}

int matchRate(TImageArea* image, int x, int y, TImageArea* patch, int maxMismatch, bool exactBytes) {
    if (!hasPixels(image) || !hasPixels(patch))
        return 0;
    const int pw = patch->getWidth();
    const int ph = patch->getHeight();
    const long long area = static_cast<long long>(pw) * ph;
    // Patch columns j0 .. j1 - 1 and rows i0 .. i1 - 1 lie on the page; the rest disagree.
    const int j0 = static_cast<int>(std::clamp(-static_cast<long long>(x), 0LL, static_cast<long long>(pw)));
    const int j1 = static_cast<int>(
        std::clamp(static_cast<long long>(image->getWidth()) - x, static_cast<long long>(j0), 1LL * pw));
    const int i0 = static_cast<int>(std::clamp(-static_cast<long long>(y), 0LL, static_cast<long long>(ph)));
    const int i1 = static_cast<int>(
        std::clamp(static_cast<long long>(image->getHeight()) - y, static_cast<long long>(i0), 1LL * ph));
    const int n = j1 - j0;

    BitRows patchBits, pageBits;
    if (n > 0 && i1 > i0) {
        const int rect[4] = {x + j0, y + i0, n, i1 - i0};
        const Codings c = chooseCodings(image, rect, patch, exactBytes);
        patchBits.pack(patch, 0, 0, pw, ph, c.patch, c.planes);
        pageBits.pack(image, rect[0], rect[1], rect[2], rect[3], c.image, c.planes);
    }
    const RowPair rp = rowPair(n, patchBits.planes, patchBits.stride, pageBits.stride);
    const long long stopAt = stopCount(area, maxMismatch);
    long long d = 0;
    int rows = 0;
    while (rows < ph) {
        const int i = rows++;
        if (i < i0 || i >= i1 || n == 0)
            d += pw;
        else
            d += pw - n +
                 rowMismatches<0, 0>(rp, patchBits.row(i) + j0 / kWordBits, j0 % kWordBits,
                                     pageBits.row(i - i0));
        if (d >= stopAt)
            break;
    }
    return static_cast<int>((static_cast<long long>(rows) * pw - d) * 100 / area);
}

// Placements of a patch edge along one axis: [first, last], inside the page.
void placements(int pageLen, int patchLen, int pos, int reach, int& first, int& last) {
    first = std::max(pos - reach + 1, 0);
    int edge = patchLen + 2 * reach + first - 1;
    if (edge >= pageLen) {
        edge = pageLen - 1;
        first = std::max(pageLen - 2 * reach - patchLen, 0);
    }
    last = std::min(edge - patchLen + 1, pageLen - patchLen);
}

} // namespace

int calcMatchRate(TImageArea* image, int x, int y, TImageArea* patch, int maxMismatch) {
    return matchRate(image, x, y, patch, maxMismatch, false);
}

int calcMatchRateBinary(TImageArea* image, int x, int y, TImageArea* patch, int maxMismatch) {
    const bool binary = image && patch && image->bitCount == 1 && patch->bitCount == 1;
    return matchRate(image, x, y, patch, maxMismatch, binary);
}

int findBestMatch(TImageArea* image, int x, int y, int reachX, int reachY, TImageArea* patch, int maxMismatch,
                  int target, tagPOINT* pos) {
    int best = 0;
    tagPOINT bestPos{0, 0};
    if (hasPixels(image) && hasPixels(patch)) {
        int x0, x1, y0, y1;
        placements(image->getWidth(), patch->getWidth(), x, reachX, x0, x1);
        placements(image->getHeight(), patch->getHeight(), y, reachY, y0, y1);
        if (x1 >= x0 && y1 >= y0) {
            // Every placement lies inside the page: the window covers them all.
            const int pw = patch->getWidth(), ph = patch->getHeight();
            const int rect[4] = {x0, y0, x1 - x0 + pw, y1 - y0 + ph};
            const bool exactBytes = image->bitCount == 1 && patch->bitCount == 1;
            const Codings c = chooseCodings(image, rect, patch, exactBytes);
            BitRows patchBits, window;
            patchBits.pack(patch, 0, 0, pw, ph, c.patch, c.planes);
            window.pack(image, rect[0], rect[1], rect[2], rect[3], c.image, c.planes);
            const long long area = static_cast<long long>(pw) * ph;
            const Search s{rowPair(pw, c.planes, window.stride, patchBits.stride),
                           window.row(0),
                           static_cast<std::size_t>(window.stride) * c.planes,
                           patchBits.row(0),
                           static_cast<std::size_t>(patchBits.stride) * c.planes,
                           pw,
                           ph,
                           area,
                           stopCount(area, maxMismatch)};
            const PatchSearch how = searchInForce();
            if (how == PatchSearch::Plain || c.planes != 1) {
                best = c.planes == 1 ? searchOnePlane(s, x0, x1, y0, y1, target, &bestPos)
                                     : searchPlanes(s, x0, x1, y0, y1, target, &bestPos);
            } else {
                RunScorer score = scoreRunPortable;
#if PATCHMATCH_AVX512
                if (how == PatchSearch::Avx512)
                    score = scoreRunAvx512;
                else if (how == PatchSearch::Avx2)
                    score = scoreRunAvx2;
#endif
                // The seed is the placement at the expected place.
                best = searchPruned(s, x0, x1, y0, y1, std::clamp(x, x0, x1), std::clamp(y, y0, y1), target,
                                    &bestPos, score);
            }
        }
    }
    if (pos)
        *pos = bestPos;
    return best;
}

PatchSearch setPatchSearch(PatchSearch wanted) {
    const int strongest = strongestSearch();
    const int chosen = std::min(static_cast<int>(wanted), strongest);
    searchChoice.store(chosen, std::memory_order_relaxed);
    return static_cast<PatchSearch>(chosen);
}
