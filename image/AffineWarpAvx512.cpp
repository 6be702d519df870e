// The warp's rows with 512-bit byte permutes: thirty-two output pixels at a
// time, their taps looked up in 64-byte windows of the source rows, two rows a
// permute.
#include "image/AffineWarpRows.h"

#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
#include <immintrin.h>
#endif

namespace warp_rows {

#if defined(__AVX512VBMI__) && defined(__AVX512BW__)
namespace {

__m512i load(const void* p) {
    return _mm512_loadu_si512(p);
}

// 32 positions in 1/32 pixel from a window's corner.
__m512i words(short base, const std::uint16_t* delta) {
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_set1_epi16(base), load(delta)), 5);
}

// 32 output pixels from column x; false when the level below must do them.
bool block32(const Row& r, int x) {
    Window w;
    if (!window(r, x, 32, 64, 2, r.quick32, w))
        return false;
    const unsigned char* p = r.src + static_cast<std::ptrdiff_t>(w.top) * r.step + w.left;
    // The block's positions less that of its first column, modulo 2^16, added to
    // the first column's position from the window's corner.
    const __m512i xs = words(static_cast<short>(corner(r.X0, r.adelta[x], w.left) - r.ax32[x]), r.ax32 + x);
    const __m512i ys = words(static_cast<short>(corner(r.Y0, r.bdelta[x], w.top) - r.ay32[x]), r.ay32 + x);
    const __m512i fraction = _mm512_set1_epi16(31);
    // Byte index into the rows from the top one (64 bytes a row), left and right
    // tap per word; a permute looks up two rows at once.
    const __m512i index =
        _mm512_add_epi16(_mm512_slli_epi16(_mm512_srli_epi16(ys, 5), 6), _mm512_srli_epi16(xs, 5));
    const __m512i pairs =
        _mm512_add_epi16(_mm512_or_si512(index, _mm512_slli_epi16(index, 8)), _mm512_set1_epi16(0x0100));
    const __m512i rowA = load(p);
    const __m512i rowB = load(p + r.step);
    // The row below the lower taps, or the lower row again (no branch to mispredict).
    const __m512i rowC = load(p + (w.rows > 0 ? 2 : 1) * r.step);
    __m512i top = _mm512_permutex2var_epi8(rowA, pairs, rowB);
    __m512i bottom = _mm512_permutex2var_epi8(rowB, pairs, rowC);
    // Indexes from 128 on read the third and fourth rows.
    if (w.rows == 2 && _mm512_movepi8_mask(pairs) != 0) {
        const __m512i rowD = load(p + 3 * r.step);
        const __m512i lower = _mm512_add_epi16(pairs, _mm512_set1_epi16(0x4040));
        top = _mm512_mask_blend_epi8(_mm512_movepi8_mask(pairs), top,
                                     _mm512_permutex2var_epi8(rowC, pairs, rowD));
        bottom = _mm512_mask_blend_epi8(_mm512_movepi8_mask(lower), bottom,
                                        _mm512_permutex2var_epi8(rowC, lower, rowD));
    }
    const __m512i fx = _mm512_and_si512(xs, fraction);
    const __m512i wx =
        _mm512_add_epi16(_mm512_sub_epi16(_mm512_slli_epi16(fx, 8), fx), _mm512_set1_epi16(32));
    const __m512i h0 = _mm512_maddubs_epi16(top, wx);
    const __m512i h1 = _mm512_maddubs_epi16(bottom, wx);
    const __m512i fy = _mm512_slli_epi16(_mm512_and_si512(ys, fraction), 10);
    const __m512i part = _mm512_mulhi_epi16(_mm512_slli_epi16(_mm512_sub_epi16(h1, h0), 1), fy);
    const __m512i v =
        _mm512_srai_epi16(_mm512_add_epi16(_mm512_add_epi16(h0, part), _mm512_set1_epi16(16)), 5);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.dst + x), _mm512_cvtepi16_epi8(v));
    return true;
}

} // namespace

void rowAvx512(const Row& r, int from, int to) {
    // The columns that read the source only go in blocks, the few at the page's
    // edges (some taps off the source) to the levels below.
    int a = from, b = to;
    if (r.quick32 && r.inFrom < r.inTo) {
        a = greater(from, lesser(r.inFrom, to));
        b = greater(a, lesser(r.inTo, to));
    }
    if (b - a < 32) {
        a = from;
        b = to;
    }
    rowAvx2(r, from, a);
    // Blocks start anywhere, and the last one ends at the last column, doing
    // again a few pixels of the block before it (the same bytes).
    int x = a;
    for (; x + 32 <= b; x += 32)
        if (!block32(r, x))
            rowAvx2(r, x, x + 32);
    if (x < b && !(b - 32 >= a && block32(r, b - 32)))
        rowAvx2(r, x, b);
    rowAvx2(r, b, to);
}
#else
void rowAvx512(const Row& r, int from, int to) {
    rowAvx2(r, from, to);
}
#endif

} // namespace warp_rows
