// An answer-sheet template: its header settings and up to 15 pages (index 0 is
// page 1), plus the state of the last page-number search, which a template kept by
// one screen carries from one scanned page to the next.
#pragma once

#include "image/TMarkMargins.h"
#include "platform/win32/WinTypes.h"
#include "recognition/TMbPage.h"

#include <array>
#include <memory>
#include <string>

class TMbTemplate {
public:
    static constexpr int kMaxPages = 15;
    static constexpr std::size_t kMarkerMax = 15;
    static constexpr std::size_t kVersionMax = 3;
    static constexpr std::size_t kKmhMax = 15;

    TMbTemplate() = default;
    // n new pages (at most 15) that take the template's settings.
    explicit TMbTemplate(int n);
    TMbTemplate(const TMbTemplate&) = delete;
    TMbTemplate& operator=(const TMbTemplate&) = delete;
    // Deletes the pages; their pictures stay alive (freePageImages first when the
    // pages carry them).
    ~TMbTemplate() { freePages(); }

    void init();
    // dup, dpi and minAngle, and minZoom without its fraction, into every page.
    void copySettingsToPages();
    // Deletes the first pageCount pages; pageCount keeps its value.
    void freePages();
    // Deletes the picture of each of the first pageCount pages.
    void freePageImages();

    // The page at a 0-based index; null outside 0..pageCount-1 or for an empty slot.
    TMbPage* page(int index) const;

    std::string marker = "QVMB01";
    std::string version = "1.0";
    int pageCount = 0;
    std::array<std::unique_ptr<TMbPage>, kMaxPages> pages;
    int dup = 1;
    int dpi = 150;
    double minAngle = 0.3;
    double minZoom = 5.0;
    int locm = 0;
    int testh = 0;
    std::string kmh = "00";
    int currentPage = 0;
    int foundMark = -1;
    int foundRate = 0;
    tagPOINT foundPos;
    int shiftX = 0;
    int shiftY = 0;
    int status = 0;
    std::string message;
    TMarkMargins margins; // tolerances of the mark-series searches
};
