// Plain fixed-width little-endian structs with the field names the imaging and
// scanner code expect of the Windows geometry and bitmap types.
#pragma once

#include <cstdint>

struct tagPOINT {
    int32_t x = 0;
    int32_t y = 0;
};
using POINT = tagPOINT;

struct tagSIZE {
    int32_t cx = 0;
    int32_t cy = 0;
};
using SIZE = tagSIZE;

struct tagRECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
using RECT = tagRECT;

// Blue comes first, as in the colour table of a DIB; tagPALETTEENTRY starts with red, so entries
// must be converted field by field.
struct tagRGBQUAD {
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;
};
using RGBQUAD = tagRGBQUAD;

#pragma pack(push, 2)
// Packing to 2 bytes puts bfSize at offset 2 and makes the header 14 bytes. With natural alignment
// bfSize would move to offset 4 and the size grow to 16.
struct tagBITMAPFILEHEADER {
    uint16_t bfType = 0;
    uint32_t bfSize = 0;
    uint16_t bfReserved1 = 0;
    uint16_t bfReserved2 = 0;
    uint32_t bfOffBits = 0;
};
#pragma pack(pop)
using BITMAPFILEHEADER = tagBITMAPFILEHEADER;

// In the DIB format a positive biHeight means rows stored bottom-up, a negative one top-down.
struct tagBITMAPINFOHEADER {
    uint32_t biSize = 0;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 0;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};
using BITMAPINFOHEADER = tagBITMAPINFOHEADER;

struct tagBITMAPINFO {
    tagBITMAPINFOHEADER bmiHeader;
    // First entry of a table that may be longer in memory, so sizeof (40 + 4 = 44) covers one
    // colour only.
    tagRGBQUAD bmiColors[1];
};
using BITMAPINFO = tagBITMAPINFO;

constexpr uint32_t BI_RGB = 0;

// Padding or a changed field stops the build here instead of shifting data read from raw bytes.
static_assert(sizeof(tagPOINT) == 8);
static_assert(sizeof(tagSIZE) == 8);
static_assert(sizeof(tagRECT) == 16);
static_assert(sizeof(tagRGBQUAD) == 4);
static_assert(sizeof(tagBITMAPFILEHEADER) == 14);
static_assert(sizeof(tagBITMAPINFOHEADER) == 40);
static_assert(sizeof(tagBITMAPINFO) == 44);
