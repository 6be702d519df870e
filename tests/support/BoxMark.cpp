/*
 * Builds template marks in memory from a size or a pixel patch.
 */
#include "tests/support/BoxMark.h"

#include <cstring>

std::unique_ptr<TMbLocateImg> boxMark(int x, int y, int w, int h, int margin) {
    auto m = std::make_unique<TMbLocateImg>(w, h);
    for (int r = 0; r < h; ++r) {
        unsigned char* line = m->getImgLine(r);
        // With x = 10, w = 30 and margin = 5, columns 5 to 24 are black, so the inclusive box
        // edges below become 15 and 34.
        for (int c = 0; c < w; ++c)
            line[c] = r >= margin && r < h - margin && c >= margin && c < w - margin ? 0 : 255;
    }
    m->threshold = 128;
    m->type = 1;
    m->x = x;
    m->y = y;
    m->boxLeft = x + margin;
    m->boxTop = y + margin;
    m->boxRight = x + w - margin - 1;
    m->boxBottom = y + h - margin - 1;
    m->reachX = m->reachY = 100;
    return m;
}

std::unique_ptr<TMbLocateImg> featureArea(const cv::Mat& patch, int x, int y) {
    auto m = std::make_unique<TMbLocateImg>(patch.cols, patch.rows);
    // Copied by row, since a patch cut from a larger picture has gaps between its rows.
    for (int r = 0; r < patch.rows; ++r)
        std::memcpy(m->getImgLine(r), patch.ptr(r), patch.cols);
    m->threshold = 128;
    m->type = 2;
    m->x = x;
    m->y = y;
    return m;
}
