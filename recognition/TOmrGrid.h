// The common base of an option group's definition (TOmrGroupDef) and of the group
// read on a scanned page: name and kind, rectangle, layout of items and options,
// cell borders, density settings and the two density matrices.
//
// Storage rows and columns: itemNum rows of optionNum columns whatever the
// direction. With omrGroupDirection 1 each row is an item and each column one of
// its options; otherwise each column is an item and each row an option.
#pragma once

#include "image/TMarkMargins.h"

#include <string>
#include <vector>

class TImageArea;

// One edge of a line or column profile, as the grid searches record them.
struct TOmrEdge {
    int pos = 0;
    int kind = 0; // 1 start of a dark run, 2 end of one
    int count = 0;
};

class TOmrGrid {
public:
    static constexpr std::size_t kNameMax = 127;

    TOmrGrid();
    TOmrGrid(int items, int options);

    void setDefaults();
    // Frees what the grid owns and sizes it for items rows of options columns: ax
    // and ay in the two-per-column layout, both matrices zeroed.
    void newGroupGrid(int items, int options);
    void release();
    void freeDensities(bool second);

    // Text forms of the template file: tokens each closed by ",". 1 success, 0 empty
    // text, negative when the text holds too few tokens (the group is then unchanged).
    int parseDensities(const std::string& text, bool second);
    int parseAx(const std::string& text);
    int parseAy(const std::string& text);
    // Number of border values the layout of the current fillType needs.
    int axCount() const;
    int ayCount() const;

    // Measures both matrices on the image at the group's place less its shift (dx, dy),
    // by the reading method of fillType. Rectangles are clipped to the image: what lies
    // outside counts as blank paper. Always 0.
    int calcDensities();
    void calcLineProfile();
    void calcColumnProfile();
    int lineThreshold() const;
    int columnThreshold() const;

protected:
    // One token per cell, itemNum × optionNum in storage order.
    bool readCellTokens(const std::string& text, std::vector<std::string>& tokens) const;

public:
    bool isPageNoGroup() const { return omrType == 1; }
    bool isExamNoGroup() const { return omrType == 2; }
    bool isRoomNoGroup() const { return omrType == 3; }
    bool isSeatNoGroup() const { return omrType == 4; }
    bool isSingleChoiceGroup() const { return omrType == 5; }
    bool isMultiChoiceGroup() const { return omrType == 6; }
    bool isAbsentGroup() const { return omrType == 7; }
    bool isABCardGroup() const { return omrType == 8; }
    bool isSubjectGroup() const { return omrType == 9; }
    bool isOptionalGroup() const { return omrType == 10; }
    bool isIntegerGroup() const { return omrType == 11; }
    bool isDecimalGroup() const { return omrType == 12; }

    // The labels under which the template maker lists kinds and reading methods;
    // empty for an unknown value.
    static const char* omrTypeLabel(int omrType);
    static const char* fillTypeLabel(int fillType);

    std::string ogname = "omr";
    int omrType = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    TImageArea* image = nullptr; // not owned
    int omrGroupDirection = 1;
    int optionNum = 0;
    int itemNum = 0;
    int fillType = 1;
    int multOption = 1;
    int minoxlen = 8;
    int maxoxlen = 40;
    int minoylen = 8;
    int maxoylen = 36;
    int mingxlen = 8;
    int mingylen = 5;
    std::vector<int> ax; // offsets from x, inclusive
    std::vector<int> ay; // offsets from y, inclusive
    int exlen = 2;
    int eylen = 2;
    std::vector<std::vector<double>> density;  // itemNum rows of optionNum
    std::vector<std::vector<double>> densityS; // itemNum rows of optionNum
    double dxotherd = 20.0;
    double maxd = 60.0;
    double dxmbd = 15.0;
    double dxotherdS = 20.0;
    double maxdS = 60.0;
    double dxmbdS = 15.0;
    int markChoice = -1;  // location mark the group is placed from, -1 the nearest
    int checkChoice = -1; // check point tested for the group, -1 the nearest, -2 none
    int sec = 0;
    int lineInkPercent = 40;
    int columnInkPercent = 40;
    int cardmode = 0;
    int dx = 0;
    int dy = 0;
    std::vector<int> lineProfile;   // per pixel row: inked pixels across the width
    std::vector<int> columnProfile; // per pixel column: inked pixels down the height
    int shown = 0;
    int selected = 0;
    std::vector<TOmrEdge> rowRuns;
    std::vector<TOmrEdge> columnRuns;
    TMarkMargins margins; // tolerances of the box searches of the group

private:
    int borderCount(int lines, int sevenSegmentCount) const;
};

// Splits a group name at its first "." (result 46) or else its first ":" (58);
// without either, prefix is the whole name, suffix is left alone and the result is 0.
int splitGroupName(const std::string& name, std::string& prefix, std::string& suffix);
