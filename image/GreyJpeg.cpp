#include "image/GreyJpeg.h"

#include <csetjmp>
#include <cstdio>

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

// Everything that must outlive a jump back is a plain C structure here, and the
// size callback keeps what it makes in an object of the caller: nothing is left undone
// when the library jumps out.
bool decodeRows(jpeg_decompress_struct& info, const unsigned char* data, std::size_t length,
                const std::function<GreyPlane(int, int)>& size) {
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (info.num_components != 1 && info.num_components != 3)
        return false;
    info.out_color_space = JCS_GRAYSCALE;
    if (!jpeg_start_decompress(&info))
        return false;
    if (info.output_components != 1 || info.output_width == 0 || info.output_height == 0)
        return false;
    const int cols = static_cast<int>(info.output_width);
    const int rows = static_cast<int>(info.output_height);
    const GreyPlane plane = size(cols, rows);
    if (plane.empty() || plane.cols < cols || plane.rows < rows)
        return false;
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW target = plane.row(y);
        if (jpeg_read_scanlines(&info, &target, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

bool GreyJpeg::looksLikeJpeg(const unsigned char* data, std::size_t length) {
    return data && length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool GreyJpeg::decode(const unsigned char* data, std::size_t length,
                      const std::function<GreyPlane(int, int)>& size) {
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
    try {
        if (setjmp(failure.back) == 0)
            done = decodeRows(info, data, length, size);
    } catch (...) {
        // From the caller's size callback (rows it cannot make): the decoder is freed all the same.
        jpeg_destroy_decompress(&info);
        throw;
    }
    jpeg_destroy_decompress(&info);
    return done;
}
