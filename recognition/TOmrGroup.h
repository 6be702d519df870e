// One option group as it is read on one scanned page: a copy of its template
// definition placed on the page image, its measured cells, the answer character of
// every cell and the answer text built from them.
//
// Lines and cells: with omrGroupDirection 1 a line is a storage row (itemNum lines
// of optionNum cells); otherwise a line is a storage column (optionNum lines of
// itemNum cells). The answer table has one row per line and one character per cell
// of that line: '1' marked, '0' cleared or never decided, ' ' blank.
//
// Line codes of the decisions (they only name the rule that decided a line): 98 a
// clear mark, 10 over-marked and the strongest kept, 9 over-marked and blanked or
// kept, 75 decided against the template or the other cells, 80 decided within the
// line, 70 a lone unmarked cell; -1001 an over-marked single-choice line.
#pragma once

#include "recognition/TOmrGrid.h"

#include <memory>
#include <string>
#include <vector>

class TImageArea;
class TOmrGroupDef;
class TPaperPage;

class TOmrGroup : public TOmrGrid {
public:
    // Code of an over-marked single-choice line.
    static constexpr int kOverMarked = -1001;

    TOmrGroup();
    TOmrGroup(int items, int options);
    ~TOmrGroup();
    TOmrGroup(const TOmrGroup&) = delete;
    TOmrGroup& operator=(const TOmrGroup&) = delete;

    // The group's own fields at their start values; ink percentages 30.
    void init();
    // Frees the answer table, line texts and message, then the grid.
    void release();
    // Copies what a reading group takes from its template definition (remembered,
    // not owned). The image is cleared: the page sets it.
    void initFromDefinition(TOmrGroupDef* def);

    // Lines of the group and cells per line, by direction.
    int lineCount() const;
    int cellsPerLine() const;

    // Decides every line: mode 1 single choice, any other multiple choice. 0 when
    // every line succeeded, else -1 (single) or the last negative line code (multiple);
    // the status takes the result and the message the group's error text.
    int decide();
    int decide(int mode);
    int decideSingleChoice();
    int decideMultiChoice();
    int decideSingleLine(int line);
    int decideMultiLine(int line);

    // Line decisions; each returns the line code and writes its line of the answer
    // table. Codes are stored as the status except code 10 of decideColumn.
    int decideRow(int row);
    int decideColumn(int column);
    int decideMultiRow(int row);
    int decideMultiColumn(int column);
    int decideSevenSegmentRow(int row);

    // Among the cells of the line whose work character equals ch: the densest above
    // 0 (strongest) or the lightest below 100 (weakest), the first on ties; -1 none.
    int strongestInRow(int row, const std::string& work, char ch) const;
    int strongestInColumn(int column, const std::string& work, char ch) const;
    int weakestInRow(int row, const std::string& work, char ch) const;
    int weakestInColumn(int column, const std::string& work, char ch) const;
    // The first cell of the whole group with the smallest density below 100; row and
    // column are left alone when there is none. Returns the density of the cell they
    // name.
    double lightestCell(int& row, int& column) const;
    // How much the lightest cell of the group lies above its template reference (0 in
    // card modes 1 and 2, and when it exceeds 1.2 × dxotherd).
    double baseExcess(int& row, int& column);
    void allocAnswerTable();
    void freeAnswerTable();

    // The cell texts of the marked cells of one line, each followed by cellSep (the
    // last one dropped); a seven-segment line gives its digit or " "; a line without
    // a mark gives the definition's spacechar. cellSep may be null.
    std::string lineText(int line, const char* cellSep) const;
    // The text of the whole group: its line texts joined by lineSep; a whole-grid
    // group (fillType 2) joins only its marked lines. Empty for groups not read.
    std::string groupText(const std::string& lineSep, const char* cellSep) const;
    // Sum of the integer values of the cell texts of the marked cells of line 0.
    int sumMarkedValues() const;

    // "组<name>错误:" followed by one "<n>:<line text>\n" per failed line.
    std::string errorText() const;
    // Template coordinates of the group's centre, from its definition.
    int centreX() const;
    int centreY() const;

    TPaperPage* page = nullptr;         // not owned; null for a group read on its own
    TOmrGroupDef* definition = nullptr; // not owned
    int xSearchMargin = 30;
    int ySearchMargin = 30;
    std::vector<std::string> answerTable; // one row per line, one character per cell
    std::string answerText;
    int status = 0;
    std::string message;
    std::vector<std::string> lineTexts; // "<code>:<message>" per decided line
    int markIndex = -1;                 // location mark the group was placed from
    int checkIndex = -1;                // check point tested for the group; -2 none
    int checkRate = -1;

protected:
    // First density of a cell; 0 outside the measured matrix.
    double cellDensity(int row, int column) const;
    // The definition's reference density of a position within a line; 0 when there
    // is none.
    double referenceDensity(int position) const;

private:
    int decideLines(bool single);
    int decideSingleInLine(int line, bool byRow);
    int decideMultiInLine(int line, bool byRow);
    int overMarkPolicy() const;
    bool isPageNumberName() const;
    double lineCell(int line, int i, bool byRow) const;
    int strongest(int line, bool byRow, const std::string& work, char ch) const;
    int weakest(int line, bool byRow, const std::string& work, char ch) const;
    void storeLine(int line, const std::string& work);
};

// "<code>:<message>", the text kept for one decided line.
std::string formatLineText(int code, const std::string& message);

// Reads one group on its own at the shift (dx, dy), without any position fix, and
// hands it to the caller. Throws the group's message (std::string, at most 511
// bytes) when its decision fails.
std::unique_ptr<TOmrGroup> readGroupAt(TImageArea* image, int dx, int dy, TOmrGroupDef* def);
