// Records of the Workbook stream of a BIFF8 file that this layer writes itself: the globals of a
// new workbook (fonts, formats, one style), worksheets of text cells (LABELSST) and shared
// strings split into CONTINUE records. The caller has checked the limits of Workbook.
#pragma once

#include "platform/sheet/WorkbookSheet.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Biff8Writer {
public:
    // Largest data part of one record.
    static constexpr std::size_t kMaxRecordData = 8224;

    // One record: type, length and data.
    static std::string Record(std::uint16_t type, std::string_view data);
    // Globals of a new workbook without sheet entries or strings, up to and with its EOF record.
    static std::string NewGlobals();
    // The cell format every written cell of a new workbook uses.
    static constexpr std::uint16_t kNewCellXf = 15;
    // A worksheet substream (BOF to EOF); index gives the shared string number of a cell text.
    static std::string Worksheet(const WorkbookSheet& sheet, bool selected, std::uint16_t cellXf,
                                 const std::function<std::uint32_t(const std::string&)>& index);
    // Appends strings to the data of shared string records, filling the last one first and then
    // as many CONTINUE records as needed. A string's header never splits; its characters may,
    // and each continuation repeats the option byte. at gets each string's record and offset.
    static void AppendStrings(std::vector<std::string>& records, const std::vector<std::u16string>& strings,
                              std::vector<std::pair<std::size_t, std::size_t>>& at);
    // UTF-8 as UTF-16 code units; a byte that is not part of a valid character becomes U+FFFD.
    static std::u16string ToUtf16(std::string_view text);
    // Characters (code points) of a UTF-8 text, counting an invalid byte as one.
    static int CharCount(std::string_view text);
};
