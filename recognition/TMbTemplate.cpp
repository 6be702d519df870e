/*
 * Creates and frees the pages of an answer-sheet template, resets its settings and copies the
 * shared ones down to each page. pageCount, capped at the array size, bounds every loop, so pages
 * must be freed while it still covers them.
 */
#include "recognition/TMbTemplate.h"

#include "image/TImageArea.h"

#include <algorithm>

TMbTemplate::TMbTemplate(int n) {
    pageCount = std::clamp(n, 0, kMaxPages);
    for (int i = 0; i < pageCount; ++i)
        pages[i] = std::make_unique<TMbPage>();
    copySettingsToPages();
}

void TMbTemplate::init() {
    // Must come before pageCount becomes 0, or the loop in freePages would skip the old pages.
    freePages();
    marker = "QVMB01";
    version = "1.0";
    pageCount = 0;
    dup = 1;
    dpi = 150;
    minAngle = 0.3;
    minZoom = 5.0;
    locm = 0;
    testh = 0;
    kmh = "00";
    currentPage = 0;
    foundMark = -1;
    foundRate = 0;
    foundPos = tagPOINT{};
    shiftX = shiftY = 0;
    status = 0;
    message.clear();
    margins = TMarkMargins();
}

void TMbTemplate::copySettingsToPages() {
    for (int i = 0; i < std::min(pageCount, kMaxPages); ++i)
        if (pages[i]) {
            pages[i]->dup = dup;
            pages[i]->dpi = dpi;
            pages[i]->minAngle = minAngle;
            pages[i]->minZoom = static_cast<int>(minZoom);
        }
}

void TMbTemplate::freePages() {
    for (int i = 0; i < std::min(pageCount, kMaxPages); ++i)
        pages[i].reset();
}

void TMbTemplate::freePageImages() {
    for (int i = 0; i < std::min(pageCount, kMaxPages); ++i)
        if (pages[i] && pages[i]->image) {
            delete pages[i]->image;
            // Cleared so that a second call does not delete the picture again.
            pages[i]->image = nullptr;
        }
}

TMbPage* TMbTemplate::page(int index) const {
    // pageCount is a public field, so it is capped here too before it guards the array.
    if (index < 0 || index >= std::min(pageCount, kMaxPages))
        return nullptr;
    return pages[index].get();
}
