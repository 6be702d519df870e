/*
 * Keeps palettes as heap objects while a device context merely points at the selected one, so
 * selecting neither copies nor frees.
 */
#include "platform/win32/Gdi.h"

#include <utility>

HPALETTE CreatePalette(uint16_t version, std::vector<tagPALETTEENTRY> entries) {
    return new GdiPalette{version, std::move(entries)};
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool forceBackground) {
    if (!dc)
        return nullptr;
    HPALETTE old = dc->palette;
    dc->palette = palette;
    dc->background = forceBackground;
    // The old count belonged to the previous palette; RealizePalette must run again.
    dc->realized = 0;
    return old;
}

unsigned RealizePalette(HDC dc) {
    if (!dc || !dc->palette)
        return 0;
    dc->realized = static_cast<unsigned>(dc->palette->entries.size());
    return dc->realized;
}

bool DeleteObject(HPALETTE palette) {
    if (!palette)
        return false;
    // No context is informed: select another palette first, or dc->palette dangles.
    delete palette;
    return true;
}
