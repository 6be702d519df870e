// Packed DIBs, colour tables, the grey palette and BMP files of TImageArea.
//
// A packed DIB is a BITMAPINFOHEADER, its colour table and the pixel lines in one
// block. Blocks that come from outside (scanner handles, BMP files) are checked
// against their length before anything is read, and only uncompressed bottom-up
// DIBs are taken: that is what scanners and our own writer produce.
#include "image/TImageArea.h"

#include "platform/files/ReplaceFile.h"
#include "platform/win32/GlobalMemory.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kUnsupportedDepth = "仅支持8位灰度或1位黑白图像";
constexpr const char* kBadDIB = "DIB数据不完整或格式不支持";

struct DibLayout {
    tagBITMAPINFOHEADER header;
    std::uint64_t pixelOffset = 0; // from the start of the block
    std::uint64_t stride = 0;      // bytes per DIB line
    std::uint64_t pixelBytes = 0;  // stride × height
};

// Reads and checks the header of a packed DIB of at most `length` bytes.
bool readLayout(const unsigned char* dib, std::uint64_t length, DibLayout& out) {
    if (!dib || length < sizeof(tagBITMAPINFOHEADER))
        return false;
    tagBITMAPINFOHEADER& h = out.header;
    std::memcpy(&h, dib, sizeof h);
    if (h.biSize < sizeof h || h.biSize > length || h.biPlanes != 1 || h.biCompression != BI_RGB)
        return false;
    // A negative height is a top-down DIB, which the row layout cannot take as is.
    if (h.biWidth <= 0 || h.biHeight <= 0)
        return false;
    const unsigned bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    std::uint64_t colours = h.biClrUsed;
    if (bits <= 8) {
        if (colours > (1u << bits))
            return false;
        if (colours == 0)
            colours = 1u << bits;
    } else if (colours > 256) {
        return false;
    }
    // Loaded images keep one byte per pixel with an int stride and size.
    const std::uint64_t width = static_cast<std::uint64_t>(h.biWidth);
    const std::uint64_t height = static_cast<std::uint64_t>(h.biHeight);
    const std::uint64_t byteStride = (width * 8 + 31) / 32 * 4;
    if (byteStride * height > static_cast<std::uint64_t>(std::numeric_limits<int32_t>::max()))
        return false;
    out.stride = (width * bits + 31) / 32 * 4;
    out.pixelBytes = out.stride * height;
    out.pixelOffset = h.biSize + colours * 4;
    return out.pixelOffset <= length && out.pixelBytes <= length - out.pixelOffset;
}

tagBITMAPINFOHEADER makeHeader(int width, int height, int bits, std::uint32_t sizeImage,
                               std::uint32_t colours) {
    tagBITMAPINFOHEADER h;
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<std::uint16_t>(bits);
    h.biCompression = BI_RGB;
    h.biSizeImage = sizeImage;
    h.biClrUsed = colours;
    return h;
}

void fillGray(tagRGBQUAD* table) {
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        table[i] = tagRGBQUAD{v, v, v, 0};
    }
}

} // namespace

bool TImageArea::checkPackedDIB(const unsigned char* dib, std::size_t length) {
    DibLayout layout;
    return readLayout(dib, length, layout);
}

void TImageArea::createFromPDIB(unsigned char* pDIB) {
    if (!pDIB)
        throw "lpDIB is NULL";
    tagBITMAPINFOHEADER h;
    std::memcpy(&h, pDIB, sizeof h);
    if (h.biBitCount != 8 && h.biBitCount != 1)
        throw kUnsupportedDepth;
    // The block's length is not known here; its header must still make sense.
    DibLayout layout;
    if (!readLayout(pDIB, std::numeric_limits<std::uint64_t>::max(), layout))
        throw kBadDIB;

    init(h.biWidth, h.biHeight, this);
    bitCount = h.biBitCount;
    const unsigned char* pixels = pDIB + layout.pixelOffset;
    if (bitCount == 8) {
        // Same stride and the same bottom-up order as our buffer.
        std::memcpy(bits, pixels, static_cast<std::size_t>(bytesPerLine) * height);
        return;
    }
    for (int i = 0; i < height; ++i) {
        const unsigned char* line = pixels + static_cast<std::size_t>(height - 1 - i) * layout.stride;
        unsigned char* row = getImgLine(i);
        for (int x = 0; x < width; ++x)
            row[x] = (line[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
    }
}

TImageArea::TImageArea(unsigned char* pDIB) : TImageArea() {
    if (!pDIB)
        throw "pDIB is NULL";
    createFromPDIB(pDIB);
}

TImageArea::TImageArea(void* hDIB) : TImageArea() {
    auto* dib = static_cast<unsigned char*>(GlobalLock(hDIB));
    if (!dib)
        throw "pDIB is NULL";
    try {
        if (!checkPackedDIB(dib, GlobalSize(hDIB))) {
            tagBITMAPINFOHEADER h;
            if (GlobalSize(hDIB) >= sizeof h) {
                std::memcpy(&h, dib, sizeof h);
                if (h.biBitCount != 8 && h.biBitCount != 1)
                    throw kUnsupportedDepth;
            }
            throw kBadDIB;
        }
        createFromPDIB(dib);
    } catch (...) {
        GlobalUnlock(hDIB);
        throw;
    }
    GlobalUnlock(hDIB);
}

unsigned char* TImageArea::copyToDIB() {
    if (!bits)
        return nullptr;
    std::uint32_t colours = 0;
    int lineBytes = 0;
    if (bitCount == 8) {
        colours = 256;
        lineBytes = bytesPerLine;
    } else if (bitCount == 1) {
        colours = 2;
        lineBytes = calcBytesPerLine(width, 1);
    }
    const std::size_t pixelBytes = static_cast<std::size_t>(lineBytes) * height;
    const std::size_t tableBytes = colours * sizeof(tagRGBQUAD);
    const tagBITMAPINFOHEADER h =
        makeHeader(width, height, bitCount, static_cast<std::uint32_t>(pixelBytes), colours);

    auto* dib = new unsigned char[sizeof h + tableBytes + pixelBytes]();
    std::memcpy(dib, &h, sizeof h);
    auto* table = reinterpret_cast<tagRGBQUAD*>(dib + sizeof h);
    unsigned char* pixels = dib + sizeof h + tableBytes;
    if (bitCount == 8) {
        fillGray(table);
        std::memcpy(pixels, bits, pixelBytes);
    } else if (bitCount == 1) {
        table[0] = tagRGBQUAD{0, 0, 0, 0};
        table[1] = tagRGBQUAD{255, 255, 255, 0};
        for (int i = 0; i < height; ++i) {
            unsigned char* line = pixels + static_cast<std::size_t>(height - 1 - i) * lineBytes;
            const unsigned char* row = getImgLine(i);
            for (int x = 0; x < width; ++x)
                if (row[x])
                    line[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
    }
    return dib;
}

void TImageArea::freeDIB(void* h) {
    GlobalFree(h);
}

tagRGBQUAD* TImageArea::getGrayPalette() {
    auto* table = new tagRGBQUAD[256];
    fillGray(table);
    return table;
}

tagRGBQUAD* TImageArea::getBlackWhitePalette() {
    auto* table = new tagRGBQUAD[2];
    table[0] = tagRGBQUAD{0, 0, 0, 0};
    table[1] = tagRGBQUAD{255, 255, 255, 0};
    return table;
}

int TImageArea::getGrayPaletteSize() {
    return 256 * static_cast<int>(sizeof(tagRGBQUAD));
}

HPALETTE TImageArea::setGrayPalette(HDC dc) {
    std::vector<tagPALETTEENTRY> entries(256);
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        entries[i] = tagPALETTEENTRY{v, v, v, 0};
    }
    HPALETTE palette = CreatePalette(0x300, std::move(entries));
    SelectPalette(dc, palette, false);
    RealizePalette(dc);
    return palette;
}

int TImageArea::saveToDIB(const char* path) {
    if (!path || !bits)
        return 0;
    const std::size_t pixelBytes = static_cast<std::size_t>(bytesPerLine) * height;
    const std::size_t offset = sizeof(tagBITMAPFILEHEADER) + sizeof(tagBITMAPINFOHEADER) + 1024;
    tagBITMAPFILEHEADER fh;
    fh.bfType = 0x4D42; // "BM"
    fh.bfSize = static_cast<std::uint32_t>(offset + pixelBytes);
    fh.bfOffBits = static_cast<std::uint32_t>(offset);
    const tagBITMAPINFOHEADER ih = makeHeader(width, height, 8, static_cast<std::uint32_t>(pixelBytes), 256);
    tagRGBQUAD table[256];
    fillGray(table);

    // A failed write never leaves a half-written image in place of a good one; a
    // new image gets the usual mode of a new file.
    return replaceFile(path,
                       [&](std::FILE* f) {
                           return std::fwrite(&fh, sizeof fh, 1, f) == 1 &&
                                  std::fwrite(&ih, sizeof ih, 1, f) == 1 &&
                                  std::fwrite(table, sizeof table, 1, f) == 1 &&
                                  (pixelBytes == 0 || std::fwrite(bits, pixelBytes, 1, f) == 1);
                       })
               ? 1
               : 0;
}

void* TImageArea::readDIBFile(const char* path) {
    try {
        if (!path)
            return nullptr;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return nullptr;
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        if (size < static_cast<std::streamoff>(sizeof(tagBITMAPFILEHEADER)) ||
            size > std::numeric_limits<int32_t>::max())
            return nullptr;
        in.seekg(0);
        std::vector<unsigned char> file(static_cast<std::size_t>(size));
        if (!in.read(reinterpret_cast<char*>(file.data()), size))
            return nullptr;
        tagBITMAPFILEHEADER fh;
        std::memcpy(&fh, file.data(), sizeof fh);
        if (file[0] != 'B' || file[1] != 'M')
            return nullptr;

        const unsigned char* dib = file.data() + sizeof fh;
        const std::size_t dibBytes = file.size() - sizeof fh;
        DibLayout layout;
        if (!readLayout(dib, dibBytes, layout))
            return nullptr;
        // The packed form takes the pixels right after the colour table; a file
        // that puts them elsewhere would be read wrongly, so it is refused.
        if (fh.bfOffBits != sizeof fh + layout.pixelOffset)
            return nullptr;

        // As long as the whole file: the DIB and 14 spare bytes at its end.
        HGLOBAL handle = GlobalAlloc(file.size());
        auto* block = static_cast<unsigned char*>(GlobalLock(handle));
        if (!block) {
            GlobalFree(handle);
            return nullptr;
        }
        std::memcpy(block, dib, dibBytes);
        GlobalUnlock(handle);
        return handle;
    } catch (...) {
        return nullptr;
    }
}
