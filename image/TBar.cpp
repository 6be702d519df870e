/*
 * Packs the pixels into one grey buffer, lends it to a zbar image and runs the scanner made by the
 * constructor over it. The string returned is a copy, so it outlives the zbar image. The scanner
 * serves every call on the object and a scan changes its state, so one TBar must not decode on two
 * threads at once.
 */
#include "image/TBar.h"

#include "image/TImageArea.h"

#include <zbar.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

// zbar's C interface sits in namespace zbar when seen from C++.
using namespace zbar;

TBar::TBar() : scanner_(zbar_image_scanner_create()) {
    if (!scanner_)
        throw std::bad_alloc();
    zbar_image_scanner_set_config(scanner_, ZBAR_CODE128, ZBAR_CFG_ENABLE, 1);
}

TBar::~TBar() {
    zbar_image_scanner_destroy(scanner_);
}

std::string TBar::DecodeImageArea(TImageArea* image) {
    if (!image)
        return {};
    const int width = image->getWidth();
    const int height = image->getHeight();
    if (width <= 0 || height <= 0)
        return {};

    // zbar wants tightly packed top-down grey rows: drop the row padding.
    std::vector<unsigned char> grey(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = image->getImgLine(y);
        if (!row)
            return {};
        // With width 10 and stride 12, row 3 lands at offset 30 and its two padding bytes stay
        // behind.
        std::memcpy(grey.data() + static_cast<size_t>(y) * width, row, static_cast<size_t>(width));
    }

    // Declared after grey, so it is destroyed before the buffer it points to.
    std::unique_ptr<zbar_image_t, void (*)(zbar_image_t*)> zimage(zbar_image_create(), zbar_image_destroy);
    if (!zimage)
        return {};
    zbar_image_set_format(zimage.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(zimage.get(), static_cast<unsigned>(width), static_cast<unsigned>(height));
    // No cleanup handler: the buffer stays ours and is detached before release.
    zbar_image_set_data(zimage.get(), grey.data(), grey.size(), nullptr);

    std::string text;
    // A failed scan returns a negative count and ends, like zero symbols, in an empty string.
    if (zbar_scan_image(scanner_, zimage.get()) > 0) {
        const zbar_symbol_set_t* symbols = zbar_image_get_symbols(zimage.get());
        const zbar_symbol_t* first = symbols ? zbar_symbol_set_first_symbol(symbols) : nullptr;
        if (first)
            text.assign(zbar_symbol_get_data(first), zbar_symbol_get_data_length(first));
    }
    zbar_image_set_data(zimage.get(), nullptr, 0, nullptr);
    return text;
}
