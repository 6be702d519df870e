// The palette side of a drawing surface. There is no GDI here: a logical palette
// is a small object of our own, and a device context only records which palette
// is selected into it and how many entries were last realised, which is all the
// imaging code asks of it. The screens map the selected palette onto their own
// drawing when they show indexed images.
#pragma once

#include <cstdint>
#include <vector>

struct tagPALETTEENTRY {
    uint8_t peRed = 0;
    uint8_t peGreen = 0;
    uint8_t peBlue = 0;
    uint8_t peFlags = 0;
};
using PALETTEENTRY = tagPALETTEENTRY;
static_assert(sizeof(tagPALETTEENTRY) == 4);

struct GdiPalette {
    uint16_t palVersion = 0x300;
    std::vector<tagPALETTEENTRY> entries;
};
using HPALETTE = GdiPalette*;

struct GdiDeviceContext {
    HPALETTE palette = nullptr;
    bool background = false;
    unsigned realized = 0;
};
using HDC = GdiDeviceContext*;

// A new logical palette, owned by the caller until DeleteObject.
HPALETTE CreatePalette(uint16_t version, std::vector<tagPALETTEENTRY> entries);
// Selects a palette into the context and returns the one selected before (null for none or a null context).
HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool forceBackground);
// Maps the selected palette; returns the number of entries mapped (0 without a palette).
unsigned RealizePalette(HDC dc);
// Releases a palette made by CreatePalette; false for null.
bool DeleteObject(HPALETTE palette);
