// One output row of the straightening warp, shared by the row functions of each
// instruction set. Coordinates are those of the library's bilinear warp: a
// source position in 1/1024 pixel per output column (adelta, bdelta) plus one
// per output row (X0, Y0, its rounding half of 1/32 included); shifted right by
// 5 it gives the source pixel in 1/32 (whole part and fraction fx, fy). A pixel
// is (T + 512) >> 10 with H = (32 - fx) * left + fx * right along each of two
// source rows and T = (32 - fy) * Htop + fy * Hbottom; taps off the source are
// white. This integer form gives the library's bytes for every pixel.
#pragma once

#include <cstddef>
#include <cstdint>

// The helpers here are built into each instruction set's file: they are static
// and call no shared inline code, so that no copy built for a wider instruction
// set can stand in for another.
namespace warp_rows {

static inline int lesser(int a, int b) {
    return a < b ? a : b;
}

static inline int greater(int a, int b) {
    return a < b ? b : a;
}

struct Row {
    const unsigned char* src;
    // From one source row to the next; negative for rows stored bottom row first.
    std::ptrdiff_t step;
    int width;
    int height;
    const int* adelta;
    const int* bdelta;
    int X0;
    int Y0;
    // Off when the coordinates of this row may leave the 32-bit range (absurd
    // transforms): only the exact pixel-by-pixel code runs then.
    bool vector;
    unsigned char* dst;
    // Per column its position less that of the first column of its block of 8
    // columns, in 1/1024 pixel modulo 2^16 (these blocks start at multiples of 8):
    // measured from a window's corner, a block's positions fit 16 bits.
    const std::uint16_t* ax8;
    const std::uint16_t* ay8;
    // Per column its position in 1/1024 pixel modulo 2^16, for blocks of 32 that
    // start at any column: a difference of two of them is the block's offset.
    const std::uint16_t* ax32;
    const std::uint16_t* ay32;
    // Columns [inFrom, inTo) read the source only, three rows of it to spare
    // below; there blocks of 8 (32) output pixels, when quick8 (quick32), always
    // fit a window of 16 (64) columns and 2 (3) rows, its left column found
    // from the block's first pixel, or its last where the positions fall.
    int inFrom;
    int inTo;
    bool quick8;
    bool quick32;
    bool leftward;
};

// Exact pixel by pixel, columns [from, to); the wrap-around and the clamping of
// far-off positions are the library's.
static inline void pixels(const Row& r, int from, int to) {
    for (int x = from; x < to; ++x) {
        const int X =
            static_cast<int>(static_cast<std::uint32_t>(r.X0) + static_cast<std::uint32_t>(r.adelta[x])) >> 5;
        const int Y =
            static_cast<int>(static_cast<std::uint32_t>(r.Y0) + static_cast<std::uint32_t>(r.bdelta[x])) >> 5;
        const int sx = lesser(greater(X >> 5, -32768), 32767);
        const int sy = lesser(greater(Y >> 5, -32768), 32767);
        const int fx = X & 31;
        const int fy = Y & 31;
        const auto tap = [&r](int yy, int xx) -> int {
            return static_cast<unsigned>(xx) < static_cast<unsigned>(r.width) &&
                           static_cast<unsigned>(yy) < static_cast<unsigned>(r.height)
                       ? r.src[static_cast<std::ptrdiff_t>(yy) * r.step + xx]
                       : 255;
        };
        const int top = (32 - fx) * tap(sy, sx) + fx * tap(sy, sx + 1);
        const int bottom = (32 - fx) * tap(sy + 1, sx) + fx * tap(sy + 1, sx + 1);
        r.dst[x] = static_cast<unsigned char>(((32 - fy) * top + fy * bottom + 512) >> 10);
    }
}

// Where the n output pixels from column x read, when a vector block can do them:
// all four taps of every pixel on the source, the upper taps in at most
// rowSpan + 1 neighbouring rows from row top (the lower taps one row further),
// and every tap inside `span` columns from column left, which lies at most span
// columns before the source's right edge.
struct Window {
    int left;
    int top;
    int rows; // rows of upper taps less one, at most
};

static inline bool window(const Row& r, int x, int n, int span, int rowSpan, bool quick, Window& w) {
    if (quick && x >= r.inFrom && x + n <= r.inTo) {
        w.left = lesser((r.X0 + r.adelta[r.leftward ? x + n - 1 : x]) >> 10, r.width - span);
        const int sya = (r.Y0 + r.bdelta[x]) >> 10, syb = (r.Y0 + r.bdelta[x + n - 1]) >> 10;
        w.top = lesser(sya, syb);
        w.rows = greater(sya, syb) - w.top;
        return true;
    }
    if (!r.vector || r.width < span)
        return false;
    // Along a row the positions move one way only, so the block's two ends bound it.
    const int sxa = (r.X0 + r.adelta[x]) >> 10, sxb = (r.X0 + r.adelta[x + n - 1]) >> 10;
    const int sya = (r.Y0 + r.bdelta[x]) >> 10, syb = (r.Y0 + r.bdelta[x + n - 1]) >> 10;
    const int sx0 = lesser(sxa, sxb), sx1 = greater(sxa, sxb);
    const int sy0 = lesser(sya, syb), sy1 = greater(sya, syb);
    if (sx0 < 0 || sx1 + 1 >= r.width || sy0 < 0 || sy1 + 1 >= r.height || sy1 - sy0 > rowSpan)
        return false;
    w.left = lesser(sx0, r.width - span);
    if (sx1 + 1 - w.left >= span)
        return false;
    w.top = sy0;
    w.rows = sy1 - sy0;
    return true;
}

// A block's position from its window's corner in 1/1024 pixel, modulo 2^16.
static inline short corner(int start, int at, int from) {
    return static_cast<short>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(start + at) -
                                                         static_cast<std::uint32_t>(from) * 1024u));
}

// The first multiple of n from x on, at most to.
static inline int aligned(int x, int n, int to) {
    return lesser(to, (x + n - 1) / n * n);
}

// Columns [from, to) of a row; blocks a level cannot do go to the level below.
void rowSsse3(const Row& r, int from, int to);
void rowAvx2(const Row& r, int from, int to);
void rowAvx512(const Row& r, int from, int to);

} // namespace warp_rows
