// One sheet of a workbook: its name and its cells as text, row by row. Rows may be of
// different lengths; a missing cell and an empty text are the same.
#pragma once

#include <string>
#include <vector>

struct WorkbookSheet {
    std::string name;
    std::vector<std::vector<std::string>> rows;
};
