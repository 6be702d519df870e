// A positioning strip of a template page: a column of small printed blocks, each
// with its rectangle on the template page and its density.
#pragma once

#include "platform/win32/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

class TMbDwt {
public:
    // Fills blocks and densities from the "dwb" text: num blocks written as
    // "left,top,right,bottom,density;". 1 success, 0 nothing to read (empty text or
    // num ≤ 0), negative when a block is incomplete (the strip is then unchanged).
    int parseBlocks(const std::string& dwb);
    // The window, direction and count of this strip with num zeroed blocks, for the
    // strip search to fill with what it finds.
    std::unique_ptr<TMbDwt> copyShape() const;
    void release();
    // Over all blocks (inclusive rectangles); 9999, 9999, 0, 0 without blocks.
    void blockSizeRange(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight) const;

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int direct = 2;
    int num = 0;
    std::vector<tagRECT> blocks; // num entries once parsed
    std::vector<int> densities;  // num entries once parsed
};
