// The Workbook stream of a BIFF8 file: workbook globals (fonts, formats, one style, a sheet
// entry per sheet, the shared string table with CONTINUE records) and one worksheet of text
// cells (LABELSST) per sheet. The caller has checked the limits of Workbook.
#pragma once

#include "platform/sheet/WorkbookSheet.h"

#include <string>
#include <string_view>
#include <vector>

class Biff8Writer {
public:
    static std::string Build(const std::vector<WorkbookSheet>& sheets);
    // UTF-8 as UTF-16 code units; a byte that is not part of a valid character becomes U+FFFD.
    static std::u16string ToUtf16(std::string_view text);
    // Characters (code points) of a UTF-8 text, counting an invalid byte as one.
    static int CharCount(std::string_view text);
};
