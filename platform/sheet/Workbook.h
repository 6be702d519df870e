// An .xls workbook (BIFF8) held in memory as sheets of text cells.
//
// Load reads any BIFF workbook FreeXL understands, ours and other programs'; number and date
// cells become text, formatting is not kept. Save writes every sheet again as text cells into a
// new file beside the old one and renames it over, so a failed save leaves the file as it was.
// A file that exists but cannot be read as a workbook is never replaced: Load fails and the
// workbook stays unloaded, so that Save refuses too.
#pragma once

#include "platform/sheet/WorkbookSheet.h"

#include <string>
#include <string_view>
#include <vector>

class Workbook {
public:
    // What one sheet of the file form can hold.
    static constexpr int kMaxColumns = 256;
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxCellChars = 255;
    static constexpr int kMaxNameChars = 31;

    // Reads path into sheets. A missing or empty file gives a workbook without sheets. false, with
    // error naming the file, when it exists but is not a workbook that can be read.
    bool Load(const std::string& path);
    // Writes sheets to path (a workbook without sheets gets one empty sheet "Sheet1"). false with
    // error when a sheet breaks a limit (names: 1 to 31 characters, none of []:*?/\ and unique
    // without regard to letter case), when the last Load failed, or when writing failed.
    bool Save(const std::string& path);

    // The sheet named name without regard to ASCII letter case, as spreadsheet programs match
    // sheet names; nullptr when there is none.
    WorkbookSheet* Find(std::string_view name);
    const std::string& error() const { return error_; }

    std::vector<WorkbookSheet> sheets;

private:
    bool Check(std::string& error) const;

    bool loaded_ = true;
    std::string error_;
};
