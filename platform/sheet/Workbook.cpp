#include "platform/sheet/Workbook.h"

#include "platform/files/ReplaceFile.h"
#include "platform/sheet/Biff8Book.h"
#include "platform/sheet/Biff8Writer.h"
#include "platform/sheet/CompoundDocument.h"

#include <freexl.h>

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace {

// Streams below 4096 bytes go into the container's small-block stream, which some spreadsheet
// programs refuse for the Workbook stream; FreeXL misreads a stream of exactly 4096 bytes when
// the container holds small streams as well. Shorter streams are padded with empty records.
constexpr std::size_t kMinStreamSize = 4100;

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

} // namespace

// The file as Load found it: its container, its Workbook stream taken apart, the sheets as read,
// and why it cannot be written again when that is so.
struct Workbook::Source {
    CompoundDocument document;
    Biff8Book book;
    std::vector<WorkbookSheet> read;
    std::string keepError;
};

Workbook::Workbook() = default;
Workbook::~Workbook() = default;

bool Workbook::Load(const std::string& path) {
    sheets.clear();
    error_.clear();
    source_.reset();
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
    auto source = std::make_unique<Source>();
    std::string& why = source->keepError;
    const CompoundDocument::Entry* stream = nullptr;
    if (!source->document.Read(path))
        why = "its container cannot be read whole";
    else if (!(stream = source->document.Stream("Workbook")))
        why = "it is not an Excel 97-2003 (BIFF8) workbook";
    else
        source->book.Parse(stream->data, why);
    if (why.empty()) {
        // FreeXL lists every sheet entry, or only the worksheets; either way in the file's order.
        const auto& entries = source->book.sheets();
        const bool all = entries.size() == read.size();
        std::vector<WorkbookSheet> mapped;
        std::size_t next = 0;
        for (const auto& entry : entries) {
            mapped.push_back({entry.name, {}});
            if (all || entry.type == 0) {
                if (next == read.size() || read[next].name != entry.name)
                    break;
                mapped.back().rows = std::move(read[next++].rows);
            }
        }
        if (next == read.size() && mapped.size() == entries.size())
            read = std::move(mapped);
        else
            why = "its sheets cannot be matched with the sheets read from it";
    }
    sheets = read;
    source->read = std::move(read);
    source_ = std::move(source);
    loaded_ = true;
    return true;
}
WorkbookSheet* Workbook::Find(std::string_view name) {
    for (auto& sheet : sheets)
        if (EqualNoCase(sheet.name, name))
            return &sheet;
    return nullptr;
}

bool Workbook::Check(const std::vector<const WorkbookSheet*>& written, std::string& error) const {
    for (std::size_t i = 0; i < sheets.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (EqualNoCase(sheets[j].name, sheets[i].name)) {
                error = "Duplicate sheet name:" + sheets[i].name + "\n";
                return false;
            }
    for (const WorkbookSheet* sheet : written) {
        const int nameChars = Biff8Writer::CharCount(sheet->name);
        if (nameChars == 0 || nameChars > kMaxNameChars ||
            sheet->name.find_first_of("[]:*?/\\") != std::string::npos) {
            error = "Invalid sheet name:" + sheet->name + "\n";
            return false;
        }
        if (sheet->rows.size() > static_cast<std::size_t>(kMaxRows)) {
            error = "Sheet " + sheet->name + " has more than 65536 rows\n";
            return false;
        }
        for (std::size_t r = 0; r < sheet->rows.size(); ++r) {
            const auto& row = sheet->rows[r];
            if (row.size() > static_cast<std::size_t>(kMaxColumns)) {
                error = "Sheet " + sheet->name + " has more than 256 columns in row " +
                        std::to_string(r + 1) + "\n";
                return false;
            }
            for (std::size_t c = 0; c < row.size(); ++c)
                if (Biff8Writer::CharCount(row[c]) > kMaxCellChars) {
                    error = "Cell text longer than 255 characters in sheet " + sheet->name + ", row " +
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
    const std::size_t before = source_ ? source_->read.size() : 0;
    auto cannotKeep = [&](const std::string& why) {
        error_ =
            path + " cannot be written without losing what it holds: " + why + "; it is left unchanged\n";
        return false;
    };
    if (sheets.size() < before)
        return cannotKeep("its sheets would be removed");
    const WorkbookSheet empty{"Sheet1", {}};
    std::vector<const WorkbookSheet*> all;
    for (const auto& sheet : sheets)
        all.push_back(&sheet);
    if (!source_ && all.empty())
        all.push_back(&empty);
    std::vector<Biff8Book::Out> out;
    std::vector<const WorkbookSheet*> written;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const bool kept =
            i < before && all[i]->name == source_->read[i].name && all[i]->rows == source_->read[i].rows;
        out.push_back({i < before ? static_cast<int>(i) : -1, kept ? nullptr : all[i]});
        if (!kept)
            written.push_back(all[i]);
    }
    std::string error;
    if (!Check(written, error)) {
        error_ = error;
        return false;
    }
    if (source_ && written.empty()) {
        error_.clear();
        return true;
    }
    if (source_ && !source_->keepError.empty())
        return cannotKeep(source_->keepError);

    std::string stream;
    std::string why;
    if (!(source_ ? source_->book : Biff8Book()).Compose(out, stream, why))
        return cannotKeep(why);
    if (stream.size() <= 4096)
        stream.resize(kMinStreamSize, '\0');
    CompoundDocument document;
    if (source_)
        document = source_->document;
    if (CompoundDocument::Entry* entry = document.Stream("Workbook"))
        entry->data = std::move(stream);
    else
        document.root.children.push_back({"Workbook", false, {}, std::move(stream), {}});
    if (!replaceFile(path, [&](std::FILE* f) { return document.Write(f, path); })) {
        error_ = "Error writing workbook " + path + "\n";
        return false;
    }
    error_.clear();
    return true;
}
