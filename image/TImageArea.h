// The in-memory page image that every imaging operation takes and returns: an
// 8-bit grey picture, or a black-and-white one kept one byte per pixel (0 or 255).
//
// Rows are reached through a row table; the pixel buffer behind it is one block
// laid out bottom-up with each row padded to a multiple of 4 bytes, exactly the
// pixel array of a bottom-up 8-bit DIB, so DIBs and the flat form copy it whole.
// A pixel is black when its value is below `threshold` (-1 until computed, so
// nothing is black before a threshold is set).
//
// Functions that return a new image, DIB block, palette or byte buffer hand it to
// the caller: images with delete, byte buffers and colour tables with delete[],
// DIB handles with freeDIB, palettes with DeleteObject.
// Members that read a row or rectangle do not check coordinates: callers keep
// them inside the image. Everything that reads outside input (DIB handles, BMP
// files, flat images of known length) checks sizes and refuses what does not fit.
#pragma once

#include "image/tagImageAreaFileHeader.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/WinTypes.h"

#include <cstddef>
#include <memory>

class TImageArea {
public:
    TImageArea();
    // Copies are deep: each image owns its own pixels.
    TImageArea(const TImageArea& other);
    TImageArea(int width, int height);
    // Loads a packed DIB; throws "pDIB is NULL" for a null pointer.
    explicit TImageArea(unsigned char* pDIB);
    // Loads the packed DIB of a global memory handle (scanner pages, readDIBFile),
    // checked against the handle's size; throws "pDIB is NULL" when it cannot be
    // locked, and the loader's text when the block is refused.
    explicit TImageArea(void* hDIB);
    virtual ~TImageArea();
    TImageArea& operator=(const TImageArea& other);

    // Virtual operations, in the order derived images override them.
    virtual int isKindOf();
    virtual unsigned char* copyToDIB();
    virtual void createFromPDIB(unsigned char* pDIB);
    virtual void releaseImgLines();
    virtual unsigned char* getImgLine(int row);
    virtual unsigned char* getBits();
    virtual TImageArea* genRotateImage(double degrees);
    virtual TImageArea* genBinarizeImage(int threshold);
    virtual TImageArea* genZoomImage(double zx, double zy);
    virtual TImageArea* copy();
    virtual TImageArea* clip(int x, int y, int w, int h);

    // Storage.
    static void init(int width, int height, TImageArea* image);
    static TImageArea* create(int width, int height);
    static void freeImageArea(TImageArea* image);
    static int calcBytesPerLine(int width, int bitsPerPixel);

    int getWidth() const { return width; }
    void setWidth(int w) { width = w; }
    int getHeight() const { return height; }
    void setHeight(int h) { height = h; }
    int getBytesPerLine() const { return bytesPerLine; }
    // Size of the flat form: header plus pixel buffer.
    int getBytes() const { return bytesPerLine * height + static_cast<int>(sizeof(tagImageAreaFileHeader)); }

    // Copies and cut-outs.
    TImageArea* createFromArea(int x, int y, int w, int h);
    void copyArea(TImageArea* dst, int x, int y, int w, int h);
    static void copyImageData(TImageArea* dst, int dx, int dy, TImageArea* src, int sx, int sy, int w, int h);
    void clearRect(int x1, int y1, int x2, int y2, int value);

    // Flat form: header, then the pixel buffer as stored.
    tagImageAreaFileHeader genImageAreaFileHeader();
    unsigned char* toArray();
    static TImageArea* genImageArea(tagImageAreaFileHeader* header);
    // For trusted buffers made by toArray in this process.
    static TImageArea* fromArray(unsigned char* data);
    // For anything read from outside: null unless the block holds a well-formed
    // header ("IMG", "1.0", positive size, bit count 8 or 1) and all its pixels.
    static std::unique_ptr<TImageArea> fromArray(const unsigned char* data, std::size_t length);

    // Asks the processor for columns [x, x + w) of rows [y, y + n) ahead of reading
    // them: the rows of a page lie far apart, and a cut of a few hundred bytes of
    // each is not fetched ahead by itself. Rows and columns outside the image are
    // passed over.
    void fetchRows(int x, int y, int w, int n);
    // Called before reading row i of the cut of rows [y, end): asks for the row
    // kRowsAhead below it, and at the first row for the first rows of the cut.
    void fetchAhead(int x, int w, int i, int y, int end) {
        if (i == y)
            fetchRows(x, y, w, end - y < kRowsAhead ? end - y : kRowsAhead);
        if (i + kRowsAhead < end)
            fetchRows(x, i + kRowsAhead, w, 1);
    }
    static constexpr int kRowsAhead = 12;

    // Densities and thresholds.
    static int calcDensityPerLine(unsigned char* row, int threshold, int x, int n);
    static int calcDensityPerLineR(unsigned char* row, int threshold, int x, int n);
    int calcDensityPerLine(int x, int y, int n);
    static int calcDensityPerLine(TImageArea* image, int y);
    int calcBlackPerLine(int x, int y, int n);
    int calcBlackPerLineR(int x, int y, int n);

    int calcDensityPerColumn(int x, int y, int n);
    static int calcDensityPerColumn(TImageArea* image, int x);
    static int calcDensityPerColumn(TImageArea* image, int x, int y, int n);
    // counts[i] = calcDensityPerColumn(image, x + i, y, h) for every i in [0, w).
    static void calcDensityPerColumns(TImageArea* image, int x, int y, int w, int h, int* counts);
    static int calcDensityPerColumnR(TImageArea* image, int x);
    static int calcDensityPerColumnR(TImageArea* image, int x, int y, int n);

    static int maxDensityPerLine(unsigned char* row, int threshold, int x, int len, int win, int target,
                                 int* pos);
    static int maxDensityPerLineR(unsigned char* row, int threshold, int x, int len, int win, int target,
                                  int* pos);
    int maxDensityPerColumn(int x, int y, int len, int win, int target, int* pos);
    static int maxDensityPerColumn(TImageArea* image, int x, int y, int len, int win, int target, int* pos);
    static int maxDensityPerColumnR(TImageArea* image, int x, int y, int len, int win, int target, int* pos);

    double calcRectDensityVal(int x, int y, int w, int h);
    static int calcRectDensityVal(TImageArea* image, int x, int y, int w, int h);
    double calcRectDensity(int x, int y, int w, int h);
    static double calcRectDensity(TImageArea* image, int x, int y, int w, int h);
    static double calcRectDensity(TImageArea* image, tagPOINT p1, tagPOINT p2);
    static double calcRectMarkAvgGray(TImageArea* image, int x, int y, int w, int h);
    static double findRectLineH(TImageArea* image, int x1, int y1, int x2, int y2, int minCount);
    static double findRectLineV(TImageArea* image, int x1, int y1, int x2, int y2, int minCount);

    // rect: left/right are the column range, bottom the first row and top the end row.
    int calcOptimalThreshold(int method, tagRECT* rect, TImageArea* mask);
    static TImageArea* genBinarizeImage(TImageArea* image, int threshold);
    int binarize(int threshold);

    // Geometry: nearest-neighbour, white (255) where there is no source pixel.
    static TImageArea* genRotateImage(TImageArea* src, double degrees);
    static TImageArea* genZoomImage(TImageArea* src, double z);
    static TImageArea* genZoomImage(TImageArea* src, double zx, double zy);
    static TImageArea* genShiftImage(TImageArea* src, int dx, int dy);
    static TImageArea* genTransposeImage(TImageArea* src);
    static tagPOINT calcRotateXY(TImageArea* image, double degrees, int x, int y);

    // Packed DIBs, palettes and BMP files.
    static tagRGBQUAD* getGrayPalette();
    static tagRGBQUAD* getBlackWhitePalette();
    static int getGrayPaletteSize();
    static HPALETTE setGrayPalette(HDC dc);
    static void freeDIB(void* h);
    // Writes an 8-bit grey BMP; 1 when written, 0 when the file cannot be written.
    int saveToDIB(const char* path);
    // A global memory handle holding the packed DIB of a BMP file (release with
    // freeDIB, load with TImageArea(void*)); null when the file cannot be read or
    // is not an uncompressed bottom-up BMP whose pixels all lie within the file.
    static void* readDIBFile(const char* path);
    // True when the block of `length` bytes holds a packed DIB that can be read
    // without going past its end: a header of at least 40 bytes, positive width
    // and height (bottom-up), one plane, 1, 4, 8, 24 or 32 bits per pixel, no
    // compression, and its colour table and every pixel line inside the block.
    static bool checkPackedDIB(const unsigned char* dib, std::size_t length);

    // Callers set these directly (a computed threshold, a binarised depth).
    int bitCount = 8;
    int threshold = -1;

protected:
    // init, leaving the pixel bytes (padding included) uncleared when clear is
    // false: for callers that write every byte of every row.
    static void allocate(int width, int height, TImageArea* image, bool clear);
    // Takes over the row storage of `from` when it holds rows of exactly this
    // width and height (this image's own rows are released), leaving `from`
    // empty; false, and nothing changed, otherwise. The pixels are left as they
    // were: for callers that write every byte of every row.
    bool takeRows(TImageArea* from, int width, int height);

    unsigned char** imgLines = nullptr; // row 0 is the top row
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    unsigned char* bits = nullptr; // bottom row first
    std::size_t bitsSize = 0;      // bytes allocated at bits
};
