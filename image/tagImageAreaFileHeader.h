// Head of the flat form of an image: the magic "IMG", the version "1.0", then
// the size, depth and black threshold. The pixel buffer follows it unchanged.
#pragma once

#include <cstdint>

struct tagImageAreaFileHeader {
    char magic[4] = {'I', 'M', 'G', 0};
    char version[4] = {'1', '.', '0', 0};
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitCount = 8;
    int32_t threshold = -1;
};

static_assert(sizeof(tagImageAreaFileHeader) == 24);
