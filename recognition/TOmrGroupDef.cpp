/*
 * Holds the template side of an option group: a table of cell texts by item row and option column,
 * and averages derived from the density matrices. Texts arrive as one string or cell by cell, cut
 * to kCellTextMax bytes either way. The averages are a snapshot, so recalcAverages must run again
 * after the matrices or the direction change.
 */
#include "recognition/TOmrGroupDef.h"

#include "recognition/TextValue.h"

TOmrGroupDef::TOmrGroupDef(int items, int options) : TOmrGrid(items, options) {
    omrmap = newCellTextTable(items, options);
}

// The item and option counts stay, so setCellText ignores calls until parseCellTexts builds a new
// table.
void TOmrGroupDef::release() {
    omrmap.clear();
    avgDensity.clear();
    avgDensityS.clear();
}

TOmrGroupDef::CellTextTable TOmrGroupDef::newCellTextTable(int rows, int cells) {
    if (rows <= 0 || cells <= 0)
        return {};
    return CellTextTable(rows, std::vector<std::string>(cells));
}

int TOmrGroupDef::parseCellTexts(const std::string& text) {
    if (text.empty())
        return 0;
    std::vector<std::string> tokens;
    if (!readCellTokens(text, tokens))
        return -1;
    CellTextTable table = newCellTextTable(itemNum, optionNum);
    std::size_t k = 0;
    for (auto& row : table)
        for (auto& cell : row)
            cell = cutToBytes(tokens[k++], kCellTextMax);
    omrmap = std::move(table);
    return 1;
}

void TOmrGroupDef::setCellText(int row, int column, std::string_view text) {
    if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= omrmap.size() ||
        static_cast<std::size_t>(column) >= omrmap[row].size())
        return;
    omrmap[row][column] = cutToBytes(text, kCellTextMax);
}

void TOmrGroupDef::setSpaceChar(std::string_view text) {
    spacechar = cutToBytes(text, kCellTextMax);
}

void TOmrGroupDef::recalcAverages() {
    // Rows too short for the index count neither in the sum nor in the divisor; no values give
    // 0.0.
    auto meanOf = [&](const std::vector<std::vector<double>>& m, int index, bool perColumn) {
        double sum = 0.0;
        int n = 0;
        if (perColumn) {
            for (const auto& row : m)
                if (static_cast<std::size_t>(index) < row.size()) {
                    sum += row[index];
                    ++n;
                }
        } else if (static_cast<std::size_t>(index) < m.size()) {
            for (double v : m[index]) {
                sum += v;
                ++n;
            }
        }
        return n ? sum / n : 0.0;
    };
    // With rows {10, 20} and {30, 40}, direction 1 gives 20 and 30, any other direction 15 and 35.
    const bool perColumn = omrGroupDirection == 1;
    const int positions = perColumn ? std::max(0, optionNum) : std::max(0, itemNum);
    avgDensity.assign(positions, 0.0);
    avgDensityS.assign(positions, 0.0);
    for (int i = 0; i < positions; ++i) {
        avgDensity[i] = meanOf(density, i, perColumn);
        avgDensityS[i] = meanOf(densityS, i, perColumn);
    }
}

std::unique_ptr<TOmrGroupDef> TOmrGroupDef::clone() const {
    // Copies everything first, so a new member tied to one page must be reset below.
    auto copy = std::make_unique<TOmrGroupDef>(*this);
    copy->image = nullptr;
    copy->dx = 0;
    copy->dy = 0;
    copy->lineProfile.clear();
    copy->columnProfile.clear();
    copy->rowRuns.clear();
    copy->columnRuns.clear();
    copy->shown = 0;
    copy->selected = 0;
    return copy;
}
