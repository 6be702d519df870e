#include "platform/sheet/Workbook.h"

#include "platform/files/ReplaceFile.h"
#include "platform/sheet/Biff8Writer.h"

#include <freexl.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

std::string NumberText(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string CellText(const FreeXL_CellValue& cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return std::to_string(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return NumberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return cell.value.text_value ? cell.value.text_value : "";
    default:
        return {};
    }
}

struct FreeXlClose {
    void operator()(const void* handle) const { freexl_close(handle); }
};

// Cells as FreeXL gives them, trailing empty cells of each row dropped.
bool ReadSheets(const std::string& path, std::vector<WorkbookSheet>& out) {
    const void* raw = nullptr;
    const int opened = freexl_open(path.c_str(), &raw);
    std::unique_ptr<const void, FreeXlClose> handle(raw);
    if (opened != FREEXL_OK || !raw)
        return false;
    unsigned int count = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return false;
    for (unsigned int s = 0; s < count; ++s) {
        WorkbookSheet sheet;
        const char* name = nullptr;
        if (freexl_get_worksheet_name(raw, static_cast<unsigned short>(s), &name) != FREEXL_OK ||
            freexl_select_active_worksheet(raw, static_cast<unsigned short>(s)) != FREEXL_OK)
            return false;
        sheet.name = name ? name : "";
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(raw, &rows, &columns) != FREEXL_OK)
            return false;
        sheet.rows.resize(rows);
        for (unsigned int r = 0; r < rows; ++r) {
            auto& row = sheet.rows[r];
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell{};
                if (freexl_get_cell_value(raw, r, c, &cell) != FREEXL_OK)
                    return false;
                row.push_back(CellText(cell));
            }
            while (!row.empty() && row.back().empty())
                row.pop_back();
        }
        out.push_back(std::move(sheet));
    }
    return true;
}

bool WriteContainer(std::FILE* file, const std::string& path, const std::string& stream) {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
    GsfOutput* sink = gsf_output_stdio_new_FILE(path.c_str(), file, TRUE);
    if (!sink)
        return false;
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    bool ok = ole != nullptr;
    if (ole) {
        GsfOutput* child = gsf_outfile_new_child(ole, "Workbook", FALSE);
        ok = child && gsf_output_write(child, stream.size(), reinterpret_cast<const guint8*>(stream.data()));
        if (child) {
            ok = gsf_output_close(child) && ok;
            g_object_unref(child);
        }
        ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
        g_object_unref(ole);
    }
    // Closing the container closes its sink too.
    if (!gsf_output_is_closed(sink))
        ok = gsf_output_close(sink) && ok;
    g_object_unref(sink);
    return ok;
}

} // namespace

bool Workbook::Load(const std::string& path) {
    sheets.clear();
    error_.clear();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status) ||
        (std::filesystem::is_regular_file(status) && std::filesystem::file_size(path, ec) == 0 && !ec)) {
        loaded_ = true;
        return true;
    }
    std::vector<WorkbookSheet> read;
    if (!std::filesystem::is_regular_file(status) || !ReadSheets(path, read)) {
        loaded_ = false;
        error_ = path + " is not a workbook that can be read; it is left unchanged\n";
        return false;
    }
    sheets = std::move(read);
    loaded_ = true;
    return true;
}

WorkbookSheet* Workbook::Find(std::string_view name) {
    for (auto& sheet : sheets)
        if (EqualNoCase(sheet.name, name))
            return &sheet;
    return nullptr;
}

bool Workbook::Check(std::string& error) const {
    std::vector<std::string> seen;
    for (const auto& sheet : sheets) {
        const int nameChars = Biff8Writer::CharCount(sheet.name);
        if (nameChars == 0 || nameChars > kMaxNameChars ||
            sheet.name.find_first_of("[]:*?/\\") != std::string::npos) {
            error = "Invalid sheet name:" + sheet.name + "\n";
            return false;
        }
        for (const auto& other : seen)
            if (EqualNoCase(other, sheet.name)) {
                error = "Duplicate sheet name:" + sheet.name + "\n";
                return false;
            }
        seen.push_back(sheet.name);
        if (sheet.rows.size() > static_cast<std::size_t>(kMaxRows)) {
            error = "Sheet " + sheet.name + " has more than 65536 rows\n";
            return false;
        }
        for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
            const auto& row = sheet.rows[r];
            if (row.size() > static_cast<std::size_t>(kMaxColumns)) {
                error = "Sheet " + sheet.name + " has more than 256 columns in row " + std::to_string(r + 1) +
                        "\n";
                return false;
            }
            for (std::size_t c = 0; c < row.size(); ++c)
                if (Biff8Writer::CharCount(row[c]) > kMaxCellChars) {
                    error = "Cell text longer than 255 characters in sheet " + sheet.name + ", row " +
                            std::to_string(r + 1) + ", column " + std::to_string(c + 1) + "\n";
                    return false;
                }
        }
    }
    return true;
}

bool Workbook::Save(const std::string& path) {
    if (!loaded_) {
        error_ = path + " is not a workbook that can be read; it is left unchanged\n";
        return false;
    }
    std::string error;
    if (!Check(error)) {
        error_ = error;
        return false;
    }
    std::vector<WorkbookSheet> written = sheets;
    if (written.empty())
        written.push_back({"Sheet1", {}});
    const std::string stream = Biff8Writer::Build(written);
    if (!replaceFile(path, [&](std::FILE* f) { return WriteContainer(f, path, stream); })) {
        error_ = "Error writing workbook " + path + "\n";
        return false;
    }
    error_.clear();
    return true;
}
