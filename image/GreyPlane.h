// An 8-bit grey picture seen through its first row and the signed distance
// from one row to the next: a matrix (rows going down in memory) and the rows
// of a TImageArea (stored bottom row first, so going up) look the same.
#pragma once

#include <cstddef>

struct GreyPlane {
    unsigned char* row0 = nullptr;
    std::ptrdiff_t step = 0;
    int cols = 0;
    int rows = 0;

    bool empty() const { return row0 == nullptr || cols <= 0 || rows <= 0; }
    unsigned char* row(int y) const { return row0 + static_cast<std::ptrdiff_t>(y) * step; }
};
