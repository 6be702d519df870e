// Writes the blank page of the blank-paper command: a plain white A4 page at the given dpi as an
// 8-bit grey JPEG. The build runs it for the program folder's "A4_150.jpg" and "A4_200.jpg".
//     tessal_blank_page <file.jpg> <dpi>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tessal_blank_page <file.jpg> <dpi>\n");
        return 2;
    }
    const int dpi = std::atoi(argv[2]);
    if (dpi < 50 || dpi > 600) {
        std::fprintf(stderr, "tessal_blank_page: dpi out of range: %s\n", argv[2]);
        return 2;
    }
    // A4 is 210 mm by 297 mm.
    const int width = static_cast<int>(std::lround(210.0 / 25.4 * dpi));
    const int height = static_cast<int>(std::lround(297.0 / 25.4 * dpi));
    const cv::Mat page(height, width, CV_8UC1, cv::Scalar(255));
    if (!cv::imwrite(argv[1], page, {cv::IMWRITE_JPEG_QUALITY, 90})) {
        std::fprintf(stderr, "tessal_blank_page: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
