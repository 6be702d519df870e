// An 8-bit grey picture seen through its first row and the signed distance
// from one row to the next: a matrix (rows going down in memory) and the rows
// of a TImageArea (stored bottom row first, so going up) look the same.
#pragma once

#include <cstddef>
#include <cstring>

struct GreyPlane {
    unsigned char* row0 = nullptr;
    std::ptrdiff_t step = 0;
    int cols = 0;
    int rows = 0;

    bool empty() const { return row0 == nullptr || cols <= 0 || rows <= 0; }
    unsigned char* row(int y) const { return row0 + static_cast<std::ptrdiff_t>(y) * step; }
    // The part of cols w and rows h from column x of row y (which the caller keeps inside).
    GreyPlane area(int x, int y, int w, int h) const { return {row(y) + x, step, w, h}; }
    // Copies the picture into rows starting at `to`, `toStep` bytes apart.
    void copyTo(unsigned char* to, std::ptrdiff_t toStep) const {
        for (int y = 0; y < rows; ++y)
            std::memcpy(to + static_cast<std::ptrdiff_t>(y) * toStep, row(y), static_cast<std::size_t>(cols));
    }
};
