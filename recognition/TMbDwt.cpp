/*
 * Turns the text of a positioning strip into two parallel lists, rectangles and densities, hands
 * out an empty strip of the same shape and measures the range of block sizes. Parsing goes by num,
 * so that count must be set first. Entry i of blocks and entry i of densities describe the same
 * printed block, and the two lists are replaced together.
 */
#include "recognition/TMbDwt.h"

#include "recognition/TextValue.h"

#include <algorithm>

int TMbDwt::parseBlocks(const std::string& dwb) {
    if (dwb.empty() || num <= 0)
        return 0;
    // A block takes at least its four "," and its ";": a count beyond that cannot be
    // met and is refused before anything is allocated for it.
    if (static_cast<long long>(num) * 5 > static_cast<long long>(dwb.size()))
        return -1;
    std::vector<tagRECT> rects(num);
    std::vector<int> dens(num);
    std::size_t pos = 0;
    for (int i = 0; i < num; ++i) {
        std::size_t end = dwb.find(';', pos);
        if (end == std::string::npos)
            return -1;
        // The added comma ends the fifth field, so "10,20,30,40,55" yields five fields by one
        // rule; a piece with fewer commas fails with -2.
        std::string piece = dwb.substr(pos, end - pos) + ",";
        int fields[5];
        std::size_t p = 0;
        for (int f = 0; f < 5; ++f) {
            std::size_t comma = piece.find(',', p);
            if (comma == std::string::npos)
                return -2;
            fields[f] = textToInt(std::string_view(piece).substr(p, comma - p));
            p = comma + 1;
        }
        rects[i].left = fields[0];
        rects[i].top = fields[1];
        rects[i].right = fields[2];
        rects[i].bottom = fields[3];
        dens[i] = fields[4];
        pos = end + 1;
    }
    // Nothing is stored until the last block has been read, so a failure at block 3 leaves the
    // previous pair of lists intact and matching.
    blocks = std::move(rects);
    densities = std::move(dens);
    return 1;
}

std::unique_ptr<TMbDwt> TMbDwt::copyShape() const {
    auto copy = std::make_unique<TMbDwt>();
    copy->x = x;
    copy->y = y;
    copy->width = width;
    copy->height = height;
    copy->direct = direct;
    copy->num = num;
    if (num > 0) {
        copy->blocks.assign(num, tagRECT{});
        copy->densities.assign(num, 0);
    }
    return copy;
}

void TMbDwt::release() {
    blocks.clear();
    densities.clear();
}

void TMbDwt::blockSizeRange(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight) const {
    minWidth = minHeight = 9999;
    maxWidth = maxHeight = 0;
    for (const tagRECT& r : blocks) {
        // Both corners belong to the block: left 10 and right 19 make a width of 10.
        int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
        minWidth = std::min(minWidth, w);
        minHeight = std::min(minHeight, h);
        maxWidth = std::max(maxWidth, w);
        maxHeight = std::max(maxHeight, h);
    }
}
