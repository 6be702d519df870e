// The definition of one option group of a template page, read from an "omr"
// element of the template file or built by the template maker: the grid of
// TOmrGrid with the texts its cells stand for, the text of an unmarked item and
// the reference averages of the template's own measures.
#pragma once

#include "recognition/TOmrGrid.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TOmrGroupDef : public TOmrGrid {
public:
    // A cell text and spacechar hold at most this many bytes; longer texts are cut at
    // a character boundary.
    static constexpr std::size_t kCellTextMax = 11;

    using CellTextTable = std::vector<std::vector<std::string>>;

    TOmrGroupDef() = default;
    TOmrGroupDef(int items, int options);

    void release();
    static CellTextTable newCellTextTable(int rows, int cells);

    // itemNum × optionNum tokens each closed by ","; the table is replaced only when all
    // were read. 1 success, 0 empty text, negative too few tokens.
    int parseCellTexts(const std::string& text);
    void setCellText(int row, int column, std::string_view text);
    void setSpaceChar(std::string_view text);

    // Average of each measure per position within an item: per column when
    // omrGroupDirection is 1, else per row.
    void recalcAverages();

    // A copy with the same settings, borders, matrices, averages and cell texts; no
    // image, no shift, no profiles or runs, editor flags cleared.
    std::unique_ptr<TOmrGroupDef> clone() const;

    CellTextTable omrmap; // itemNum rows of optionNum texts
    std::string spacechar = " ";
    int space = 0;
    std::vector<double> avgDensity;
    std::vector<double> avgDensityS;
    int us = 129;
};
