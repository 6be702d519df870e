/*
 * Holds a table in memory, loaded from one sheet of an .xls workbook or from a delimited text
 * file, and writes it back. Each row is kept in m_rows as one joined string, split when read and
 * joined again when changed; row 1 is the header, also kept split in m_header. Row and cell edits
 * end in AddRow or AppendRowText, which commit at once unless BeginTransaction has put that off
 * until Commit. Reading without a row number walks on from m_currentRow. Several methods share
 * m_scratchRow as their work row, so its content does not outlast the next call.
 */
#include "review/CSheetFile.h"

#include "common/CUtils.h"
#include "platform/files/ReplaceFile.h"
#include "platform/sheet/Workbook.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// The separator of stored rows of a workbook; it never reaches the file.
const char* const kSheetSeparator = ",;.?";
const char* const kBackupSheet = "CSpreadSheetBackup";

// Reports the first name that occurs again later; A, B, B, A gives A. The comparison is exact, so
// case counts and two empty names are duplicates.
bool HasDuplicate(const std::vector<std::string>& names, std::string& duplicate) {
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            if (names[i] == names[j]) {
                duplicate = names[i];
                return true;
            }
    return false;
}

std::string DuplicateText(const std::string& name) {
    return "Duplicate header row field:" + name + "\n";
}

// Rows made up of empty strings count as no content, so a commit may fill such a sheet. A single
// space does count as content.
bool HasCells(const WorkbookSheet& sheet) {
    return std::any_of(sheet.rows.begin(), sheet.rows.end(), [](const auto& row) {
        return std::any_of(row.begin(), row.end(), [](const auto& c) { return !c.empty(); });
    });
}

// Caps instead of wrapping: 40000 becomes 32767, where a plain cast would give a negative column
// count.
std::int16_t Narrow(std::size_t n) {
    return static_cast<std::int16_t>(std::min<std::size_t>(n, INT16_MAX));
}

// What changes when a file is written or replaced: device, inode, size and time of change.
std::string FileStamp(const std::string& path) {
    struct stat st {};
    // Two failed calls give equal stamps, so a file absent both times counts as unchanged.
    if (::stat(path.c_str(), &st) != 0)
        return "none";
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) +
           ":" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
           std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

} // namespace

// The ending of the name decides the kind of file and with it the meaning of the second argument:
// a sheet name for .xls in either case, the field separator for anything else. A name shorter than
// four characters is taken as text.
CSheetFile::CSheetFile(const std::string& fileName, const std::string& sheetOrSeparator, bool backup)
    : m_backup(backup), m_fileName(fileName) {
    std::string tail = fileName.size() >= 4 ? fileName.substr(fileName.size() - 4) : "";
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    m_spreadsheet = tail == ".xls";
    if (m_spreadsheet) {
        m_sheetName = sheetOrSeparator;
        m_separator = kSheetSeparator;
    } else {
        m_separator = sheetOrSeparator;
    }
    // Only a table that was really loaded is backed up; a new file or sheet has nothing to copy.
    if (Load() && m_backup && m_exists)
        WriteBackup();
}

CSheetFile::~CSheetFile() = default;

// A workbook's copy is written by the next commit, together with the table, so that the
// workbook is written once; a text file's copy is written at once beside it.
void CSheetFile::WriteBackup() {
    // A failed copy only switches the backup off; the table stays usable. With m_backup false,
    // CommitWorkbook ignores rows that TableRows may have left half collected.
    if (m_spreadsheet) {
        if (!TableRows(m_backupRows))
            m_backup = false;
    } else {
        const std::string file = m_fileName;
        // Commit writes to m_fileName, so the name is swapped for the call and put back whether or
        // not it succeeds: marks.csv is copied to marks.csv.bak.
        m_fileName = file + ".bak";
        if (!Commit())
            m_backup = false;
        m_fileName = file;
    }
}

// The table as workbook rows, header first; false when a row is wider than the header.
bool CSheetFile::TableRows(std::vector<std::vector<std::string>>& rows) {
    // The header comes from m_header, so the loop starts at index 1, the second row. On false,
    // rows holds only the part collected so far and must not be used.
    rows = {m_header};
    for (std::int32_t k = 1; k < m_rowCount; ++k) {
        auto fields = Split(m_rows[static_cast<std::size_t>(k)]);
        if (fields.size() > m_header.size()) {
            m_lastError = "Number of columns to be added cannot be greater than the number of fields\n";
            return false;
        }
        rows.push_back(std::move(fields));
    }
    return true;
}

// With a comma as separator, the values a and b become "a","b". The quotes let Split tell a
// separator between fields from one inside a value. An empty list gives an empty text.
std::string CSheetFile::Join(const std::vector<std::string>& values) const {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i ? m_separator : std::string()) + "\"" + values[i] + "\"";
    return text;
}

// One blank field per known column, so the row has the table's present width. The blank is a space
// in a workbook and an empty text otherwise.
std::string CSheetFile::NullRow() const {
    return Join(std::vector<std::string>(static_cast<std::size_t>(std::max<std::int16_t>(m_columnCount, 0)),
                                         m_spreadsheet ? " " : ""));
}

std::vector<std::string> CSheetFile::Split(const std::string& text) const {
    const std::string quoted = "\"" + m_separator + "\"";
    // Fully quoted rows are cut at quote, separator, quote, so a bare separator inside a value
    // survives: "a,b","c" is cut into "a,b and c", and dropping the outer quotes leaves a,b and c.
    // The check on the last field is needed because pop_back on an empty string is undefined.
    if (!m_separator.empty() && text.find(quoted) != std::string::npos) {
        auto fields = CUtils::SplitToList(text, quoted);
        fields.front().erase(0, 1);
        if (!fields.back().empty())
            fields.back().pop_back();
        return fields;
    }
    // Rows of a text file may come without quotes; these are cut at the bare separator.
    if (!m_separator.empty() && text.find(m_separator) != std::string::npos)
        return CUtils::SplitToList(text, m_separator);
    std::string field = text;
    // A lone field loses its quotes only when they are its first and last characters and no other
    // quote comes before or after them. If the text is a single quote, the erase leaves nothing,
    // hence the second check. An empty text gives one empty field, not an empty list.
    if (!field.empty() && field.find('"') == 0 && field.rfind('"') == field.size() - 1) {
        field.erase(0, 1);
        if (!field.empty())
            field.pop_back();
    }
    return {field};
}

// The old table is cleared before the file is touched, so a failed load leaves no rows rather than
// the earlier ones.
bool CSheetFile::Load() {
    m_rows.clear();
    m_header.clear();
    m_rowCount = 0;
    m_columnCount = 0;
    return m_spreadsheet ? LoadWorkbook() : LoadText();
}

bool CSheetFile::LoadWorkbook() {
    m_book.reset();
    // Taken before reading: if the file changes during the load, the stamp is already out of date
    // and the next commit reads the file again.
    const std::string stamp = FileStamp(m_fileName);
    auto loaded = std::make_unique<Workbook>();
    if (!loaded->Load(m_fileName, {m_sheetName, kBackupSheet})) {
        m_lastError = loaded->error();
        return false;
    }
    m_book = std::move(loaded);
    m_bookStamp = stamp;
    const WorkbookSheet* sheet = m_book->Find(m_sheetName);
    // A workbook without the sheet has no table to load, and m_lastError is not set for it. m_book
    // is kept, so a later commit can add the sheet to it.
    if (!sheet)
        return false;
    std::size_t width = 0;
    for (const auto& row : sheet->rows)
        width = std::max(width, row.size());
    // The widest row sets the width, not the header. With width 3 and a first row holding only No,
    // the header becomes No, F2, F3.
    m_columnCount = Narrow(width);
    if (width != 0) {
        m_exists = true;
        // Columns without a name get the names a spreadsheet query gives them.
        m_header = sheet->rows.front();
        m_header.resize(width);
        for (std::size_t c = 0; c < width; ++c)
            if (m_header[c].empty())
                m_header[c] = "F" + std::to_string(c + 1);
        for (std::size_t r = 0; r < sheet->rows.size(); ++r) {
            // Row 1 is stored with the completed names so that m_rows and m_header agree. Shorter
            // rows are filled with empty cells up to the width.
            auto cells = r == 0 ? m_header : sheet->rows[r];
            cells.resize(width);
            m_rows.push_back(Join(cells));
        }
        m_rowCount = static_cast<std::int32_t>(m_rows.size());
    }
    m_currentRow = 1;
    return true;
}

bool CSheetFile::LoadText() {
    // Opened as binary and cut by hand, so lines ending in \r\n and in \n alone are both accepted.
    std::ifstream in(m_fileName, std::ios::binary);
    if (!in) {
        m_lastError = "Error in opening file\n";
        return false;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string text = CUtils::DecodeLegacyText(bytes);
    std::size_t start = 0;
    // A final line break adds no empty row, because the loop stops once start reaches the end.
    // Blank lines in between do stay as rows and keep the numbering.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        m_rows.push_back(std::move(line));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Must be set before the loop below, since ReadRow refuses rows beyond m_rowCount.
    m_rowCount = static_cast<std::int32_t>(m_rows.size());
    m_currentRow = 1;
    for (std::int32_t r = 1; r <= m_rowCount; ++r) {
        ReadRow(m_scratchRow, r);
        if (r == 1)
            m_header = m_scratchRow;
        m_columnCount = std::max(m_columnCount, Narrow(m_scratchRow.size()));
    }
    m_exists = m_columnCount != 0;
    return true;
}

// From here on row and cell edits change only the memory; Commit writes them together and Revert
// drops them. UpdateRows and dropping a workbook sheet still write to the file at once.
void CSheetFile::BeginTransaction() {
    m_transaction = true;
}

bool CSheetFile::CommitUnlessInTransaction() {
    return m_transaction || Commit();
}

bool CSheetFile::Commit() {
    // The transaction ends only on success, so after a failure further edits are still collected
    // and Commit can be called again.
    if (!(m_spreadsheet ? CommitWorkbook() : CommitText()))
        return false;
    m_transaction = false;
    return true;
}

// The workbook Load read, when the file has not changed since; otherwise the file read again.
// Either way it is the caller's alone: a commit changes its sheets.
std::unique_ptr<Workbook> CSheetFile::LoadedOrFreshWorkbook() {
    // Moving the book out leaves m_book empty, so the commit after this one reads the file again
    // instead of meeting sheets that this one altered. The result of the fresh load is not tested
    // here; CommitWorkbook looks at error().
    std::unique_ptr<Workbook> book = std::move(m_book);
    if (book && m_bookStamp == FileStamp(m_fileName))
        return book;
    book = std::make_unique<Workbook>();
    book->Load(m_fileName, {m_sheetName, kBackupSheet});
    return book;
}

bool CSheetFile::CommitWorkbook() {
    // All checks come before Save, so a refused commit leaves the file as it was. The other sheets
    // of the book are written back with it.
    const std::unique_ptr<Workbook> loaded = LoadedOrFreshWorkbook();
    Workbook& book = *loaded;
    if (!book.error().empty()) {
        m_lastError = book.error();
        return false;
    }
    if (m_header.empty()) {
        m_lastError = "No header row. Add header row first\n";
        return false;
    }
    WorkbookSheet* sheet = book.Find(m_sheetName);
    const bool hasCells = sheet && HasCells(*sheet);
    // The table was loaded from this sheet or saved to it, yet the file no longer has it.
    if (m_exists && !sheet) {
        m_lastError = "Sheet " + m_sheetName + " does not exist\n";
        return false;
    }
    // The table is new here, but the sheet already holds cells that would be overwritten. An empty
    // sheet, such as DropSheet leaves, is accepted and filled.
    if (!m_exists && hasCells) {
        m_lastError = "Sheet " + m_sheetName + " already exists\n";
        return false;
    }
    std::vector<std::vector<std::string>> rows;
    if (!TableRows(rows))
        return false;
    if (sheet)
        sheet->rows = std::move(rows);
    else
        book.sheets.push_back({m_sheetName, std::move(rows)});
    // The backup copy of the loaded table, unless an earlier one is still there.
    bool backupWritten = false;
    if (m_backup && !m_backupRows.empty()) {
        WorkbookSheet* copy = book.Find(kBackupSheet);
        if (copy && HasCells(*copy)) {
            m_backup = false;
        } else {
            if (!copy) {
                book.sheets.push_back({kBackupSheet, {}});
                copy = &book.sheets.back();
            }
            copy->rows = m_backupRows;
            backupWritten = true;
        }
    }
    if (!book.Save(m_fileName)) {
        m_lastError = book.error();
        return false;
    }
    // Cleared only after a successful save, so that a failed commit still has the backup rows for
    // the next attempt.
    if (backupWritten || !m_backup)
        m_backupRows.clear();
    // After the first save the table counts as existing, and from then on a commit expects to find
    // the sheet.
    if (!m_exists) {
        m_columnCount = Narrow(m_header.size());
        m_exists = true;
    }
    return true;
}

bool CSheetFile::CommitText() {
    // The file starts with the UTF-8 byte order mark, then each row goes out as stored: rows
    // loaded without quotes and never changed stay without them, while rows that went through Join
    // are quoted. After one failed write the remaining rows are skipped and false is returned.
    const bool ok = replaceFile(m_fileName, [this](std::FILE* f) {
        bool written = std::fputs("\xEF\xBB\xBF", f) >= 0;
        for (const auto& row : m_rows)
            written = written && std::fwrite(row.data(), 1, row.size(), f) == row.size() &&
                      std::fputs("\r\n", f) >= 0;
        return written;
    });
    if (!ok)
        m_lastError = "Error writing file\n";
    return ok;
}

bool CSheetFile::Revert() {
    // Load has already emptied the table when it fails, and the transaction then stays open.
    if (!Load()) {
        m_lastError = "Error in returning to previous state\n";
        return false;
    }
    m_transaction = false;
    return true;
}

// A row after the last one: null rows up to row (row 0: at the end, keeping the current row),
// then the text, then the commit unless in transaction.
bool CSheetFile::AppendRowText(const std::string& text, std::int32_t row) {
    std::int32_t kept = 0;
    // With 3 rows and row 6, AppendNullRows adds rows 4 and 5, the text becomes row 6 and the
    // count ends at 6. With row 0, the text becomes row 4 and m_currentRow gets its old value
    // back, so a sequential read is not disturbed. Either way m_rowCount must end equal to the
    // size of m_rows.
    if (row > m_rowCount) {
        AppendNullRows(row);
    } else {
        row = 0;
        kept = m_currentRow;
        m_currentRow = m_rowCount;
    }
    ++m_currentRow;
    m_rows.push_back(text);
    if (row == 0) {
        m_rowCount = m_currentRow;
        m_currentRow = kept;
    } else {
        m_rowCount = std::max(m_rowCount, row);
    }
    return CommitUnlessInTransaction();
}

void CSheetFile::AppendNullRows(std::int32_t row) {
    m_currentRow = m_rowCount;
    const std::string nullRow = NullRow();
    // Stops before row itself, which the caller adds; if row directly follows the last one,
    // nothing is filled in.
    for (std::int32_t r = m_rowCount + 1; r < row; ++r) {
        m_rows.push_back(nullRow);
        ++m_currentRow;
    }
    m_rowCount = std::max(m_rowCount, row - 1);
}

// Row 1 is the header, 0 or less appends, a row inside the table is replaced or pushed down, and
// one beyond the end is reached through null rows. A failed commit returns false but leaves the
// change in memory until Revert.
bool CSheetFile::AddRow(const std::vector<std::string>& values, std::int32_t row, bool replace) {
    if (row < 0)
        row = 0;
    if (row == 1) {
        if (m_spreadsheet) {
            std::string duplicate;
            if (HasDuplicate(values, duplicate)) {
                m_lastError = DuplicateText(duplicate);
                return false;
            }
            // A narrower header would leave existing rows with more fields than names, and
            // TableRows refuses such rows at commit.
            if (values.size() < static_cast<std::size_t>(m_columnCount)) {
                m_lastError =
                    "Number of columns in new header row cannot be less than the number of columns in "
                    "previous header row";
                return false;
            }
            m_columnCount = Narrow(values.size());
        }
        // Set before the width check below, so a header is measured against itself. Without
        // replace, the old header moves down and becomes data row 2.
        m_header = values;
    } else if (m_spreadsheet && m_columnCount == 0) {
        m_lastError = "No header row. Add header row first\n";
        return false;
    }
    if (m_spreadsheet && values.size() > m_header.size()) {
        m_lastError = "Number of columns to be added cannot be greater than the number of fields\n";
        return false;
    }
    // Text rows may have any width and the widest one counts; a workbook's width changes only with
    // its header.
    if (!m_spreadsheet)
        m_columnCount = std::max(m_columnCount, Narrow(values.size()));
    const std::string text = Join(values);

    if (row >= 1 && row <= m_rowCount) {
        const auto at = static_cast<std::size_t>(row - 1);
        if (replace) {
            m_rows[at] = text;
        } else {
            // Inserting at row 2 of 3 uses index 1: the old rows 2 and 3 become 3 and 4.
            m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at), text);
            ++m_rowCount;
        }
        return CommitUnlessInTransaction();
    }
    return AppendRowText(text, row);
}

// An existing header is either replaced or extended to the right; without a table, the names start
// one. Extending leaves the data rows as they are, so they have fewer fields than the header until
// filled.
bool CSheetFile::AddHeaders(const std::vector<std::string>& names, bool replace) {
    if (m_exists && replace)
        return AddRow(names, 1, true);
    if (m_exists) {
        if (!ReadRow(m_scratchRow, 1))
            return false;
        // Field names must be unique in a workbook only. This loop compares the new names with the
        // old; repeats among the new ones are caught by AddRow.
        if (m_spreadsheet)
            for (const auto& name : names)
                if (std::find(m_scratchRow.begin(), m_scratchRow.end(), name) != m_scratchRow.end()) {
                    m_lastError = DuplicateText(name);
                    return false;
                }
        m_scratchRow.insert(m_scratchRow.end(), names.begin(), names.end());
        if (!AddRow(m_scratchRow, 1, true)) {
            m_lastError = "Problems with adding headers\n";
            return false;
        }
        m_columnCount = std::max(m_columnCount, Narrow(m_scratchRow.size()));
        return true;
    }
    // Set first so that AddRow, which refuses a header narrower than m_columnCount, accepts this
    // one.
    m_columnCount = Narrow(names.size());
    if (!AddRow(names, 1, true))
        return false;
    m_rowCount = 1;
    return true;
}

bool CSheetFile::SetCell(const std::string& value, std::int16_t column, std::int32_t row) {
    if (column <= 0) {
        m_lastError = "Column cannot be zero\n";
        return false;
    }
    // With three header fields, column 5 is refused everywhere. Column 4 passes here because row 1
    // may grow by one; for an existing data row AddRow refuses it, for a new row the check further
    // down does.
    if (m_spreadsheet && static_cast<std::size_t>(column) > m_header.size() + 1) {
        m_lastError = "Cell column to be added cannot be greater than the number of fields\n";
        return false;
    }
    if (!m_spreadsheet)
        m_columnCount = std::max(m_columnCount, column);
    if (row >= 1 && row <= m_rowCount) {
        // The whole row is read, widened if needed and put back through AddRow, which also
        // commits. The read moves m_currentRow to the row after this one.
        if (!ReadRow(m_scratchRow, row))
            return false;
        if (m_scratchRow.size() < static_cast<std::size_t>(column))
            m_scratchRow.resize(static_cast<std::size_t>(column));
        m_scratchRow[static_cast<std::size_t>(column - 1)] = value;
        if (row == 1) {
            std::string duplicate;
            if (m_spreadsheet && HasDuplicate(m_scratchRow, duplicate)) {
                m_lastError = DuplicateText(duplicate);
                return false;
            }
            m_header = m_scratchRow;
        }
        return AddRow(m_scratchRow, row, true);
    }
    // A new row of a workbook holds no more fields than the header names; only the header row
    // itself grows by one column.
    if (m_spreadsheet && static_cast<std::size_t>(column) > m_header.size()) {
        m_lastError = m_header.empty()
                          ? "No header row. Add header row first\n"
                          : "Cell column to be added cannot be greater than the number of fields\n";
        return false;
    }
    // The new row gets the full table width, with blanks in the other fields. A row of 0 or less
    // puts it at the end.
    std::vector<std::string> fields(static_cast<std::size_t>(std::max(m_columnCount, column)),
                                    m_spreadsheet ? " " : "");
    fields[static_cast<std::size_t>(column - 1)] = value;
    return AppendRowText(Join(fields), row);
}

bool CSheetFile::SetCell(const std::string& value, const std::string& column, std::int32_t row,
                         bool letters) {
    const std::int16_t number = ColumnNumber(column, letters);
    // ColumnNumber returns 0 for an unknown column and has then already set m_lastError.
    return number != 0 && SetCell(value, number, row);
}

// Rows count from 1. A positive row is read directly; 0 or less reads the row at m_currentRow.
// Both then step on by one, so ReadRow with 1 and then with 0 gives rows 1 and 2. Running past the
// end that way returns false without a message, and on any failure fields is unchanged.
bool CSheetFile::ReadRow(std::vector<std::string>& fields, std::int32_t row) {
    if (row > m_rowCount) {
        m_lastError = "Desired row is greater than total number of rows in spreadsheet\n";
        return false;
    }
    if (row > 0)
        m_currentRow = row;
    else if (m_currentRow > m_rowCount || m_currentRow < 1)
        return false;
    fields = Split(m_rows[static_cast<std::size_t>(m_currentRow - 1)]);
    ++m_currentRow;
    return true;
}

bool CSheetFile::ReadColumn(std::vector<std::string>& fields, std::int16_t column) {
    if (column <= 0) {
        m_lastError = "Column cannot be zero\n";
        return false;
    }
    // ReadRow moves the position, so it is saved and restored on both ways out; a sequential read
    // can go on afterwards.
    const std::int32_t kept = m_currentRow;
    fields.clear();
    for (std::int32_t r = 1; r <= m_rowCount; ++r) {
        if (!ReadRow(m_scratchRow, r)) {
            m_currentRow = kept;
            m_lastError = "Error reading row\n";
            return false;
        }
        const auto c = static_cast<std::size_t>(column);
        // Rows too short for the column give an empty text, so fields has one entry per row, the
        // header's included.
        fields.push_back(c <= m_scratchRow.size() ? m_scratchRow[c - 1] : std::string());
    }
    m_currentRow = kept;
    return true;
}

bool CSheetFile::ReadColumn(std::vector<std::string>& fields, const std::string& column, bool letters) {
    const std::int16_t number = ColumnNumber(column, letters);
    return number != 0 && ReadColumn(fields, number);
}

bool CSheetFile::ReadCell(std::string& text, std::int16_t column, std::int32_t row) {
    if (column <= 0) {
        m_lastError = "Column cannot be zero\n";
        return false;
    }
    // As the position is restored, row 0 reads from the current row without stepping on.
    const std::int32_t kept = m_currentRow;
    if (!ReadRow(m_scratchRow, row)) {
        m_currentRow = kept;
        m_lastError = "Error reading row\n";
        return false;
    }
    m_currentRow = kept;
    const auto c = static_cast<std::size_t>(column);
    // A row without this column clears text and returns false but sets no message, unlike
    // ReadColumn, which takes it as an empty cell.
    if (m_scratchRow.size() < c) {
        text.clear();
        return false;
    }
    text = m_scratchRow[c - 1];
    return true;
}

bool CSheetFile::ReadCell(std::string& text, const std::string& column, std::int32_t row, bool letters) {
    const std::int16_t number = ColumnNumber(column, letters);
    return number != 0 && ReadCell(text, number, row);
}

bool CSheetFile::DropSheet() {
    // The two overloads call each other, but each only for the other kind of file, so they cannot
    // loop.
    if (m_spreadsheet) {
        if (!DropSheet(m_sheetName)) {
            m_lastError = "Error deleting sheet\n";
            return false;
        }
        return true;
    }
    m_rows.clear();
    m_header.clear();
    m_rowCount = 0;
    m_columnCount = 0;
    m_exists = false;
    // For a text file the commit writes no rows, only the byte order mark.
    return CommitUnlessInTransaction();
}

bool CSheetFile::DropSheet(const std::string& sheetName) {
    if (!m_spreadsheet)
        return DropSheet();
    // The sheet stays in the workbook, empty, as a dropped range leaves it.
    Workbook book;
    // Works on a book of its own and saves it at once, even within a transaction.
    if (!book.Load(m_fileName, {sheetName})) {
        m_lastError = book.error();
        return false;
    }
    WorkbookSheet* sheet = book.Find(sheetName);
    if (!sheet) {
        m_lastError = "Sheet " + sheetName + " does not exist\n";
        return false;
    }
    sheet->rows.clear();
    if (!book.Save(m_fileName)) {
        m_lastError = book.error();
        return false;
    }
    m_rows.clear();
    m_header.clear();
    m_rowCount = 0;
    m_columnCount = 0;
    return true;
}

// Compares the leading cells of each data row with oldValues and overwrites the leading cells of
// the matches. Old 7 and new 7, B turn the row 7, A, x into 7, B, x. Empty oldValues match every
// data row; no match is not an error.
bool CSheetFile::UpdateRows(const std::vector<std::string>& newValues,
                            const std::vector<std::string>& oldValues) {
    if (!m_spreadsheet) {
        m_lastError = "Function not available for text delimited file\n";
        return false;
    }
    Workbook book;
    if (!book.Load(m_fileName, {m_sheetName})) {
        m_lastError = book.error();
        return false;
    }
    WorkbookSheet* sheet = book.Find(m_sheetName);
    if (!sheet || sheet->rows.empty()) {
        m_lastError = "Sheet " + m_sheetName + " does not exist\n";
        return false;
    }
    if (newValues.size() > m_header.size() || oldValues.size() > m_header.size()) {
        m_lastError = "Number of columns to be added cannot be greater than the number of fields\n";
        return false;
    }
    for (std::size_t r = 1; r < sheet->rows.size(); ++r) {
        auto& row = sheet->rows[r];
        // std::equal and std::copy do not check the row's length, so it must first be long enough
        // for both lists.
        row.resize(std::max({row.size(), newValues.size(), oldValues.size()}));
        if (std::equal(oldValues.begin(), oldValues.end(), row.begin()))
            std::copy(newValues.begin(), newValues.end(), row.begin());
    }
    if (!book.Save(m_fileName)) {
        m_lastError = book.error();
        return false;
    }
    // Brings the memory in line with the file; edits not yet committed are lost here.
    return Load();
}

bool CSheetFile::ConvertToOtherFormat(const std::string& sheetOrSeparator) {
    // The new file stands beside the old one, with the last four characters of the name exchanged:
    // marks.csv gives marks.xls. The argument is the sheet name or separator of the new file.
    const std::string name = m_fileName.substr(0, m_fileName.size() >= 4 ? m_fileName.size() - 4 : 0) +
                             (m_spreadsheet ? ".csv" : ".xls");
    CSheetFile copy(name, sheetOrSeparator, false);
    // A target that already holds a table is not overwritten; this returns false without a
    // message.
    if (copy.ColumnCount() != 0)
        return false;
    auto fail = [&] {
        m_lastError = copy.GetLastError();
        return false;
    };
    if (m_spreadsheet) {
        // The transaction makes the text file be written once, not once per row.
        copy.BeginTransaction();
        for (std::int32_t r = 1; r <= m_rowCount; ++r)
            if (!ReadRow(m_scratchRow, r) || !copy.AddRow(m_scratchRow, r, false))
                return fail();
        return copy.Commit() || fail();
    }
    // A workbook refuses repeated field names, so such a header is replaced by numbers: No, Mark,
    // Mark gets the header 1, 2, 3. The conversion still succeeds, with the duplicate named in
    // m_lastError.
    bool duplicates = false;
    for (std::size_t i = 0; i < m_header.size(); ++i)
        for (std::size_t j = i + 1; j < m_header.size(); ++j)
            if (m_header[i] == m_header[j]) {
                m_lastError = DuplicateText(m_header[i]);
                duplicates = true;
            }
    std::vector<std::string> header = m_header;
    if (duplicates) {
        header.clear();
        // Counts to m_columnCount, the widest row, so that rows longer than the old header fit as
        // well.
        for (int c = 1; c <= m_columnCount; ++c)
            header.push_back(std::to_string(c));
    }
    if (!copy.AddHeaders(header, true))
        return fail();
    // With a numbered header the old one is kept as data: reading starts at row 1 and each row
    // lands one lower. Otherwise the header is already written and rows from 2 on keep their
    // numbers.
    const std::int32_t shift = duplicates ? 1 : 0;
    for (std::int32_t r = duplicates ? 1 : 2; r <= m_rowCount; ++r)
        if (!ReadRow(m_scratchRow, r) || !copy.AddRow(m_scratchRow, r + shift, false))
            return fail();
    return true;
}

// With letters, C gives 3 and AB gives 1 * 26 + 2 = 28. One or two letters are then never looked
// up as a field name: No gives 14 * 26 + 15 = 379. Other texts must match a header name exactly; 0
// means not found.
std::int16_t CSheetFile::ColumnNumber(const std::string& column, bool letters) {
    if (letters) {
        const std::string upper = CUtils::ToUpperAscii(column);
        const bool alpha =
            std::all_of(upper.begin(), upper.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        if (alpha && upper.size() == 1)
            return static_cast<std::int16_t>(upper[0] - 'A' + 1);
        if (alpha && upper.size() == 2)
            return static_cast<std::int16_t>((upper[0] - 'A' + 1) * 26 + (upper[1] - 'A' + 1));
    }
    const auto it = std::find(m_header.begin(), m_header.end(), column);
    if (it == m_header.end()) {
        m_lastError = "Invalid field name or column alphabet\n";
        return 0;
    }
    return Narrow(static_cast<std::size_t>(it - m_header.begin()) + 1);
}
