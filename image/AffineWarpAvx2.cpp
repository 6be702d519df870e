// The warp's rows with 256-bit shuffles: sixteen output pixels at a time, each
// half of eight with its own 16-byte windows of the source rows.
#include "image/AffineWarpRows.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace warp_rows {

#if defined(__AVX2__)
namespace {

__m128i load(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

// Byte shuffles look up within each 128-bit lane only, so each half's window must sit in its own
// lane.
__m256i load2(const unsigned char* low, const unsigned char* high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(load(low)), load(high), 1);
}

// Sixteen output pixels from column x; false when the level below must do them.
bool block16(const Row& r, int x) {
    Window w0, w1;
    // Both halves must fit before anything is written; on false the caller redoes all sixteen
    // pixels.
    if (!window(r, x, 8, 16, 1, r.quick8, w0) || !window(r, x + 8, 8, 16, 1, r.quick8, w1))
        return false;
    const unsigned char* p0 = r.src + static_cast<std::ptrdiff_t>(w0.top) * r.step + w0.left;
    const unsigned char* p1 = r.src + static_cast<std::ptrdiff_t>(w1.top) * r.step + w1.left;
    const __m256i rowA = load2(p0, p1);
    const __m256i rowB = load2(p0 + r.step, p1 + r.step);
    // When a half's lower taps need no third row, its second row is loaded again, so no row beyond
    // those needed is read.
    const __m256i rowC = load2(p0 + (w0.rows > 0 ? 2 : 1) * r.step, p1 + (w1.rows > 0 ? 2 : 1) * r.step);
    // Positions in 1/32 pixel from each half's window.
    const auto words = [x](short base0, short base1, const std::uint16_t* delta) {
        const __m256i base = _mm256_set_m128i(_mm_set1_epi16(base1), _mm_set1_epi16(base0));
        return _mm256_srli_epi16(
            _mm256_add_epi16(base, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(delta + x))), 5);
    };
    const __m256i xs =
        words(corner(r.X0, r.adelta[x], w0.left), corner(r.X0, r.adelta[x + 8], w1.left), r.ax8);
    const __m256i ys = words(corner(r.Y0, r.bdelta[x], w0.top), corner(r.Y0, r.bdelta[x + 8], w1.top), r.ay8);
    const __m256i fraction = _mm256_set1_epi16(31);
    const __m256i col = _mm256_srli_epi16(xs, 5);
    // Each word holds the left tap's index in its low byte and the right tap's in its high byte:
    // column 3 gives 0x0403.
    const __m256i pairs =
        _mm256_add_epi16(_mm256_or_si256(col, _mm256_slli_epi16(col, 8)), _mm256_set1_epi16(0x0100));
    // A row offset of 1 becomes 0xFFFF and 0 stays 0, the mask that moves both taps one row down.
    const __m256i below = _mm256_sub_epi16(_mm256_setzero_si256(), _mm256_srli_epi16(ys, 5));
    const __m256i top =
        _mm256_blendv_epi8(_mm256_shuffle_epi8(rowA, pairs), _mm256_shuffle_epi8(rowB, pairs), below);
    const __m256i bottom =
        _mm256_blendv_epi8(_mm256_shuffle_epi8(rowB, pairs), _mm256_shuffle_epi8(rowC, pairs), below);
    const __m256i fx = _mm256_and_si256(xs, fraction);
    // 255 * fx + 32 packs the weights 32 - fx and fx into one word: fx = 8 gives 0x0818, that is
    // 24 and 8.
    const __m256i wx =
        _mm256_add_epi16(_mm256_sub_epi16(_mm256_slli_epi16(fx, 8), fx), _mm256_set1_epi16(32));
    const __m256i h0 = _mm256_maddubs_epi16(top, wx);
    const __m256i h1 = _mm256_maddubs_epi16(bottom, wx);
    const __m256i fy = _mm256_slli_epi16(_mm256_and_si256(ys, fraction), 10);
    // The doubling and the shift by 10 make the high half equal (h1 - h0) * fy / 32, rounded down,
    // without leaving 16 bits. With h0 = 3200, h1 = 6400 and fy = 8, part is 800 and the pixel
    // (3200 + 800 + 16) >> 5 = 125.
    const __m256i part = _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(h1, h0), 1), fy);
    const __m256i v =
        _mm256_srai_epi16(_mm256_add_epi16(_mm256_add_epi16(h0, part), _mm256_set1_epi16(16)), 5);
    // Packing the two extracted halves keeps column order, which a 256-bit pack would interleave
    // by lane.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r.dst + x),
                     _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
    return true;
}

} // namespace

void rowAvx2(const Row& r, int from, int to) {
    // Blocks must start at a multiple of 8, as ax8 and ay8 count from such columns.
    int x = aligned(from, 8, to);
    rowSsse3(r, from, x);
    for (; x + 16 <= to; x += 16)
        if (!block16(r, x))
            rowSsse3(r, x, x + 16);
    rowSsse3(r, x, to);
}
#else
// Without AVX2 in the build the function still exists, so callers need no condition.
void rowAvx2(const Row& r, int from, int to) {
    rowSsse3(r, from, to);
}
#endif

} // namespace warp_rows
