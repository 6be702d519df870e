// One table in one file, held in memory as rows of text: a sheet of an .xls workbook (any
// letter case of the extension) or, for any other name, a delimited text file. Rows, header
// included, are kept in stored row form: every field in double quotes, joined by the separator
// (",;.?" inside a workbook). Changes are written by Commit, at once unless BeginTransaction
// switched the transaction mode on. Failures return false and leave a text in GetLastError.
//
// Workbooks go through platform/sheet; a commit writes the workbook beside the old file and
// renames it over, so a failed commit leaves the file exactly as it was. Only the table's sheet
// and its backup copy are read, and only they are written; every other sheet of the workbook
// keeps its records. The workbook read by Load serves the first commit after it, unless the file
// changed in between, so that an export reads the file once. Text files are
// written in UTF-8 with a byte-order mark, the same way, and read with or without the mark,
// falling back to the Chinese code page (GB18030) for older files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Workbook;

class CSheetFile {
public:
    // sheetOrSeparator: the sheet name of a workbook, the field separator of a text file. With
    // backup on, an existing table is copied: to the sheet "CSpreadSheetBackup" of the same
    // workbook by the first commit, in the same write as the table (not when that sheet already
    // holds cells), or at once to the file name followed by ".bak".
    CSheetFile(const std::string& fileName, const std::string& sheetOrSeparator, bool backup);
    ~CSheetFile();
    CSheetFile(const CSheetFile&) = delete;
    CSheetFile& operator=(const CSheetFile&) = delete;

    void BeginTransaction();
    bool Commit();
    bool Revert();

    bool AddHeaders(const std::vector<std::string>& names, bool replace);
    // row 0 appends; a row beyond the end is reached through null rows.
    bool AddRow(const std::vector<std::string>& values, std::int32_t row = 0, bool replace = false);
    // A new row of a workbook takes a column up to the number of header names; only row 1 grows.
    bool SetCell(const std::string& value, std::int16_t column, std::int32_t row = 0);
    bool SetCell(const std::string& value, const std::string& column, std::int32_t row = 0,
                 bool letters = false);
    bool ReadRow(std::vector<std::string>& fields, std::int32_t row = 0);
    bool ReadColumn(std::vector<std::string>& fields, std::int16_t column);
    bool ReadColumn(std::vector<std::string>& fields, const std::string& column, bool letters = false);
    bool ReadCell(std::string& text, std::int16_t column, std::int32_t row = 0);
    bool ReadCell(std::string& text, const std::string& column, std::int32_t row = 0, bool letters = false);
    bool DropSheet();
    bool DropSheet(const std::string& sheetName);
    // Workbook only: in every data row whose first fields equal oldValues, the first fields
    // become newValues.
    bool UpdateRows(const std::vector<std::string>& newValues, const std::vector<std::string>& oldValues);
    // A copy in the other form beside the file: name less its last four characters plus ".csv"
    // (from a workbook) or ".xls" (from text), argument as for the constructor.
    bool ConvertToOtherFormat(const std::string& sheetOrSeparator);
    // Letters ("A" to "ZZ", any case) with letters set, else a header name; 0 when none.
    std::int16_t ColumnNumber(const std::string& column, bool letters);
    void GetHeaders(std::vector<std::string>& names) const { names = m_header; }
    std::int32_t RowCount() const { return m_rowCount; }
    std::int16_t ColumnCount() const { return m_columnCount; }
    bool Load();
    const std::string& GetLastError() const { return m_lastError; }

private:
    std::string Join(const std::vector<std::string>& values) const;
    std::string NullRow() const;
    std::vector<std::string> Split(const std::string& text) const;
    void AppendNullRows(std::int32_t row);
    bool AppendRowText(const std::string& text, std::int32_t row);
    bool CommitUnlessInTransaction();
    bool LoadWorkbook();
    bool LoadText();
    bool CommitWorkbook();
    bool CommitText();
    void WriteBackup();
    bool TableRows(std::vector<std::vector<std::string>>& rows);
    std::unique_ptr<Workbook> LoadedOrFreshWorkbook();

    bool m_exists = false;
    bool m_backup = false;
    bool m_spreadsheet = false;
    bool m_transaction = false;
    std::int32_t m_currentRow = 1;
    std::int32_t m_rowCount = 0;
    std::int16_t m_columnCount = 0;
    std::string m_sheetName;
    std::string m_fileName;
    std::string m_separator;
    std::string m_lastError;
    std::vector<std::string> m_scratchRow;
    std::vector<std::string> m_header;
    std::vector<std::string> m_rows;
    std::vector<std::vector<std::string>> m_backupRows; // the workbook copy the next commit writes
    std::unique_ptr<Workbook> m_book;                   // as Load read it, for the next commit
    std::string m_bookStamp;                            // the file as it was then
};
