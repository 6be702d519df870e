// How a number cell of a workbook reads as text: a date ("yyyy-mm-dd"), a time ("hh:mm:ss") or
// both when the cell's number format shows one, otherwise the number itself, whole numbers
// without a decimal point and others in the fewest digits that read back as the same number.
#pragma once

#include <string>
#include <string_view>

class CellText {
public:
    enum class Kind { Number, Date, Time, DateTime };

    // The kind of a number format: by its code when it has one (a FORMAT record), otherwise by
    // the number of a built-in format.
    static Kind FormatKind(unsigned id, std::string_view code, bool hasCode);
    // value shown as kind; a date outside the years 1900 to 9999 (or before 1904 in a workbook
    // counting from 1904) is shown as a number.
    static std::string Number(double value, Kind kind, bool date1904);
};
