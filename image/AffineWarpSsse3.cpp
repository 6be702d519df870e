// The warp's rows with 128-bit shuffles: eight output pixels at a time, their
// taps looked up in 16-byte windows of the source rows.
#include "image/AffineWarpRows.h"

#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

namespace warp_rows {

#if defined(__SSSE3__)
namespace {

__m128i load(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

// Eight output pixels from column x; false when the exact code must do them.
bool block8(const Row& r, int x) {
    Window w;
    if (!window(r, x, 8, 16, 1, r.quick8, w))
        return false;
    const unsigned char* p = r.src + static_cast<std::ptrdiff_t>(w.top) * r.step + w.left;
    const __m128i rowA = load(p);
    const __m128i rowB = load(p + r.step);
    // The row below the lower taps, or the lower row again (no branch to mispredict).
    const __m128i rowC = load(p + (w.rows > 0 ? 2 : 1) * r.step);
    // Positions in 1/32 pixel from the window's first column and row.
    const __m128i xs =
        _mm_srli_epi16(_mm_add_epi16(_mm_set1_epi16(corner(r.X0, r.adelta[x], w.left)), load(r.ax8 + x)), 5);
    const __m128i ys =
        _mm_srli_epi16(_mm_add_epi16(_mm_set1_epi16(corner(r.Y0, r.bdelta[x], w.top)), load(r.ay8 + x)), 5);
    const __m128i fraction = _mm_set1_epi16(31);
    const __m128i col = _mm_srli_epi16(xs, 5);
    // Each word picks the bytes (left, right) of its pixel.
    const __m128i pairs = _mm_add_epi16(_mm_or_si128(col, _mm_slli_epi16(col, 8)), _mm_set1_epi16(0x0100));
    const __m128i below = _mm_sub_epi16(_mm_setzero_si128(), _mm_srli_epi16(ys, 5));
    const __m128i top = _mm_or_si128(_mm_andnot_si128(below, _mm_shuffle_epi8(rowA, pairs)),
                                     _mm_and_si128(below, _mm_shuffle_epi8(rowB, pairs)));
    const __m128i bottom = _mm_or_si128(_mm_andnot_si128(below, _mm_shuffle_epi8(rowB, pairs)),
                                        _mm_and_si128(below, _mm_shuffle_epi8(rowC, pairs)));
    // Byte weights (32 - fx, fx).
    const __m128i fx = _mm_and_si128(xs, fraction);
    const __m128i wx = _mm_add_epi16(_mm_sub_epi16(_mm_slli_epi16(fx, 8), fx), _mm_set1_epi16(32));
    const __m128i h0 = _mm_maddubs_epi16(top, wx);
    const __m128i h1 = _mm_maddubs_epi16(bottom, wx);
    // (32 * h0 + fy * (h1 - h0) + 512) >> 10 in 16 bits: the high half of
    // 2 (h1 - h0) * 1024 fy is fy (h1 - h0) / 32 rounded down.
    const __m128i fy = _mm_slli_epi16(_mm_and_si128(ys, fraction), 10);
    const __m128i part = _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(h1, h0), 1), fy);
    const __m128i v = _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(h0, part), _mm_set1_epi16(16)), 5);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(r.dst + x), _mm_packus_epi16(v, v));
    return true;
}

} // namespace

void rowSsse3(const Row& r, int from, int to) {
    int x = aligned(from, 8, to);
    pixels(r, from, x);
    for (; x + 8 <= to; x += 8)
        if (!block8(r, x))
            pixels(r, x, x + 8);
    pixels(r, x, to);
}
#else
void rowSsse3(const Row& r, int from, int to) {
    pixels(r, from, to);
}
#endif

} // namespace warp_rows
