/*
 * Cuts mark pictures out of a page image and turns slot indexes into names, one-character labels
 * and list lines. A cut mark has its own pixel area but also keeps a bare pointer to the image it
 * came from. The two label functions are inverses for slots 0 to 34.
 */
#include "recognition/TMbLocateImg.h"

#include <fmt/format.h>

#include <algorithm>

TMbLocateImg::TMbLocateImg() {
    threshold = 0;
}

TMbLocateImg::TMbLocateImg(int width, int height) : TMbLocateImg() {
    TImageArea::init(width, height, this);
}

TMbLocateImg::~TMbLocateImg() {
    matrix.release();
}

std::unique_ptr<TMbLocateImg> TMbLocateImg::cutMarkImage(TImageArea* image, int x, int y, int w, int h,
                                                         int type) {
    if (!image || image->getBits() == nullptr)
        return nullptr;
    if (x < 0 || y < 0 || x >= image->getWidth() || y >= image->getHeight() || w <= 0 || h <= 0)
        return nullptr;
    // Only what lies inside the image is copied: the rows are read without limits.
    w = std::min(w, image->getWidth() - x);
    // With a height of 100, y 90 and h 20 leave 10 rows; the start check above guarantees at least
    // one.
    h = std::min(h, image->getHeight() - y);
    auto mark = std::make_unique<TMbLocateImg>(w, h);
    mark->bitCount = image->bitCount;
    mark->threshold = image->threshold;
    mark->type = type;
    mark->x = x;
    mark->y = y;
    // The mark does not keep this image alive, so source may be followed only while the image
    // exists.
    mark->source = image;
    image->copyArea(mark.get(), x, y, w, h);
    return mark;
}

std::string TMbLocateImg::markNameOf(int index, int kind) {
    if (kind == kCheckPointKind)
        return "检查点";
    static const char* const names[] = {"左上角", "右上角", "左下角", "右下角",
                                        "左中",   "右中",   "页码",   "页码前导"};
    if (index >= 0 && index < 8)
        return names[index];
    return "纠偏点";
}

char TMbLocateImg::markLabelOf(int index) {
    // Negative indexes also give '1'.
    if (index < 9)
        return static_cast<char>('1' + std::max(index, 0));
    // Slot 9 gives 'A' and slot 34 gives 'Z'.
    return static_cast<char>('A' + (index - 9));
}

int TMbLocateImg::markLabelToIndex(char label) {
    if (label >= '1' && label <= '9')
        return label - '1';
    // Counts from capital 'A': 'C' gives 2 + 9 = 11.
    return label - 'A' + 9;
}

std::string TMbLocateImg::describeMark(const TMbLocateImg* mark, int index, int kind) {
    char label = markLabelOf(index);
    if (!mark)
        return fmt::format("{}. {}(未定义)", label, markNameOf(index, kind));
    // Right and bottom are inclusive: x 10 and width 5 print 14.
    return fmt::format("{}. {}({},{},{},{};{})", label, mark->name, mark->x, mark->y,
                       mark->x + mark->getWidth() - 1, mark->y + mark->getHeight() - 1, mark->type);
}
