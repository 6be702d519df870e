#include "image/TiffWrite.h"

#include "image/KeptPixels.h"
#include "image/LzwEncoder.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Memory that keeps its size from use to use, so that a run of pages allocates (and faults in)
// nothing new after the first.
struct KeptBuffer {
    std::unique_ptr<unsigned char[]> data;
    std::size_t capacity = 0;
    std::size_t size = 0;

    bool reserve(std::size_t n) {
        if (n <= capacity)
            return true;
        const std::size_t grown = std::max(n, capacity + capacity / 2);
        std::unique_ptr<unsigned char[]> bigger(new (std::nothrow) unsigned char[grown]);
        if (!bigger)
            return false;
        if (size > 0)
            std::memcpy(bigger.get(), data.get(), size);
        data = std::move(bigger);
        capacity = grown;
        return true;
    }
};

// The encoding as libtiff sees its file: written, sought and sized in memory.
struct MemorySink {
    KeptBuffer& out;
    toff_t pos = 0;
};

tmsize_t readNothing(thandle_t, void*, tmsize_t) {
    return 0; // a new file is only written
}

tmsize_t writeAt(thandle_t handle, void* data, tmsize_t n) {
    auto* sink = static_cast<MemorySink*>(handle);
    if (n < 0)
        return 0;
    const std::size_t end = static_cast<std::size_t>(sink->pos) + static_cast<std::size_t>(n);
    if (!sink->out.reserve(end))
        return 0;
    // A write past the end leaves zeros in the gap, as a file does.
    if (sink->pos > sink->out.size)
        std::memset(sink->out.data.get() + sink->out.size, 0,
                    static_cast<std::size_t>(sink->pos) - sink->out.size);
    std::memcpy(sink->out.data.get() + sink->pos, data, static_cast<std::size_t>(n));
    sink->pos = end;
    sink->out.size = std::max(sink->out.size, end);
    return n;
}

toff_t seekTo(thandle_t handle, toff_t offset, int whence) {
    auto* sink = static_cast<MemorySink*>(handle);
    switch (whence) {
    case SEEK_SET:
        sink->pos = offset;
        break;
    case SEEK_CUR:
        sink->pos += offset;
        break;
    case SEEK_END:
        sink->pos = sink->out.size + offset;
        break;
    default:
        return static_cast<toff_t>(-1);
    }
    return sink->pos;
}

int closeNothing(thandle_t) {
    return 0;
}

toff_t sizeOf(thandle_t handle) {
    return static_cast<MemorySink*>(handle)->out.size;
}

int mapNothing(thandle_t, void**, toff_t*) {
    return 0;
}

void unmapNothing(thandle_t, void*, toff_t) {}

// libtiff's complaints end as an empty result rather than on the standard error stream.
int quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct OptionsFree {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};
struct TiffClose {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// A row as the horizontal predictor stores it: each sample less the same sample of the pixel
// before (modulo 256), the first pixel as it is; colour turned from blue-green-red to RGB first.
void differences(const unsigned char* src, int channels, std::size_t rowBytes, unsigned char* out) {
    if (channels == 1) {
        if (rowBytes == 0)
            return;
        out[0] = src[0];
        for (std::size_t x = 1; x < rowBytes; ++x)
            out[x] = static_cast<unsigned char>(src[x] - src[x - 1]);
        return;
    }
    for (std::size_t x = 0; x < rowBytes; x += 3) {
        out[x] = src[x + 2];
        out[x + 1] = src[x + 1];
        out[x + 2] = src[x];
    }
    for (std::size_t x = rowBytes; x-- > 3;)
        out[x] = static_cast<unsigned char>(out[x] - out[x - 3]);
}

bool writeRows(TIFF* tif, const cv::Mat& image) {
    const int channels = image.channels();
    const std::size_t rowBytes = static_cast<std::size_t>(image.cols) * static_cast<std::size_t>(channels);
    const int rowsPerStrip = std::max(1, std::min(image.rows, static_cast<int>((1 << 13) / rowBytes)));
    const bool tagged =
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.cols) &&
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.rows) && TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) &&
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, channels > 1 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK) &&
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, channels) &&
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) &&
        TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) &&
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (!tagged || static_cast<std::size_t>(TIFFScanlineSize(tif)) != rowBytes)
        return false;

    // The strips are compressed here (the same bytes as libtiff's LZW) and handed to libtiff
    // whole: it writes them and the directory as it would have.
    thread_local LzwEncoder lzw;
    thread_local std::vector<unsigned char> strip, packed;
    const int strips = (image.rows + rowsPerStrip - 1) / rowsPerStrip;
    for (int s = 0; s < strips; ++s) {
        const int first = s * rowsPerStrip;
        const int count = std::min(rowsPerStrip, image.rows - first);
        strip.resize(rowBytes * static_cast<std::size_t>(count));
        for (int y = 0; y < count; ++y)
            differences(image.ptr<unsigned char>(first + y), channels, rowBytes, strip.data() + y * rowBytes);
        packed.clear();
        lzw.encodeStrip(strip.data(), strip.size(), packed);
        if (TIFFWriteRawStrip(tif, static_cast<uint32_t>(s), packed.data(),
                              static_cast<tmsize_t>(packed.size())) != static_cast<tmsize_t>(packed.size()))
            return false;
    }
    return TIFFWriteDirectory(tif) == 1;
}

bool encodeInto(const cv::Mat& image, KeptBuffer& out) {
    out.size = 0;
    const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options)
        return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), quiet, nullptr);
    MemorySink sink{out};
    // "w" alone: the machine's byte order, classic TIFF.
    std::unique_ptr<TIFF, TiffClose> tif(TIFFClientOpenExt("", "w", &sink, readNothing, writeAt, seekTo,
                                                           closeNothing, sizeOf, mapNothing, unmapNothing,
                                                           options.get()));
    if (!tif)
        return false;
    const bool written = writeRows(tif.get(), image);
    tif.reset();
    return written;
}

} // namespace

TiffBytes encodeTiff(const cv::Mat& image) {
    if (image.empty() || image.dims != 2 || (image.type() != CV_8UC1 && image.type() != CV_8UC3))
        return {};
    thread_local KeptPixels lastPage;
    thread_local KeptBuffer lastBytes;
    if (!lastPage.holds(image, 0)) {
        lastPage.forget();
        if (!encodeInto(image, lastBytes))
            return {};
        // A page too large to keep is encoded anew each time.
        lastPage.keep(image, 0);
    }
    return {lastBytes.data.get(), lastBytes.size};
}
