/*
 * Lays a grid of cells out as one line and later cuts the decided line back into the grid's answer
 * rows. copyFrom flattens the source's two matrices and, if there is one, a clone of its
 * definition in the same cell order. Once the flat group has been decided, copyAnswersTo returns
 * the characters. References and cells are compared by position, so both must go through the same
 * layout.
 */
#include "recognition/TOmrFlatGroup.h"

namespace {

// The cells of a matrix of src's shape in line order (see flattenGroup).
std::vector<double> flatCells(const std::vector<std::vector<double>>& m, int items, int options,
                              bool rowsAreItems) {
    std::vector<double> out;
    if (items <= 0 || options <= 0)
        return out;
    out.reserve(static_cast<std::size_t>(items) * options);
    // Missing rows or cells read as 0, so the line has items × options entries even when the
    // matrix is smaller or empty.
    auto at = [&](int r, int c) {
        return static_cast<std::size_t>(r) < m.size() && static_cast<std::size_t>(c) < m[r].size() ? m[r][c]
                                                                                                   : 0.0;
    };
    // Row by row: with 2 rows of 3 columns, cell (1, 0) lands at 1 × 3 + 0 = 3.
    if (rowsAreItems) {
        for (int r = 0; r < items; ++r)
            for (int c = 0; c < options; ++c)
                out.push_back(at(r, c));
    } else {
        // Column by column: with 3 rows and 2 columns, cell (1, 1) lands at 1 × 3 + 1 = 4.
        for (int c = 0; c < options; ++c)
            for (int r = 0; r < items; ++r)
                out.push_back(at(r, c));
    }
    return out;
}

// One line of cells in the matrix shape of a flat grid: a row when rows are items,
// else a column.
std::vector<std::vector<double>> asLine(const std::vector<double>& cells, bool rowsAreItems) {
    if (cells.empty())
        return {};
    if (rowsAreItems)
        return {cells};
    std::vector<std::vector<double>> m;
    m.reserve(cells.size());
    for (double v : cells)
        m.push_back({v});
    return m;
}

} // namespace

void flattenGroup(TOmrGrid* dst, const TOmrGrid* src) {
    // Flattening a grid into itself would free its matrices before they are read.
    if (!dst || !src || dst == src)
        return;
    dst->freeDensities(false);
    dst->freeDensities(true);
    const bool rowsAreItems = src->omrGroupDirection == 1;
    const int items = src->itemNum, options = src->optionNum;
    std::vector<double> first = flatCells(src->density, items, options, rowsAreItems);
    std::vector<double> second = flatCells(src->densityS, items, options, rowsAreItems);

    dst->ogname = src->ogname;
    dst->omrType = src->omrType;
    dst->x = src->x;
    dst->y = src->y;
    dst->width = src->width;
    dst->height = src->height;
    dst->omrGroupDirection = src->omrGroupDirection;
    // Not taken from src: the line is to be handled as an ordinary group, no longer as a whole
    // grid.
    dst->fillType = 1;
    dst->multOption = src->multOption;
    dst->dxotherd = src->dxotherd;
    dst->maxd = src->maxd;
    dst->dxmbd = src->dxmbd;
    dst->dxotherdS = src->dxotherdS;
    dst->maxdS = src->maxdS;
    dst->dxmbdS = src->dxmbdS;
    dst->markChoice = src->markChoice;
    dst->checkChoice = src->checkChoice;
    dst->sec = src->sec;
    dst->cardmode = src->cardmode;
    dst->margins = src->margins;

    // A 3 × 4 grid becomes 1 × 12 when rows are items, else 12 × 1. Negative counts act as 0, in
    // step with the empty line flatCells returns for them.
    const int cells = std::max(0, items) * std::max(0, options);
    dst->itemNum = rowsAreItems ? 1 : cells;
    dst->optionNum = rowsAreItems ? cells : 1;
    dst->density = asLine(first, rowsAreItems);
    dst->densityS = asLine(second, rowsAreItems);
}

void flattenDefinition(TOmrGroupDef* dst, const TOmrGroupDef* src) {
    if (!dst || !src)
        return;
    flattenGroup(dst, src);
    const bool rowsAreItems = src->omrGroupDirection == 1;
    // Read from src because dst already has its one-line counts and matrices by now.
    dst->avgDensity = flatCells(src->density, src->itemNum, src->optionNum, rowsAreItems);
    dst->avgDensityS = flatCells(src->densityS, src->itemNum, src->optionNum, rowsAreItems);
}

TOmrFlatGroup::TOmrFlatGroup(TOmrGroup* source) {
    // Only records the source; the cells and settings arrive with copyFrom.
    sources.push_back(source);
}

TOmrFlatGroup::~TOmrFlatGroup() {
    definition = nullptr;
    ownedDefinition.reset();
    sources.clear();
}

void TOmrFlatGroup::copyFrom(TOmrGroup* source) {
    if (!source)
        return;
    flattenGroup(this, source);
    // Dropped before the clone it may point to is destroyed, so a repeated copyFrom leaves no
    // dangling pointer.
    definition = nullptr;
    ownedDefinition.reset();
    if (source->definition) {
        ownedDefinition = source->definition->clone();
        ownedDefinition->omrmap.clear();
        // Only the clone is altered; the template's definition keeps its grid form.
        flattenDefinition(ownedDefinition.get(), source->definition);
        definition = ownedDefinition.get();
    }
    dx = source->dx;
    dy = source->dy;
    image = source->image;
    page = source->page;
}

void TOmrFlatGroup::copyAnswersTo(TOmrGroup* source) {
    if (!source)
        return;
    // The table is built anew in the source's shape; cells beyond the end of the flat line keep
    // what allocAnswerTable puts there.
    source->freeAnswerTable();
    source->allocAnswerTable();
    const std::string flat = answerTable.empty() ? std::string() : answerTable[0];
    const std::size_t perRow = static_cast<std::size_t>(source->cellsPerLine());
    for (std::size_t i = 0; i < source->answerTable.size(); ++i) {
        std::string& row = source->answerTable[i];
        // With 4 cells per line, row 1 takes characters 4 to 7 of the flat line.
        for (std::size_t j = 0; j < row.size() && i * perRow + j < flat.size(); ++j)
            row[j] = flat[i * perRow + j];
    }
    source->answerText = answerText;
    source->status = status;
    // For a status of 0 or more the source keeps the message it had.
    if (status < 0)
        source->message = message;
}
