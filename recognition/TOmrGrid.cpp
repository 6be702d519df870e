/*
 * Holds the borders and measurements of a grid of answer cells, reads them from text and measures
 * them on the page image. Rows are counted by itemNum and columns by optionNum; with fillType they
 * fix how many borders ax and ay need and how calcDensities uses them. Set these three before
 * parsing, and the borders before measuring cells. The grid's corner on the image is x - dx, y -
 * dy, except for fill types 5 and 6, which add their borders to x and y directly. Rectangles are
 * clipped to the image before pixels are counted.
 */
#include "recognition/TOmrGrid.h"

#include "image/TImageArea.h"
#include "recognition/OmrTokens.h"
#include "recognition/TextValue.h"

#include <algorithm>

namespace {

// A rectangle clipped to the image; empty when nothing of it lies inside.
struct Clip {
    // The zero defaults make an untouched Clip empty, which is how clipRect reports a missing
    // image or a size of 0 or less.
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

Clip clipRect(TImageArea* img, int x, int y, int w, int h) {
    Clip c;
    if (!img || img->getBits() == nullptr || w <= 0 || h <= 0)
        return c;
    int x1 = std::max(x, 0), y1 = std::max(y, 0);
    // The sum is taken in 64 bits so that a large x plus w cannot overflow before it is limited.
    // In an image 100 wide, x 95 and w 10 end at 100 and leave 5 columns.
    int x2 = std::min<long long>(static_cast<long long>(x) + w, img->getWidth());
    int y2 = std::min<long long>(static_cast<long long>(y) + h, img->getHeight());
    c.x = x1;
    c.y = y1;
    // Outside the image this turns zero or negative, which empty() catches: x 120 in an image 100
    // wide gives 100 - 120 = -20.
    c.w = x2 - x1;
    c.h = y2 - y1;
    return c;
}

// Inked share × 100 of the rectangle; the part outside the image counts as blank.
double percentage(TImageArea* img, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0)
        return 0.0;
    Clip c = clipRect(img, x, y, w, h);
    if (c.empty())
        return 0.0;
    double count = TImageArea::calcRectDensityVal(img, c.x, c.y, c.w, c.h);
    // Divides by the requested size, not the clipped one: a 10 × 10 cell half outside the image,
    // with its 50 inner pixels inked, gives 50 and not 100.
    return count * 100.0 / w / h;
}

int inkCount(TImageArea* img, int x, int y, int w, int h) {
    Clip c = clipRect(img, x, y, w, h);
    return c.empty() ? 0 : TImageArea::calcRectDensityVal(img, c.x, c.y, c.w, c.h);
}

double inkGrey(TImageArea* img, int x, int y, int w, int h) {
    Clip c = clipRect(img, x, y, w, h);
    // A rectangle wholly off the image reads as white, the grey of unmarked paper.
    return c.empty() ? 255.0 : TImageArea::calcRectMarkAvgGray(img, c.x, c.y, c.w, c.h);
}

// Share × 100 of the pixel columns x1..x2 holding at least minCount inked pixels in
// rows y1..y2 (vertical = false), or of the pixel rows y1..y2 holding as many in
// columns x1..x2 (vertical = true). Lines outside the image are misses but stay in
// the divisor.
double lineShare(TImageArea* img, int x1, int y1, int x2, int y2, int minCount, bool vertical) {
    int total = vertical ? y2 - y1 + 1 : x2 - x1 + 1;
    if (total <= 0)
        return 0.0;
    Clip c = clipRect(img, x1, y1, x2 - x1 + 1, y2 - y1 + 1);
    if (c.empty())
        return 0.0;
    int cx2 = c.x + c.w - 1, cy2 = c.y + c.h - 1;
    double share = vertical ? TImageArea::findRectLineV(img, c.x, c.y, cx2, cy2, minCount)
                            : TImageArea::findRectLineH(img, c.x, c.y, cx2, cy2, minCount);
    int clipped = vertical ? c.h : c.w;
    // The share was found over the clipped lines only and is scaled back to all of them: 50 over 8
    // of 10 columns becomes 40.
    return share * clipped / total;
}

std::vector<std::vector<double>> zeroMatrix(int rows, int cols) {
    if (rows <= 0 || cols <= 0)
        return {};
    return std::vector<std::vector<double>>(rows, std::vector<double>(cols, 0.0));
}

} // namespace

TOmrGrid::TOmrGrid() = default;

TOmrGrid::TOmrGrid(int items, int options) {
    newGroupGrid(items, options);
}

// Resets the fields of the grid itself; those added by a derived class keep their values.
void TOmrGrid::setDefaults() {
    *this = TOmrGrid();
}

void TOmrGrid::newGroupGrid(int items, int options) {
    release();
    optionNum = options;
    itemNum = items;
    // One first and one last border per column, the layout of fill types 1, 2 and 7. Parsing
    // borders for another fill type replaces the list with one of that type's length.
    ax.assign(options > 0 ? 2 * static_cast<std::size_t>(options) : 0, 0);
    ay.assign(items > 0 ? 2 * static_cast<std::size_t>(items) : 0, 0);
    density = zeroMatrix(items, options);
    densityS = zeroMatrix(items, options);
}

// Empties the lists but leaves the counts, so itemNum and optionNum can be nonzero while the
// matrices have no rows.
void TOmrGrid::release() {
    ax.clear();
    ay.clear();
    density.clear();
    densityS.clear();
    lineProfile.clear();
    columnProfile.clear();
    rowRuns.clear();
    columnRuns.clear();
}

void TOmrGrid::freeDensities(bool second) {
    (second ? densityS : density).clear();
}

// Fill types 1, 2 and 7 need a pair per row or column, type 3 a fixed number for its one digit,
// and types 4, 5, 6 and 8 four values per cell. For 5 items with 4 options, type 1 asks for 8 in
// ax and 10 in ay, type 5 for 80 in each.
int TOmrGrid::borderCount(int lines, int sevenSegmentCount) const {
    switch (fillType) {
    case 1:
    case 2:
    case 7:
        return lines > 0 ? 2 * lines : 0;
    case 3:
        return sevenSegmentCount;
    case 4:
    case 5:
    case 6:
    case 8:
        return std::max(0, itemNum) * std::max(0, optionNum) * 4;
    default:
        return 0;
    }
}

int TOmrGrid::axCount() const {
    return borderCount(optionNum, 4);
}

int TOmrGrid::ayCount() const {
    return borderCount(itemNum, 6);
}

bool TOmrGrid::readCellTokens(const std::string& text, std::vector<std::string>& tokens) const {
    // Each count is raised to 0 first, since two negative ones would multiply to a positive number
    // of cells.
    long long cells = static_cast<long long>(std::max(0, itemNum)) * std::max(0, optionNum);
    return readOmrTokens(text, cells, tokens);
}

// Gives 1 when the matrix was replaced, 0 for an empty text and -1 when the tokens cannot be read.
// In the last two cases the old matrix stays.
int TOmrGrid::parseDensities(const std::string& text, bool second) {
    if (text.empty())
        return 0;
    std::vector<std::string> tokens;
    if (!readCellTokens(text, tokens))
        return -1;
    auto matrix = zeroMatrix(itemNum, optionNum);
    std::size_t k = 0;
    // Tokens fill the matrix row by row: with 3 options, token index 4 goes to row 1, column 1.
    // The loop relies on readCellTokens for one token per cell.
    for (auto& row : matrix)
        for (double& v : row)
            v = textToDouble(tokens[k++]);
    (second ? densityS : density) = std::move(matrix);
    return 1;
}

namespace {

// Uses the return codes of parseDensities, and likewise changes out only on success.
int parseBorders(const std::string& text, int count, std::vector<int>& out) {
    if (text.empty())
        return 0;
    std::vector<std::string> tokens;
    if (!readOmrTokens(text, count, tokens))
        return -1;
    std::vector<int> values;
    values.reserve(tokens.size());
    for (const auto& t : tokens)
        values.push_back(textToInt(t));
    out = std::move(values);
    return 1;
}

} // namespace

int TOmrGrid::parseAx(const std::string& text) {
    return parseBorders(text, axCount(), ax);
}

int TOmrGrid::parseAy(const std::string& text) {
    return parseBorders(text, ayCount(), ay);
}

void TOmrGrid::calcLineProfile() {
    if (height <= 0)
        return;
    // A list of the right length is reused without zeroing, because the loop writes every entry.
    if (lineProfile.size() != static_cast<std::size_t>(height))
        lineProfile.assign(height, 0);
    int x0 = x - dx, y0 = y - dy;
    for (int i = 0; i < height; ++i) {
        if (image)
            image->fetchAhead(x0, width, y0 + i, y0, y0 + height);
        Clip c = clipRect(image, x0, y0 + i, width, 1);
        // Rows above or below the image count 0 but keep their place, so entry i always belongs to
        // image row y0 + i.
        lineProfile[i] = c.empty() ? 0 : image->calcDensityPerLine(c.x, c.y, c.w);
    }
}

void TOmrGrid::calcColumnProfile() {
    if (width <= 0)
        return;
    if (columnProfile.size() != static_cast<std::size_t>(width))
        columnProfile.assign(width, 0);
    const int x0 = x - dx, y0 = y - dy;
    // Columns outside the image count nothing; the others are counted together,
    // row by row, over the rows inside it.
    std::fill(columnProfile.begin(), columnProfile.end(), 0);
    // Clipping moves the first counted column, so writing starts at entry c.x - x0: with x0 = -3,
    // image column 0 goes to entry 3.
    const Clip c = clipRect(image, x0, y0, width, height);
    if (!c.empty())
        TImageArea::calcDensityPerColumns(image, c.x, c.y, c.w, c.h, columnProfile.data() + (c.x - x0));
}

// With 4 options, exlen 10 and 30 percent the threshold is 4 × 10 × 30 × 2 / 100 = 24. A single
// option gives 6, doubled to 12.
int TOmrGrid::lineThreshold() const {
    int t = optionNum * exlen * lineInkPercent * 2 / 100;
    return optionNum == 1 ? 2 * t : t;
}

// The same rule for columns: 5 items, eylen 8 and 25 percent give 20.
int TOmrGrid::columnThreshold() const {
    int t = itemNum * eylen * columnInkPercent * 2 / 100;
    return itemNum == 1 ? 2 * t : t;
}

// Measures the cells by a rule chosen by fillType: density takes an ink share or pixel count,
// densityS the average grey. The result is 0 on every path, including the exits for missing
// borders.
int TOmrGrid::calcDensities() {
    if (!image || itemNum <= 0 || optionNum <= 0)
        return 0;
    // Matrices of the wrong shape (a text form of other counts) are measured afresh.
    auto shaped = [&](const std::vector<std::vector<double>>& m) {
        return m.size() == static_cast<std::size_t>(itemNum) && std::all_of(m.begin(), m.end(), [&](auto& r) {
                   return r.size() == static_cast<std::size_t>(optionNum);
               });
    };
    // A matrix that already has the right shape is not cleared, so earlier values stay wherever
    // the fill type writes nothing.
    if (!shaped(density))
        density = zeroMatrix(itemNum, optionNum);
    if (!shaped(densityS))
        densityS = zeroMatrix(itemNum, optionNum);

    const int x0 = x - dx, y0 = y - dy;
    const std::size_t cells = static_cast<std::size_t>(itemNum) * optionNum;
    switch (fillType) {
    case 3: {
        // The seven segments go into row 0, one per column, hence at least 7 options. ax holds the
        // edges of the left and right strokes, ay those of the three horizontal bars.
        if (ax.size() < 4 || ay.size() < 6 || optionNum < 7)
            return 0;
        // m widens the search across the stroke on both sides; h is the number of inked pixels a
        // line needs to count as hit.
        const int m = static_cast<int>(dxotherd), h = static_cast<int>(dxmbd);
        struct Seg {
            int lx1, ly1, lx2, ly2; // line-share rectangle
            bool vertical;
            int gx, gy, gw, gh; // grey rectangle
        };
        // The order fixes the meaning of each density column: top, middle and bottom bar, then
        // upper left, upper right, lower left and lower right stroke. The grey rectangle is one
        // pixel wider on each side across the stroke and stops one pixel short of both ends: ax[1]
        // = 10 and ax[2] = 20 give columns 11 to 19.
        const Seg segs[7] = {
            {x0 + ax[1], y0 + ay[0] - m, x0 + ax[2], y0 + ay[1] + m, false, x0 + ax[1] + 1, y0 + ay[0] - 1,
             ax[2] - ax[1] - 1, ay[1] - ay[0] + 3},
            {x0 + ax[1], y0 + ay[2] - m, x0 + ax[2], y0 + ay[3] + m, false, x0 + ax[1] + 1, y0 + ay[2] - 1,
             ax[2] - ax[1] - 1, ay[3] - ay[2] + 3},
            {x0 + ax[1], y0 + ay[4] - m, x0 + ax[2], y0 + ay[5] + m, false, x0 + ax[1] + 1, y0 + ay[4] - 1,
             ax[2] - ax[1] - 1, ay[5] - ay[4] + 3},
            {x0 + ax[0] - m, y0 + ay[1], x0 + ax[1] + m, y0 + ay[2], true, x0 + ax[0] - 1, y0 + ay[1] + 1,
             ax[1] - ax[0] + 3, ay[2] - ay[1] - 1},
            {x0 + ax[2] - m, y0 + ay[1], x0 + ax[3] + m, y0 + ay[2], true, x0 + ax[2] - 1, y0 + ay[1] + 1,
             ax[3] - ax[2] + 3, ay[2] - ay[1] - 1},
            {x0 + ax[0] - m, y0 + ay[3], x0 + ax[1] + m, y0 + ay[4], true, x0 + ax[0] - 1, y0 + ay[3] + 1,
             ax[1] - ax[0] + 3, ay[4] - ay[3] - 1},
            {x0 + ax[2] - m, y0 + ay[3], x0 + ax[3] + m, y0 + ay[4], true, x0 + ax[2] - 1, y0 + ay[3] + 1,
             ax[3] - ax[2] + 3, ay[4] - ay[3] - 1},
        };
        for (int s = 0; s < 7; ++s) {
            const Seg& g = segs[s];
            density[0][s] = lineShare(image, g.lx1, g.ly1, g.lx2, g.ly2, h, g.vertical);
            densityS[0][s] = inkGrey(image, g.gx, g.gy, g.gw, g.gh);
        }
        return 0;
    }
    // These two get matrices of the right shape but no measurement here.
    case 4:
    case 8:
        return 0;
    case 5:
    case 6: {
        if (ax.size() < 4 * cells || ay.size() < 4 * cells)
            return 0;
        for (int r = 0; r < itemNum; ++r)
            for (int c = 0; c < optionNum; ++c) {
                // Cells are numbered row by row with four entries each. With 4 options, row 1,
                // column 2 is cell 6 and owns entries 24 to 27; type 5 reads 26 and 27, type 6
                // reads 24 and 25.
                std::size_t k = static_cast<std::size_t>(r) * optionNum + c;
                if (fillType == 5) {
                    // Boxes are found on the scanned page itself: no shift applies.
                    int bx = x + ax[4 * k + 2], by = y + ay[4 * k + 2];
                    int bw = ax[4 * k + 3] - ax[4 * k + 2] + 1, bh = ay[4 * k + 3] - ay[4 * k + 2] + 1;
                    density[r][c] = percentage(image, bx, by, bw, bh);
                    densityS[r][c] = inkGrey(image, bx, by, bw, bh);
                } else {
                    int bx = x + ax[4 * k] + 4, by = y + ay[4 * k] + 4;
                    // Leaves out 4 pixels at the left, top and right and 6 at the bottom: borders
                    // 0 and 40 give columns 4 to 36 and rows 4 to 34. A box too small for this has
                    // no positive size and counts 0.
                    int bw = ax[4 * k + 1] - ax[4 * k] - 7, bh = ay[4 * k + 1] - ay[4 * k] - 9;
                    // A plain pixel count that grows with the box size, not a percentage; densityS
                    // is not written for this type.
                    density[r][c] = inkCount(image, bx, by, bw, bh);
                }
            }
        return 0;
    }
    case 7: {
        if (cardmode != 2 || ax.size() < 2 * static_cast<std::size_t>(optionNum) ||
            ay.size() < 2 * static_cast<std::size_t>(itemNum))
            return 0;
        const int m = static_cast<int>(dxotherd);
        for (int r = 0; r < itemNum; ++r)
            for (int c = 0; c < optionNum; ++c) {
                int bx = x0 + ax[2 * c] - m, by = y0 + ay[2 * r] - m;
                // Grown by m on every side: borders 10 and 19 with m = 2 cover 8 to 21, which is
                // 14 pixels.
                int bw = ax[2 * c + 1] - ax[2 * c] + 2 * m + 1, bh = ay[2 * r + 1] - ay[2 * r] + 2 * m + 1;
                // A pixel count too, unlike the percentage that fill types 1 and 2 store in the
                // same matrix.
                density[r][c] = inkCount(image, bx, by, bw, bh);
                densityS[r][c] = inkGrey(image, bx, by, bw, bh);
            }
        return 0;
    }
    default: {
        if (ax.size() < 2 * static_cast<std::size_t>(optionNum) ||
            ay.size() < 2 * static_cast<std::size_t>(itemNum))
            return 0;
        // Column borders are shared by all rows and row borders by all columns, so ax is indexed
        // by c alone and ay by r alone.
        for (int r = 0; r < itemNum; ++r)
            for (int c = 0; c < optionNum; ++c) {
                // The cell span grown by one pixel on every side.
                int bx = x0 + ax[2 * c] - 1, by = y0 + ay[2 * r] - 1;
                // Borders 10 and 19 give 9 to 20, or 12 pixels.
                int bw = ax[2 * c + 1] - ax[2 * c] + 3, bh = ay[2 * r + 1] - ay[2 * r] + 3;
                density[r][c] = percentage(image, bx, by, bw, bh);
                densityS[r][c] = inkGrey(image, bx, by, bw, bh);
            }
        return 0;
    }
    }
}

const char* TOmrGrid::omrTypeLabel(int type) {
    static const char* const labels[] = {
        "1.页码", "2.考号",   "3.试室号",    "4.座位号",    "5.单选题",    "6.多选题", "7.缺考", "8.AB卡",
        "9.科目", "A.选作题", "B.整数(OMR)", "C.小数(OMR)", "D.分数(ICR)", "E.班级",   "F.试题", "G.其它"};
    return type >= 1 && type <= 16 ? labels[type - 1] : "";
}

const char* TOmrGrid::fillTypeLabel(int type) {
    static const char* const labels[] = {"1. OMR",       "2. 多行OMR",    "3. 7段码",     "4. ICR",
                                         "5. 方框内OMR", "6. 方框内勾叉", "7. 双色卡勾叉"};
    // Fill type 8 has no label and gives an empty text, like any value out of range.
    return type >= 1 && type <= 7 ? labels[type - 1] : "";
}

int splitGroupName(const std::string& name, std::string& prefix, std::string& suffix) {
    // A dot anywhere is preferred to a colon: "3:2.1" splits into "3:2" and "1". The separator's
    // character code is returned.
    for (char sep : {'.', ':'}) {
        std::size_t p = name.find(sep);
        if (p != std::string::npos) {
            prefix = name.substr(0, p);
            suffix = name.substr(p + 1);
            return sep;
        }
    }
    // Without a separator suffix is not touched, so a caller that reuses the string still sees its
    // old content; the 0 tells the cases apart.
    prefix = name;
    return 0;
}
