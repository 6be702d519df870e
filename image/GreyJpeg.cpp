#include "image/GreyJpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

struct Failure {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void stop(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Failure*>(info->err)->back, 1);
}

// Warnings (level -1) end the attempt as errors do; trace messages are ignored.
void message(j_common_ptr info, int level) {
    if (level < 0)
        stop(info);
}

void quiet(j_common_ptr) {}

// A grey picture of whole 8 x 8 blocks, one block per unit, comes out of the inverse
// transform exactly as the library's copy of it would: it is then decoded straight into
// the rows, a band of 8 at a time, when each row has room for its last block.
bool blocksFitRows(const jpeg_decompress_struct& info, const GreyPlane& plane) {
    const std::ptrdiff_t room = plane.step < 0 ? -plane.step : plane.step;
    const std::ptrdiff_t blockCols =
        (static_cast<std::ptrdiff_t>(info.output_width) + DCTSIZE - 1) / DCTSIZE * DCTSIZE;
    return info.num_components == 1 && !info.progressive_mode && info.comp_info[0].h_samp_factor == 1 &&
           info.comp_info[0].v_samp_factor == 1 && info.scale_num == info.scale_denom && room >= blockCols;
}

// Everything that must outlive a jump back is a plain C structure here; the size
// callback keeps what it makes in an object of the caller, and the spare rows are the
// caller's too: nothing is left undone when the library jumps out.
bool decodeRows(jpeg_decompress_struct& info, const unsigned char* data, std::size_t length,
                const std::function<GreyPlane(int, int)>& size, const std::function<void(int, int)>& decoded,
                std::vector<unsigned char>& spare) {
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (info.num_components != 1 && info.num_components != 3)
        return false;
    info.out_color_space = JCS_GRAYSCALE;
    jpeg_calc_output_dimensions(&info);
    if (info.output_components != 1 || info.output_width == 0 || info.output_height == 0)
        return false;
    const int cols = static_cast<int>(info.output_width);
    const int rows = static_cast<int>(info.output_height);
    const GreyPlane plane = size(cols, rows);
    if (plane.empty() || plane.cols < cols || plane.rows < rows)
        return false;
    const bool raw = blocksFitRows(info, plane);
    info.raw_data_out = raw ? TRUE : FALSE;
    if (!jpeg_start_decompress(&info))
        return false;
    constexpr int kBand = DCTSIZE;
    JSAMPROW band[kBand];
    if (raw) {
        // Rows below the picture in the last band go to spare rows.
        const std::size_t width = (static_cast<std::size_t>(cols) + DCTSIZE - 1) / DCTSIZE * DCTSIZE;
        JSAMPARRAY planes[1] = {band};
        while (info.output_scanline < info.output_height) {
            const int y = static_cast<int>(info.output_scanline);
            for (int k = 0; k < kBand; ++k) {
                if (y + k < rows) {
                    band[k] = plane.row(y + k);
                } else {
                    spare.resize(kBand * width);
                    band[k] = spare.data() + static_cast<std::size_t>(k) * width;
                }
            }
            if (jpeg_read_raw_data(&info, planes, kBand) != kBand)
                return false;
            if (decoded)
                decoded(y, std::min(kBand, rows - y));
        }
    } else {
        while (info.output_scanline < info.output_height) {
            const int y = static_cast<int>(info.output_scanline);
            JSAMPROW target = plane.row(y);
            if (jpeg_read_scanlines(&info, &target, 1) != 1)
                return false;
            if (decoded && ((y + 1) % kBand == 0 || y + 1 == rows))
                decoded(y / kBand * kBand, y % kBand + 1);
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

bool GreyJpeg::looksLikeJpeg(const unsigned char* data, std::size_t length) {
    return data && length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool GreyJpeg::decode(const unsigned char* data, std::size_t length,
                      const std::function<GreyPlane(int, int)>& size,
                      const std::function<void(int, int)>& decoded) {
    if (!looksLikeJpeg(data, length))
        return false;
    jpeg_decompress_struct info{};
    Failure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = stop;
    failure.manager.emit_message = message;
    failure.manager.output_message = quiet;
    jpeg_create_decompress(&info);
    bool done = false;
    // Made before the library may jump out, so that it is always freed.
    std::vector<unsigned char> spare;
    try {
        if (setjmp(failure.back) == 0)
            done = decodeRows(info, data, length, size, decoded, spare);
    } catch (...) {
        // From the caller's size callback (rows it cannot make): the decoder is freed all the same.
        jpeg_destroy_decompress(&info);
        throw;
    }
    jpeg_destroy_decompress(&info);
    return done;
}
