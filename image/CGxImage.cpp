#include "image/CGxImage.h"

#include "image/GreyHistogram.h"
#include "image/GreyJpeg.h"
#include "image/ImageHeader.h"
#include "image/KeptPixels.h"
#include "image/PageBufferPool.h"
#include "image/TiffWrite.h"

#include "platform/files/ReadFile.h"
#include "platform/files/ReplaceFile.h"
#include "platform/win32/WinTypes.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

const char* const kUnknownFormat = "不认识的图像格式";

// Older decoders never applied the photo orientation tag, and the flag value 8
// meant nothing to them (to the current library it asks for GDAL).
int readFlags(int flags) {
    if (flags < 0)
        return flags; // "as stored" already ignores the orientation tag
    return (flags & ~cv::IMREAD_LOAD_GDAL) | cv::IMREAD_IGNORE_ORIENTATION;
}

// 0.299 R + 0.587 G + 0.114 B truncated, in exact integer arithmetic.
inline unsigned char greyOf(const unsigned char* bgr) {
    return static_cast<unsigned char>((114 * bgr[0] + 587 * bgr[1] + 299 * bgr[2]) / 1000);
}

// A pixel with coverage alpha laid on white paper.
inline unsigned char onWhite(unsigned value, unsigned alpha) {
    return static_cast<unsigned char>((value * alpha + 255 * (255 - alpha)) / 255);
}

// Brings any matrix to 8 bits with one or three channels: deeper samples are
// scaled down, alpha is laid on white, and four- and two-channel pictures
// become grey so that their rows are filled like any other.
cv::Mat normalise(const cv::Mat& in) {
    if (in.empty())
        return {};
    cv::Mat m = in;
    if (m.depth() == CV_16U)
        m.convertTo(m, CV_MAKETYPE(CV_8U, m.channels()), 1.0 / 257.0);
    else if (m.depth() != CV_8U)
        m.convertTo(m, CV_MAKETYPE(CV_8U, m.channels()));
    const int ch = m.channels();
    if (ch == 1 || ch == 3)
        return m;
    cv::Mat grey(m.rows, m.cols, CV_8UC1);
    for (int r = 0; r < m.rows; ++r) {
        const unsigned char* src = m.ptr<unsigned char>(r);
        unsigned char* dst = grey.ptr<unsigned char>(r);
        for (int c = 0; c < m.cols; ++c, src += ch) {
            if (ch == 4)
                dst[c] = onWhite(greyOf(src), src[3]);
            else if (ch == 2)
                dst[c] = onWhite(src[0], src[1]);
            else
                dst[c] = src[0];
        }
    }
    return grey;
}

cv::Mat toGrey(const cv::Mat& m) {
    if (m.channels() == 1)
        return m;
    cv::Mat grey(m.rows, m.cols, CV_8UC1);
    for (int r = 0; r < m.rows; ++r) {
        const unsigned char* src = m.ptr<unsigned char>(r);
        unsigned char* dst = grey.ptr<unsigned char>(r);
        for (int c = 0; c < m.cols; ++c)
            dst[c] = greyOf(src + 3 * c);
    }
    return grey;
}

} // namespace

CGxImage::CGxImage() = default;

CGxImage::CGxImage(const cv::Mat& m, bool buildRows) {
    adopt(m.clone(), buildRows);
}

CGxImage::CGxImage(cv::Mat&& m, bool buildRows) {
    // Pixels that another header still shows are copied, as by the constructor above.
    const bool sole = m.u && m.u->refcount == 1 && m.isContinuous();
    adopt(sole ? m : m.clone(), buildRows);
    m.release();
}

std::unique_ptr<CGxImage> CGxImage::reusingRows(cv::Mat&& m, TImageArea* spent) {
    auto image = std::make_unique<CGxImage>(std::move(m), false);
    if (!image->mat.empty())
        image->buildRows(spent);
    return image;
}

std::unique_ptr<CGxImage> CGxImage::blankRows(int width, int height, TImageArea* spent) {
    auto image = std::make_unique<CGxImage>();
    if (!image->takeRows(spent, width, height))
        allocate(width, height, image.get(), false);
    return image;
}

GreyPlane CGxImage::rowPlane() {
    if (!getBits() || width <= 0 || height <= 0)
        return {};
    return {getImgLine(0), -static_cast<std::ptrdiff_t>(bytesPerLine), width, height};
}

void CGxImage::clearRowPadding() {
    const GreyPlane rows = rowPlane();
    if (bytesPerLine > rows.cols)
        for (int y = 0; y < rows.rows; ++y)
            std::memset(rows.row(y) + rows.cols, 0, static_cast<size_t>(bytesPerLine - rows.cols));
}

void CGxImage::finishRows(const GreyHistogram* counted) {
    clearRowPadding();
    const GreyPlane rows = rowPlane();
    bitCount = 8;
    if (counted) {
        threshold = counted->optimalThreshold(0);
    } else {
        GreyHistogram histogram;
        // In the order the rows lie in memory (bottom row first), which the processor reads ahead best.
        for (int y = rows.rows - 1; y >= 0; --y)
            histogram.addRow(rows.row(y), rows.cols);
        threshold = histogram.optimalThreshold(0);
    }
    mat.release();
    state = rows.empty() ? kEmpty : kLinesOnly;
}

GreyPlane CGxImage::greySource() {
    if (state == kLinesOnly)
        return rowPlane();
    if (mat.empty() || mat.type() != CV_8UC1)
        return {};
    return {mat.data, static_cast<std::ptrdiff_t>(mat.step[0]), mat.cols, mat.rows};
}

void CGxImage::ensureMat() {
    if (state != kLinesOnly)
        return;
    const GreyPlane rows = rowPlane();
    if (rows.empty())
        return;
    cv::Mat m;
    // Page-sized, like the matrices of decoded and straightened pages.
    m.allocator = PageBufferPool::instance();
    m.create(rows.rows, rows.cols, CV_8UC1);
    rows.copyTo(m.data, static_cast<std::ptrdiff_t>(m.step[0]));
    mat = m;
    state = kSynced;
}

CGxImage::CGxImage(TImageArea* src) {
    setMat(imageAreaToMat(src));
    if (!mat.empty())
        syncLinesFromMat();
}

CGxImage::CGxImage(unsigned char* pDIB) {
    CGxImage::createFromPDIB(pDIB);
}

CGxImage::CGxImage(const char* data, int length, int flags, bool buildRows) {
    if (!data || length <= 0)
        return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    if (flags == 0 && buildRows && bitCount != 1 && decodeGreyRows(bytes, static_cast<std::size_t>(length)))
        return;
    adopt(decode(bytes, static_cast<std::size_t>(length), flags), buildRows);
}

bool CGxImage::decodeGreyRows(const unsigned char* data, std::size_t length) {
    if (!GreyJpeg::looksLikeJpeg(data, length) || !ImageHeader::checkPixels(data, length).empty())
        return false;
    GreyHistogram counts;
    GreyPlane rows;
    const bool done = GreyJpeg::decode(
        data, length,
        [this, &rows](int cols, int height) {
            allocate(cols, height, this, false);
            rows = rowPlane();
            return rows;
        },
        [&](int first, int count) {
            for (int y = first; y < first + count; ++y)
                counts.addRow(rows.row(y), rows.cols);
        });
    if (!done) {
        releaseImgLines();
        return false;
    }
    finishRows(&counts);
    return true;
}

cv::Mat CGxImage::decode(const unsigned char* data, std::size_t length, int flags) {
    loadError = ImageHeader::checkPixels(data, length);
    if (!loadError.empty())
        return {};
    try {
        const cv::Mat encoded(1, static_cast<int>(length), CV_8UC1, const_cast<unsigned char*>(data));
        // Decoded into kept page storage, so that a run of pages reuses the memory of the pages before.
        cv::Mat decoded;
        decoded.allocator = PageBufferPool::instance();
        cv::imdecode(encoded, readFlags(flags), &decoded);
        return decoded;
    } catch (const cv::Exception&) {
        return {}; // undecodable bytes: an empty image
    }
}

CGxImage::~CGxImage() {
    mat.release();
}

int CGxImage::isKindOf() {
    return 2;
}

unsigned char* CGxImage::copyToDIB() {
    ensureMat();
    return matToDIB(mat);
}

void CGxImage::createFromPDIB(unsigned char* pDIB) {
    adopt(dibToMat(pDIB), true);
}

void CGxImage::setMat(const cv::Mat& m) {
    mat = m;
    state = mat.empty() ? kEmpty : kMatOnly;
}

void CGxImage::adopt(const cv::Mat& m, bool buildRows) {
    setMat(normalise(m));
    if (buildRows && !mat.empty())
        syncLinesFromMat();
}

void CGxImage::copyMatToLines(GreyHistogram* histogram) {
    const bool colour = mat.channels() == 3;
    const size_t cols = static_cast<size_t>(mat.cols);
    const size_t padding = static_cast<size_t>(bytesPerLine) - cols;
    for (int r = 0; r < mat.rows; ++r) {
        const unsigned char* src = mat.ptr<unsigned char>(r);
        unsigned char* dst = getImgLine(r);
        if (!colour) {
            std::memcpy(dst, src, cols);
        } else {
            for (size_t c = 0; c < cols; ++c)
                dst[c] = greyOf(src + 3 * c);
        }
        std::memset(dst + cols, 0, padding);
        // Counted while the row is still in the cache.
        if (histogram)
            histogram->addRow(dst, mat.cols);
    }
}

int CGxImage::syncLinesFromMat() {
    if (state == kLinesOnly)
        return 1; // the rows are the picture already
    return buildRows(nullptr);
}

int CGxImage::buildRows(TImageArea* spareRows) {
    if (mat.empty())
        return -1;
    // Every byte of the rows is written below, padding included.
    if (!takeRows(spareRows, mat.cols, mat.rows))
        allocate(mat.cols, mat.rows, this, false);
    if (bitCount == 1) {
        copyMatToLines(nullptr);
    } else {
        // The threshold of the whole picture, from the histogram counted on the way.
        GreyHistogram histogram;
        copyMatToLines(&histogram);
        bitCount = 8;
        threshold = histogram.optimalThreshold(0);
    }
    state = kSynced;
    return 1;
}

int CGxImage::syncMatFromLines() {
    if (!getBits())
        return -1;
    cv::Mat m = imageAreaToMat(this);
    if (m.empty())
        return -2;
    mat = m;
    state = kSynced;
    return 1;
}

int CGxImage::ensureSynced() {
    if (state == kEmpty)
        return -1;
    if (state == kMatOnly)
        return syncLinesFromMat();
    return 0;
}

cv::Mat CGxImage::imageAreaToMat(TImageArea* src) {
    if (!src || src->getWidth() <= 0 || src->getHeight() <= 0 || !src->getBits())
        return {};
    cv::Mat m(src->getHeight(), src->getWidth(), CV_8UC1);
    for (int r = 0; r < m.rows; ++r)
        std::memcpy(m.ptr<unsigned char>(r), src->getImgLine(r), static_cast<size_t>(m.cols));
    return m;
}

cv::Mat CGxImage::getMat() {
    ensureMat();
    return mat;
}

// ---- geometry -------------------------------------------------------------

CGxImage* CGxImage::genRotateImage(double degrees) {
    ensureMat();
    if (mat.empty())
        return nullptr;
    if (degrees < 0)
        degrees += 360;
    cv::Mat out;
    if (degrees == 90) {
        cv::transpose(mat, out);
        cv::flip(out, out, 1);
    } else if (degrees == 270) {
        cv::transpose(mat, out);
        cv::flip(out, out, 0);
    } else if (degrees == 180) {
        cv::flip(mat, out, -1);
    } else {
        if (degrees == 0)
            return nullptr;
        const cv::Point2f centre(static_cast<float>(mat.cols * 0.5), static_cast<float>(mat.rows * 0.5));
        const cv::Mat turn = cv::getRotationMatrix2D(centre, degrees, 1.0);
        // White paper in every channel where the turned page leaves gaps.
        cv::warpAffine(mat, out, turn, mat.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar::all(255));
    }
    return new CGxImage(std::move(out), true);
}

CGxImage* CGxImage::genZoomImage(double zx, double zy) {
    ensureMat();
    if (mat.empty())
        return nullptr;
    // The library rounds the factors into a size; a size of 0 is refused here
    // instead of raising its error.
    const double w = std::round(mat.cols * zx);
    const double h = std::round(mat.rows * zy);
    if (!(w >= 1 && h >= 1 && w < 1e8 && h < 1e8))
        return nullptr;
    cv::Mat out;
    cv::resize(mat, out, cv::Size(), zx, zy, cv::INTER_LINEAR);
    return new CGxImage(std::move(out), true);
}

CGxImage* CGxImage::genBinarizeImage(int t) {
    ensureMat();
    if (mat.empty())
        return nullptr;
    // A colour page is binarised by its grey picture, the same one its rows show.
    const cv::Mat grey = toGrey(mat);
    cv::Mat out;
    if (t <= 0)
        t = static_cast<int>(cv::threshold(grey, out, 128, 255, cv::THRESH_BINARY | cv::THRESH_OTSU));
    else
        cv::threshold(grey, out, t, 255, cv::THRESH_BINARY);
    auto result = std::make_unique<CGxImage>();
    result->bitCount = 1;
    result->threshold = t;
    result->setMat(out);
    result->syncLinesFromMat();
    return result.release();
}

CGxImage* CGxImage::copy() {
    // A grey page is copied straight into new rows, counted on the way: no matrix is made
    // for the copy, nor for this image when it has only rows.
    const bool built = state == kLinesOnly || state == kSynced;
    const GreyPlane source = built && bitCount == 8 ? greySource() : GreyPlane{};
    if (!source.empty()) {
        auto image = blankRows(source.cols, source.rows, nullptr);
        const GreyPlane rows = image->rowPlane();
        GreyHistogram counts;
        for (int y = 0; y < source.rows; ++y) {
            std::memcpy(rows.row(y), source.row(y), static_cast<std::size_t>(source.cols));
            counts.addRow(rows.row(y), rows.cols);
        }
        image->finishRows(&counts);
        return image.release();
    }
    if (state != kSynced)
        ensureSynced();
    ensureMat();
    return new CGxImage(mat, true);
}

CGxImage* CGxImage::clip(int x, int y, int w, int h) {
    const cv::Rect area(x, y, w, h);
    const GreyPlane rows = state == kLinesOnly ? rowPlane() : GreyPlane{};
    if (!rows.empty() && w > 0 && h > 0 && (area & cv::Rect(0, 0, rows.cols, rows.rows)) == area) {
        // Only the area is copied out of the rows; the whole page's matrix is not needed.
        cv::Mat part(h, w, CV_8UC1);
        rows.area(x, y, w, h).copyTo(part.data, static_cast<std::ptrdiff_t>(part.step[0]));
        return new CGxImage(std::move(part), true);
    }
    ensureMat();
    return new CGxImage(mat(area), true);
}

// ---- files and memory -----------------------------------------------------

std::unique_ptr<CGxImage> CGxImage::fromFile(const char* path, int flags) {
    auto image = std::make_unique<CGxImage>();
    if (image->loadFile(path, flags, true) != 1)
        return nullptr;
    return image;
}

int CGxImage::loadFile(const char* path, int flags, bool buildRows) {
    mat.release();
    state = kEmpty;
    loadError.clear();
    cv::Mat m;
    std::string bytes;
    // Read whole, so that the declared size is checked before anything is decoded.
    if (path && readRegularFile(path, bytes) && !bytes.empty() &&
        bytes.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        // A grey page from a JPEG file goes straight into the rows.
        if (flags == 0 && buildRows && bitCount != 1 && decodeGreyRows(data, bytes.size()))
            return 1;
        m = decode(data, bytes.size(), flags);
    }
    adopt(m, buildRows);
    if (mat.empty()) {
        releaseImgLines();
        return -1;
    }
    return 1;
}

int CGxImage::saveFile(const char* path, int quality) {
    if (!path)
        return 0;
    if (state != kSynced)
        syncMatFromLines();
    if (mat.empty())
        return 0;
    const std::string ext = upperFileExtension(path);
    if (std::filesystem::path(path).extension().empty())
        return 0; // the writer chooses the format by the name's extension, and there is none
    // Encoded in memory first and put in place whole: a failed write (a full disk) leaves the image
    // that was there before. A TIFF's or JPEG's bytes come from kept memory: a page saved twice is
    // encoded once.
    if (ext == "TIF") {
        const TiffBytes tiff = encodeTiff(mat);
        return tiff.size != 0 && replaceFileBytes(path, tiff.data, tiff.size) ? 1 : 0;
    }
    std::vector<unsigned char> bytes;
    if (ext == "JPG") {
        bytes = encodeJpeg(mat, ext, quality);
    } else if (ext == "PNG") {
        try {
            if (!cv::imencode("." + ext, mat, bytes, {cv::IMWRITE_PNG_COMPRESSION, quality}))
                bytes.clear();
        } catch (const cv::Exception&) {
            bytes.clear();
        }
    }
    return !bytes.empty() && replaceFileBytes(path, bytes.data(), bytes.size()) ? 1 : 0;
}

std::vector<unsigned char> CGxImage::encodeJpeg(const cv::Mat& m, const std::string& ext, int quality) {
    if (ext != "JPG" || m.empty())
        return {};
    // The last page this thread encoded, and its bytes: a page kept in two folders at
    // one quality is encoded once.
    thread_local KeptPixels lastPage;
    thread_local std::vector<unsigned char> lastBytes;
    if (!lastPage.holds(m, quality)) {
        lastPage.forget();
        bool encoded = false;
        try {
            encoded =
                cv::imencode(".jpg", m, lastBytes, {cv::IMWRITE_JPEG_QUALITY, quality}) && !lastBytes.empty();
        } catch (const cv::Exception&) {
        }
        if (!encoded)
            return {};
        lastPage.keep(m, quality);
    }
    return lastBytes;
}

std::string CGxImage::upperFileExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return "JPG";
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return ext;
}

// ---- packed DIBs ----------------------------------------------------------

unsigned char* CGxImage::matToDIB(const cv::Mat& m) {
    if (m.empty() || (m.type() != CV_8UC1 && m.type() != CV_8UC3))
        return nullptr;
    const int bits = m.channels() * 8;
    const int tableEntries = bits == 8 ? 256 : 0;
    const size_t stride = static_cast<size_t>(calcBytesPerLine(m.cols, bits));
    const size_t pixelBytes = stride * static_cast<size_t>(m.rows);
    const size_t headerBytes = sizeof(BITMAPINFOHEADER) + static_cast<size_t>(tableEntries) * sizeof(RGBQUAD);
    auto* dib = new unsigned char[headerBytes + pixelBytes]();

    BITMAPINFOHEADER head;
    head.biSize = sizeof(BITMAPINFOHEADER);
    head.biWidth = m.cols;
    head.biHeight = m.rows;
    head.biPlanes = 1;
    head.biBitCount = static_cast<uint16_t>(bits);
    head.biCompression = BI_RGB;
    head.biSizeImage = static_cast<uint32_t>(pixelBytes);
    head.biClrUsed = static_cast<uint32_t>(tableEntries);
    std::memcpy(dib, &head, sizeof head);
    for (int i = 0; i < tableEntries; ++i) {
        const RGBQUAD entry{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
        std::memcpy(dib + sizeof head + i * sizeof entry, &entry, sizeof entry);
    }
    unsigned char* pixels = dib + headerBytes;
    const size_t lineBytes = static_cast<size_t>(m.cols) * m.channels();
    for (int r = 0; r < m.rows; ++r)
        std::memcpy(pixels + static_cast<size_t>(m.rows - 1 - r) * stride, m.ptr<unsigned char>(r),
                    lineBytes);
    return dib;
}

cv::Mat CGxImage::dibToMat(const unsigned char* pDIB) {
    if (!pDIB)
        return {};
    BITMAPINFOHEADER head;
    std::memcpy(&head, pDIB, sizeof head);
    const int bits = head.biBitCount;
    if ((bits != 1 && bits != 8 && bits != 24) || head.biCompression != BI_RGB || head.biWidth <= 0 ||
        head.biHeight == 0 || head.biSize < sizeof head)
        throw kUnknownFormat;
    const int width = head.biWidth;
    // A negative height marks a top-down DIB.
    const bool bottomUp = head.biHeight > 0;
    const int height = bottomUp ? head.biHeight : -head.biHeight;
    size_t entries = head.biClrUsed;
    if (entries == 0 && bits <= 8)
        entries = size_t{1} << bits;
    const unsigned char* pixels = pDIB + head.biSize + entries * sizeof(RGBQUAD);
    const size_t stride = static_cast<size_t>(calcBytesPerLine(width, bits));

    cv::Mat m(height, width, bits == 24 ? CV_8UC3 : CV_8UC1);
    for (int r = 0; r < height; ++r) {
        const unsigned char* line = pixels + stride * static_cast<size_t>(bottomUp ? height - 1 - r : r);
        unsigned char* dst = m.ptr<unsigned char>(r);
        if (bits == 1) {
            for (int x = 0; x < width; ++x)
                dst[x] = (line[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
        } else {
            std::memcpy(dst, line, static_cast<size_t>(width) * (bits / 8));
        }
    }
    return m;
}
