// Feeds arbitrary bytes to the BMP file reader, the packed-DIB check and loaders (scanner pages come
// as packed DIBs) and the flat image reader: anything refused must be refused without reading past
// the block, and anything taken must load and write back whole.
#include "fuzz/FuzzScratch.h"
#include "image/CGxImage.h"
#include "image/TImageArea.h"
#include "platform/win32/GlobalMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Loads a DIB handle as the scanner layer does, then checks that what was loaded goes out and
// comes back through the flat form.
void LoadHandle(void* handle) {
    try {
        TImageArea image(handle);
        std::unique_ptr<unsigned char[]> flat(image.toArray());
        if (!TImageArea::fromArray(flat.get(), static_cast<std::size_t>(image.getBytes())))
            std::abort();
    } catch (const char*) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes as a packed DIB block of exactly their length (no spare bytes behind it to hide a
    // read past its end).
    if (TImageArea::checkPackedDIB(data, size)) {
        void* handle = GlobalAlloc(size);
        std::memcpy(GlobalLock(handle), data, size);
        GlobalUnlock(handle);
        LoadHandle(handle);
        try {
            auto* dib = static_cast<unsigned char*>(GlobalLock(handle));
            CGxImage image(dib);
            GlobalUnlock(handle);
        } catch (const char*) {
            GlobalUnlock(handle);
        }
        GlobalFree(handle);
    } else {
        // Refused blocks still reach the handle loader, which must refuse them too.
        void* handle = GlobalAlloc(size);
        if (size > 0)
            std::memcpy(GlobalLock(handle), data, size);
        GlobalUnlock(handle);
        try {
            TImageArea image(handle);
            std::abort(); // taken although the check refused it
        } catch (const char*) {
        }
        GlobalFree(handle);
    }

    // The bytes as a BMP file.
    const std::string path = FuzzScratch::Write("page.bmp", data, size);
    if (void* handle = TImageArea::readDIBFile(path.c_str())) {
        LoadHandle(handle);
        TImageArea::freeDIB(handle);
    }

    // The bytes as the flat form of an image.
    if (auto image = TImageArea::fromArray(data, size))
        image->calcOptimalThreshold(0, nullptr, nullptr);
    return 0;
}
