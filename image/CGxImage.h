// A page image that keeps its picture in an OpenCV matrix as well as in the
// grey rows of TImageArea: files, in-memory encodings and geometry go through
// the matrix, while densities, thresholds and mark searches read the rows.
//
// The rows are always 8-bit grey; a colour matrix (blue, green, red) gives rows
// of 0.299 R + 0.587 G + 0.114 B truncated. Matrices are kept 8-bit with one or
// three channels: anything else that a file or a caller brings (alpha, 16-bit
// depth, two channels) is converted on the way in, so the rows are always filled.
// Changes made through the rows afterwards (clearRect, binarize) do not reach
// the matrix.
//
// A page made row first (a straightened page, a grey JPEG page read from a file)
// has only its rows at first: its matrix is copied from them the first time it
// is asked for, so that recognition, which reads the rows alone, never pays for it.
//
// New images are handed to the caller: the virtual generators return raw
// pointers (delete them), the other factories std::unique_ptr.
#pragma once

#include "image/GreyPlane.h"
#include "image/TImageArea.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>
#include <vector>

class GreyHistogram;

class CGxImage : public TImageArea {
public:
    // State of the two representations.
    enum { kEmpty = 0, kMatOnly = 1, kLinesOnly = 2, kSynced = 3 };

    CGxImage();
    // Deep copy of the matrix; rows built when buildRows (state 3), else state 1.
    CGxImage(const cv::Mat& mat, bool buildRows);
    // The same, taking over the matrix's pixels instead of copying them when no
    // other header shares them; the matrix is left empty.
    CGxImage(cv::Mat&& mat, bool buildRows);
    // Grey matrix copied from the rows of any image; threshold recomputed.
    explicit CGxImage(TImageArea* src);
    // A packed DIB (8-, 1- or 24-bit); throws the text "不认识的图像格式" for others.
    explicit CGxImage(unsigned char* pDIB);
    // Decodes an encoded image (JPEG, PNG, TIFF, BMP ...) from memory. An image that declares more
    // than ImageHeader::kMaxPixels is not decoded: the image stays empty, getLoadError() says why.
    CGxImage(const char* data, int length, int flags, bool buildRows);
    ~CGxImage() override;
    CGxImage(const CGxImage&) = delete;
    CGxImage& operator=(const CGxImage&) = delete;

    int isKindOf() override;
    unsigned char* copyToDIB() override;
    void createFromPDIB(unsigned char* pDIB) override;
    // Exactly 90 turns clockwise and 270 counter-clockwise (a negative angle
    // gets 360 added once), 180 turns over; any other angle rotates about the
    // centre in the library's sense (positive is counter-clockwise) to the same
    // size with white corners. Null for an empty image or an angle of 0.
    CGxImage* genRotateImage(double degrees) override;
    // Black and white at the threshold (t <= 0: Otsu's threshold of the grey
    // picture); bitCount 1, threshold t.
    CGxImage* genBinarizeImage(int threshold) override;
    // Bilinear resize by the two factors; null for an empty image.
    CGxImage* genZoomImage(double zx, double zy) override;
    CGxImage* copy() override;
    // The matrix region as a new image; a rectangle outside the matrix raises
    // the library's cv::Exception.
    CGxImage* clip(int x, int y, int w, int h) override;
    using TImageArea::genBinarizeImage;
    using TImageArea::genRotateImage;
    using TImageArea::genZoomImage;

    // Null when the file cannot be read. flags as for cv::imread: -1 keeps the
    // file as stored (colour stays in the matrix), 0 loads grey.
    static std::unique_ptr<CGxImage> fromFile(const char* path, int flags);
    // 1, or -1 when nothing could be read (the image is then empty). Only a
    // plain file is read, and an image too large for memory is refused before
    // it is decoded (getLoadError()).
    int loadFile(const char* path, int flags, bool buildRows);
    // Why the last load or decoding refused the image; empty when it did not.
    const std::string& getLoadError() const { return loadError; }
    // Writes by extension: ".jpg" (JPEG at quality), ".png" (compression level
    // quality), ".tif" (TIFF). 1 when written; 0 for an empty image, any other
    // extension, or a failed write. The file is replaced whole: when writing
    // fails, the file that was there stays as it was.
    int saveFile(const char* path, int quality);
    // JPEG bytes of the matrix when ext is exactly "JPG"; empty otherwise or
    // when encoding fails.
    static std::vector<unsigned char> encodeJpeg(const cv::Mat& mat, const std::string& ext, int quality);
    // Characters after the last "." upper-cased; "JPG" when there is none.
    static std::string upperFileExtension(const std::string& path);
    // A header sharing the image's pixels (made from the rows first when there are only rows).
    cv::Mat getMat();
    int getState() const { return state; }

    // CGxImage(std::move(mat), true), with the rows built in the row storage of
    // `spent` when it holds rows of the same size: an image the caller deletes
    // next (the page a warp replaces), left empty. Saves a page of new memory.
    static std::unique_ptr<CGxImage> reusingRows(cv::Mat&& mat, TImageArea* spent);

    // A new grey image of this size whose rows the caller fills (every pixel of every row),
    // in the row storage of `spent` when it holds rows of the same size (as reusingRows),
    // then calls finishRows. Throws std::length_error for a size out of range.
    static std::unique_ptr<CGxImage> blankRows(int width, int height, TImageArea* spent);
    // The rows as a plane, for the caller of blankRows to fill.
    GreyPlane rowPlane();
    // Clears the rows' padding, sets the threshold of the whole picture and leaves the
    // image with rows only (state kLinesOnly). `counted`, when given, holds the counts of
    // every pixel of the rows, made while they were filled; else they are counted here.
    void finishRows(const GreyHistogram* counted = nullptr);
    // The grey picture to read without copying: the matrix when it is grey, else the rows
    // when there are only rows; empty for a colour or an empty image.
    GreyPlane greySource();

    // Rows from the matrix: -1 when the matrix is empty, else 1.
    int syncLinesFromMat();
    // Matrix from the rows: -1 without rows, -2 when the copy is empty, else 1.
    int syncMatFromLines();
    // Builds the rows of a matrix-only image: -1 empty, 1 built, 0 nothing to do.
    int ensureSynced();

    // Packed DIB (delete[]): 8-bit with a grey table for one channel, 24-bit
    // for three; null for an empty matrix or another type.
    static unsigned char* matToDIB(const cv::Mat& mat);
    // Matrix of a packed DIB: 8- and 1-bit give one channel, 24-bit three;
    // empty for a null pointer; throws "不认识的图像格式" for anything else.
    static cv::Mat dibToMat(const unsigned char* pDIB);
    // One-channel copy of the rows of any image.
    static cv::Mat imageAreaToMat(TImageArea* src);

private:
    // A grey JPEG decoded straight into the rows (state kLinesOnly); false,
    // and the image left empty, when GreyJpeg does not take the data.
    bool decodeGreyRows(const unsigned char* data, std::size_t length);
    // Decodes after checking the declared size; sets loadError.
    cv::Mat decode(const unsigned char* data, std::size_t length, int flags);
    void setMat(const cv::Mat& mat);
    // Takes a matrix in (normalised), building the rows when asked.
    void adopt(const cv::Mat& mat, bool buildRows);
    // syncLinesFromMat, in the row storage of spareRows when it fits.
    int buildRows(TImageArea* spareRows);
    // Fills every byte of the allocated rows; counts them into histogram when given.
    void copyMatToLines(GreyHistogram* histogram);
    // Zeroes the bytes after the last pixel of every row.
    void clearRowPadding();
    // The matrix of an image that has only rows, copied from them; nothing otherwise.
    void ensureMat();

    cv::Mat mat;
    int state = kEmpty;
    std::string loadError;
};
