#include "review/CSheetFile.h"

#include "SheetTestFolder.h"
#include "tests/support/WorkbookFixtures.h"
#include "tests/support/XlrdReadBack.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Rows = std::vector<std::vector<std::string>>;
using Fields = std::vector<std::string>;

std::string Repeat(const std::string& unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += unit;
    return out;
}

Rows ReadAll(CSheetFile& sheet) {
    Rows rows;
    Fields fields;
    for (int r = 1; r <= sheet.RowCount(); ++r) {
        EXPECT_TRUE(sheet.ReadRow(fields, r));
        rows.push_back(fields);
    }
    return rows;
}

// The text-row forms a delimited file may hold, with or without a byte-order mark, in UTF-8
// or in the Chinese code page.
TEST(CSheetFile, TextRowsReadBackAsFields) {
    SheetTestFolder folder;
    const Rows expected{{"a", "b", "c"}, {"a", "b"}, {"only"}, {""}};
    const std::string body = "\"a\",\"b\",\"c\"\r\na,b\r\n\"only\"\r\n\r\n";
    for (const std::string& bytes : {body, "\xEF\xBB\xBF" + body}) {
        SheetTestFolder::Write(folder.file("rows.csv"), bytes);
        CSheetFile sheet(folder.file("rows.csv"), ",", false);
        EXPECT_EQ(sheet.RowCount(), 4);
        EXPECT_EQ(sheet.ColumnCount(), 3);
        EXPECT_EQ(ReadAll(sheet), expected);
        Fields header;
        sheet.GetHeaders(header);
        EXPECT_EQ(header, expected[0]);
    }
    // "考生号","选择1" in GB18030.
    SheetTestFolder::Write(folder.file("old.txt"),
                           "\"\xBF\xBC\xC9\xFA\xBA\xC5\",\"\xD1\xA1\xD4\xF1\x31\"\r\n");
    CSheetFile old(folder.file("old.txt"), ",", false);
    EXPECT_EQ(ReadAll(old), (Rows{{"考生号", "选择1"}}));
    // A value holding quote, separator, quote cannot come back as one field.
    CSheetFile sheet(folder.file("new.csv"), ",", false);
    sheet.BeginTransaction();
    sheet.AddRow({"x\",\"y"}, 0);
    EXPECT_EQ(ReadAll(sheet), (Rows{{"x", "y"}}));
}

// Text files are written in UTF-8 with a byte-order mark and CR LF; with backup on, an
// existing file is first copied beside itself with ".bak" behind its name.
TEST(CSheetFile, TextFilesAreWrittenWithBomAndBackedUp) {
    SheetTestFolder folder;
    const std::string path = folder.file("x.csv");
    {
        CSheetFile sheet(path, ",", true);
        sheet.BeginTransaction();
        ASSERT_TRUE(sheet.AddHeaders({"考生号", "选择1"}, true));
        ASSERT_TRUE(sheet.AddRow({"001", "A"}));
        ASSERT_TRUE(sheet.Commit());
    }
    const std::string first = "\xEF\xBB\xBF\"考生号\",\"选择1\"\r\n\"001\",\"A\"\r\n";
    EXPECT_EQ(SheetTestFolder::Read(path), first);
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
    CSheetFile again(path, ",", true);
    EXPECT_EQ(SheetTestFolder::Read(path + ".bak"), first);
    ASSERT_TRUE(again.AddRow({"002", "B"})); // outside a transaction every change is written at once
    EXPECT_EQ(SheetTestFolder::Read(path), first + "\"002\",\"B\"\r\n");
}

// AddRow beyond the end reaches the row through null rows; row 0 appends and keeps the current row.
TEST(CSheetFile, RowsBeyondTheEndAndAppending) {
    SheetTestFolder folder;
    struct Case {
        std::string name;
        Fields null;
    };
    for (const Case& c : {Case{"t.csv", {"", ""}}, Case{"t.xls", {" ", " "}}}) {
        CSheetFile sheet(folder.file(c.name), "表", false);
        sheet.BeginTransaction();
        ASSERT_TRUE(sheet.AddHeaders({"h1", "h2"}, true));
        ASSERT_TRUE(sheet.AddRow({"r2", "x"}));
        ASSERT_TRUE(sheet.AddRow({"r5", "y"}, 5));
        EXPECT_EQ(sheet.RowCount(), 5);
        Fields fields;
        ASSERT_TRUE(sheet.ReadRow(fields, 2));
        ASSERT_TRUE(sheet.AddRow({"r6", "z"}, 0));
        ASSERT_TRUE(sheet.ReadRow(fields));
        EXPECT_EQ(fields, c.null) << "row 0 left the current row at 3";
        const Rows expected{{"h1", "h2"}, {"r2", "x"}, c.null, c.null, {"r5", "y"}, {"r6", "z"}};
        EXPECT_EQ(ReadAll(sheet), expected) << c.name;
        ASSERT_TRUE(sheet.Commit()) << sheet.GetLastError();
        CSheetFile back(folder.file(c.name), "表", false);
        EXPECT_EQ(ReadAll(back), expected) << c.name;
    }
    EXPECT_EQ(xlrdcheck::Dump(folder.file("t.xls")),
              xlrdcheck::Expected(
                  {{"表", {{"h1", "h2"}, {"r2", "x"}, {" ", " "}, {" ", " "}, {"r5", "y"}, {"r6", "z"}}}}));
}

// ".xls" in any letter case is a workbook, where a header may not hold a name twice; every other
// name is delimited text, where it may.
TEST(CSheetFile, WorkbookOrTextByNameAndDuplicateHeaders) {
    SheetTestFolder folder;
    CSheetFile book(folder.file("DUP.XLS"), "Sheet", false);
    EXPECT_FALSE(book.AddHeaders({"a", "b", "a"}, true));
    EXPECT_EQ(book.GetLastError(), "Duplicate header row field:a\n");
    // Names are only cell texts: brackets change nothing.
    ASSERT_TRUE(book.AddHeaders({"a]", "[b"}, true)) << book.GetLastError();
    EXPECT_EQ(xlrdcheck::Dump(folder.file("DUP.XLS")), xlrdcheck::Expected({{"Sheet", {{"a]", "[b"}}}}));
    EXPECT_FALSE(book.AddRow({"1", "2", "3"}));
    EXPECT_EQ(book.GetLastError(),
              "Number of columns to be added cannot be greater than the number of fields\n");

    for (const std::string name : {"dup.csv", "dup.txt", "x"}) {
        CSheetFile text(folder.file(name), ",", false);
        EXPECT_TRUE(text.AddHeaders({"a", "b", "a"}, true)) << name;
        EXPECT_EQ(SheetTestFolder::Read(folder.file(name)), "\xEF\xBB\xBF\"a\",\"b\",\"a\"\r\n");
    }
}

TEST(CSheetFile, ColumnsByLettersAndNames) {
    SheetTestFolder folder;
    CSheetFile sheet(folder.file("c.csv"), ",", false);
    sheet.BeginTransaction();
    sheet.AddHeaders({"考生号", "选择1", "ABC"}, true);
    const std::tuple<std::string, bool, int> cases[] = {
        {"iv", true, 256},   {"AA", true, 27}, {"a", true, 1},
        {"选择1", false, 2}, {"ABC", true, 3}, {"a", false, 0},
    };
    for (const auto& [text, letters, number] : cases)
        EXPECT_EQ(sheet.ColumnNumber(text, letters), number) << text;
    EXPECT_EQ(sheet.GetLastError(), "Invalid field name or column alphabet\n");

    ASSERT_TRUE(sheet.SetCell("9", "选择1", 3));
    ASSERT_TRUE(sheet.SetCell("改", "A", 1, true));
    std::string cell;
    EXPECT_TRUE(sheet.ReadCell(cell, "b", 3, true));
    EXPECT_EQ(cell, "9");
    EXPECT_FALSE(sheet.ReadCell(cell, 4, 1));
    EXPECT_FALSE(sheet.ReadCell(cell, 0, 1));
    EXPECT_EQ(sheet.GetLastError(), "Column cannot be zero\n");
    Fields column;
    ASSERT_TRUE(sheet.ReadColumn(column, "选择1"));
    EXPECT_EQ(column, (Fields{"选择1", "", "9"}));
    EXPECT_FALSE(sheet.ReadRow(column, 4));
    EXPECT_EQ(sheet.GetLastError(), "Desired row is greater than total number of rows in spreadsheet\n");
    EXPECT_FALSE(sheet.UpdateRows({"x"}, {"y"}));
    EXPECT_EQ(sheet.GetLastError(), "Function not available for text delimited file\n");
    ASSERT_TRUE(sheet.Commit());
    ASSERT_TRUE(sheet.DropSheet());
    EXPECT_EQ(SheetTestFolder::Read(folder.file("c.csv")), "\xEF\xBB\xBF");
    ASSERT_TRUE(sheet.Revert());
    EXPECT_EQ(sheet.RowCount(), 0);
}

// Workbook operations beside the exports: update, copy to text and back, drop.
TEST(CSheetFile, WorkbookUpdateConvertAndDrop) {
    SheetTestFolder folder;
    const std::string path = folder.file("ops.xls");
    CSheetFile sheet(path, "成绩", false);
    sheet.BeginTransaction();
    sheet.AddHeaders({"ksh", "score"}, true);
    sheet.AddRow({"1", "60"});
    sheet.AddRow({"2", "70"});
    ASSERT_TRUE(sheet.Commit());
    ASSERT_TRUE(sheet.UpdateRows({"2", "75"}, {"2", "70"}));
    EXPECT_EQ(ReadAll(sheet), (Rows{{"ksh", "score"}, {"1", "60"}, {"2", "75"}}));

    ASSERT_TRUE(sheet.ConvertToOtherFormat(";"));
    EXPECT_EQ(SheetTestFolder::Read(folder.file("ops.csv")),
              "\xEF\xBB\xBF\"ksh\";\"score\"\r\n\"1\";\"60\"\r\n\"2\";\"75\"\r\n");
    EXPECT_FALSE(sheet.ConvertToOtherFormat(";")) << "the copy exists already";

    // Text with a doubled header name becomes a workbook numbered 1, 2 with the names as data.
    SheetTestFolder::Write(folder.file("dup.txt"), "\"a\",\"a\"\r\n\"1\",\"2\"\r\n");
    CSheetFile text(folder.file("dup.txt"), ",", false);
    ASSERT_TRUE(text.ConvertToOtherFormat("副本"));
    EXPECT_EQ(text.GetLastError(), "Duplicate header row field:a\n");
    EXPECT_EQ(xlrdcheck::Dump(folder.file("dup.xls")),
              xlrdcheck::Expected({{"副本", {{"1", "2"}, {"a", "a"}, {"1", "2"}}}}));

    ASSERT_TRUE(sheet.DropSheet());
    EXPECT_EQ(sheet.RowCount(), 0);
    EXPECT_EQ(xlrdcheck::Dump(path), xlrdcheck::Expected({{"成绩", {}}}));
    EXPECT_FALSE(sheet.DropSheet("其他"));
    EXPECT_EQ(sheet.GetLastError(), "Sheet 其他 does not exist\n");
    CSheetFile missing(path, "其他", false);
    EXPECT_FALSE(missing.DropSheet());
    EXPECT_EQ(missing.GetLastError(), "Error deleting sheet\n");
}

// The sheet of the exports: read back by xlrd with its name, header and cells in row order; a
// second export keeps the first content in "CSpreadSheetBackup"; a cell over 255 characters
// fails the commit and leaves the file as it was.
TEST(CSheetFile, WorkbookExportReadsBackAndFailsWhole) {
    SheetTestFolder folder;
    const std::string path = folder.file("scan.xls");
    Rows first{{"考生号", "选择1", "选择2", "选择3"}};
    for (int i = 0; i < 300; ++i)
        first.push_back(
            {"44010" + std::to_string(1000 + i), "甲", i % 3 ? "AB" : "选项", Repeat("文", i % 5)});
    first.push_back({"长", Repeat("长", 255)});
    {
        CSheetFile sheet(path, "扫描结果", true);
        sheet.BeginTransaction();
        ASSERT_TRUE(sheet.AddHeaders(first[0], true));
        for (std::size_t r = 1; r < first.size(); ++r)
            ASSERT_TRUE(sheet.AddRow(first[r], 0));
        ASSERT_TRUE(sheet.Commit()) << sheet.GetLastError();
    }
    EXPECT_EQ(xlrdcheck::Dump(path), xlrdcheck::Expected({{"扫描结果", first}}));

    Rows second = first;
    second.push_back({"again"});
    {
        CSheetFile sheet(path, "扫描结果", true);
        sheet.BeginTransaction();
        ASSERT_TRUE(sheet.AddHeaders(first[0], true));
        ASSERT_TRUE(sheet.AddRow({"again"}, 0));
        ASSERT_TRUE(sheet.Commit()) << sheet.GetLastError();
    }
    // The loaded rows stay and the new ones follow; empty trailing cells come back as they went.
    for (auto& row : second)
        row.resize(4);
    EXPECT_EQ(xlrdcheck::Dump(path),
              xlrdcheck::Expected({{"扫描结果", second}, {"CSpreadSheetBackup", first}}));

    const std::string before = SheetTestFolder::Read(path);
    CSheetFile sheet(path, "扫描结果", true);
    sheet.BeginTransaction();
    ASSERT_TRUE(sheet.AddRow({"x", Repeat("长", 256)}, 0));
    EXPECT_FALSE(sheet.Commit());
    EXPECT_EQ(sheet.GetLastError(), path +
                                        ": cell text longer than 255 characters in sheet 扫描结果, row 304, "
                                        "column 2; it is left unchanged\n");
    EXPECT_EQ(SheetTestFolder::Read(path), before);
}

// Opening an existing workbook sheet with backup on writes nothing: the backup sheet comes with
// the next commit, in the same write, and a failed commit writes neither.
TEST(CSheetFile, WorkbookBackupComesWithTheCommit) {
    SheetTestFolder folder;
    const std::string path = folder.file("backup.xls");
    {
        CSheetFile sheet(path, "扫描结果", false);
        ASSERT_TRUE(sheet.AddHeaders({"考生号"}, true));
        ASSERT_TRUE(sheet.AddRow({"001"}));
    }
    const std::string before = SheetTestFolder::Read(path);
    CSheetFile sheet(path, "扫描结果", true);
    EXPECT_EQ(SheetTestFolder::Read(path), before);
    sheet.BeginTransaction();
    ASSERT_TRUE(sheet.AddRow({Repeat("长", 256)}));
    EXPECT_FALSE(sheet.Commit());
    EXPECT_EQ(SheetTestFolder::Read(path), before);
    ASSERT_TRUE(sheet.Revert());
    ASSERT_TRUE(sheet.AddRow({"002"})) << sheet.GetLastError();
    EXPECT_EQ(xlrdcheck::Dump(path), xlrdcheck::Expected({{"扫描结果", {{"考生号"}, {"001"}, {"002"}}},
                                                          {"CSpreadSheetBackup", {{"考生号"}, {"001"}}}}));
}

// A cell past the header's columns on a new or data row of a workbook is refused and leaves the
// table as it was, so that the commit still works; only the header row grows by a column.
TEST(CSheetFile, WorkbookCellPastTheHeader) {
    SheetTestFolder folder;
    const std::string path = folder.file("cells.xls");
    CSheetFile sheet(path, "成绩", false);
    sheet.BeginTransaction();
    ASSERT_TRUE(sheet.AddHeaders({"ksh", "score"}, true));
    ASSERT_TRUE(sheet.AddRow({"1", "60"}));
    const std::pair<std::int32_t, std::string> refused[] = {
        {0, "Cell column to be added cannot be greater than the number of fields\n"},
        {5, "Cell column to be added cannot be greater than the number of fields\n"},
        {2, "Number of columns to be added cannot be greater than the number of fields\n"},
    };
    for (const auto& [row, error] : refused) {
        EXPECT_FALSE(sheet.SetCell("x", 3, row)) << row;
        EXPECT_EQ(sheet.GetLastError(), error) << row;
        EXPECT_EQ(sheet.RowCount(), 2) << row;
    }
    ASSERT_TRUE(sheet.Commit()) << sheet.GetLastError();
    ASSERT_TRUE(sheet.SetCell("new", 3, 1)) << sheet.GetLastError();
    ASSERT_TRUE(sheet.SetCell("x", 3, 0)) << sheet.GetLastError();
    ASSERT_TRUE(sheet.Commit()) << sheet.GetLastError();
    EXPECT_EQ(xlrdcheck::Dump(path),
              xlrdcheck::Expected({{"成绩", {{"ksh", "score", "new"}, {"1", "60"}, {" ", " ", "x"}}}}));
    CSheetFile empty(folder.file("empty.xls"), "成绩", false);
    EXPECT_FALSE(empty.SetCell("x", 1, 0));
    EXPECT_EQ(empty.GetLastError(), "No header row. Add header row first\n");
}

// An ".xls" file that is not a workbook is never overwritten, and the error names it.
TEST(CSheetFile, FilesThatAreNotWorkbooksStayUnchanged) {
    SheetTestFolder folder;
    const std::string path = folder.file("list.xls");
    SheetTestFolder::Write(path, "考生号\t姓名\n");
    CSheetFile sheet(path, "扫描结果", true);
    EXPECT_EQ(sheet.GetLastError(), path + " is not a workbook that can be read; it is left unchanged\n");
    sheet.BeginTransaction();
    sheet.AddHeaders({"考生号"}, true);
    EXPECT_FALSE(sheet.Commit());
    EXPECT_EQ(sheet.GetLastError(), path + " is not a workbook that can be read; it is left unchanged\n");
    EXPECT_EQ(SheetTestFolder::Read(path), "考生号\t姓名\n");
}

// A commit into a folder that cannot be written fails and keeps the old file.
TEST(CSheetFile, CommitIntoReadOnlyFolderFails) {
    SheetTestFolder folder;
    std::filesystem::permissions(folder.dir(), std::filesystem::perms(0755));
    std::filesystem::create_directory(folder.file("ro"));
    const std::string path = folder.file("ro/x.csv");
    SheetTestFolder::Write(path, "\"old\"\r\n");
    CSheetFile sheet(path, ",", false);
    std::filesystem::permissions(folder.file("ro"), std::filesystem::perms(0555));
    // Folder permissions do not hold back root: write as nobody then.
    const bool root = ::geteuid() == 0;
    ASSERT_TRUE(!root || ::seteuid(65534) == 0);
    const bool added = sheet.AddRow({"new"}, 0);
    ASSERT_TRUE(!root || ::seteuid(0) == 0);
    EXPECT_FALSE(added);
    EXPECT_EQ(sheet.GetLastError(), "Error writing file\n");
    EXPECT_EQ(SheetTestFolder::Read(path), "\"old\"\r\n");
}

// An export into workbooks of other programs (a chart embedded in a worksheet, formulas, shared
// strings over CONTINUE records, a stale "Book" stream, cells in every record form): the first
// export adds its sheet, the second finds its rows and backs them up; every other sheet and
// stream keeps its records.
TEST(CSheetFile, ExportsTwiceIntoOtherProgramsWorkbooks) {
    namespace wf = workbookfixtures;
    SheetTestFolder folder;
    const std::string data = SHEET_TEST_DATA;
    ASSERT_TRUE(wf::WithStaleBook(OTHER_PROGRAM_XLS, OTHER_PROGRAM_XLS_BIFF7, folder.file("stale.xls")));
    ASSERT_TRUE(wf::WriteContainer(folder.file("records.xls"),
                                   {{"Workbook", wf::StreamWithSheet(wf::AllCellRecords())}}));
    const std::pair<std::string, std::vector<std::string>> books[] = {
        {data + "/chart.xls", {"数据"}},
        {data + "/cells.xls", {"扫描结果", "数值", "字符串"}},
        {folder.file("stale.xls"), {"成绩", "Notes"}},
        {folder.file("records.xls"), {"S"}},
    };
    const Rows first{{"考生号", "选择1"}, {"001", "A"}, {"002", "B"}};
    for (const auto& [original, kept] : books) {
        const std::string path = folder.file("export.xls");
        std::filesystem::copy_file(original, path, std::filesystem::copy_options::overwrite_existing);
        for (const Rows& rows : {first, Rows{{"003", "C"}}}) {
            CSheetFile sheet(path, "导出", true);
            sheet.BeginTransaction();
            ASSERT_TRUE(sheet.AddHeaders(first[0], true)) << original;
            for (std::size_t r = rows.size() == 1 ? 0 : 1; r < rows.size(); ++r)
                ASSERT_TRUE(sheet.AddRow(rows[r], 0)) << original;
            ASSERT_TRUE(sheet.Commit()) << original << sheet.GetLastError();
        }
        Rows both = first;
        both.push_back({"003", "C"});
        const std::string dump = xlrdcheck::Dump(path);
        const std::string own = xlrdcheck::Expected({{"导出", both}, {"CSpreadSheetBackup", first}});
        ASSERT_GE(dump.size(), own.size()) << original << dump;
        EXPECT_EQ(dump.substr(dump.size() - own.size()), own) << original;
        EXPECT_EQ(xlrdcheck::KeptDifferences(original, path, kept), "") << original;
    }
}

// Exporting into a sheet that holds formulas keeps their last values, as text, both in the
// rewritten sheet and in its backup.
TEST(CSheetFile, FormulaValuesStayInTheSheetAndItsBackup) {
    SheetTestFolder folder;
    const std::string path = folder.file("formulas.xls");
    std::filesystem::copy_file(std::string(SHEET_TEST_DATA) + "/cells.xls", path);
    const Rows values{{"考生号", "选择1", "选择2", "总分"},
                      {"001", "A", "B", "3"},
                      {"002", "A", "C", "甲乙"},
                      {"003", "B", "", "TRUE"},
                      {"004", "", "D", "#DIV/0!"},
                      {"005", "C", "A", "#N/A"}};
    CSheetFile sheet(path, "扫描结果", true);
    EXPECT_EQ(ReadAll(sheet), values);
    sheet.BeginTransaction();
    ASSERT_TRUE(sheet.AddHeaders(values[0], true));
    ASSERT_TRUE(sheet.AddRow({"006", "D"}, 0));
    ASSERT_TRUE(sheet.Commit()) << sheet.GetLastError();
    Rows rewritten = values;
    rewritten.push_back({"006", "D"});
    const std::string dump = xlrdcheck::Dump(path);
    EXPECT_EQ(dump.substr(0, dump.find("[数值]")), xlrdcheck::Expected({{"扫描结果", rewritten}}));
    const std::string backup = xlrdcheck::Expected({{"CSpreadSheetBackup", values}});
    EXPECT_EQ(dump.substr(dump.size() - std::min(dump.size(), backup.size())), backup);
    EXPECT_EQ(
        xlrdcheck::KeptDifferences(std::string(SHEET_TEST_DATA) + "/cells.xls", path, {"数值", "字符串"}),
        "");
}

// A commit writes into the workbook as it is then: a sheet another export added after this one
// was opened stays.
TEST(CSheetFile, CommitAfterAnotherWriterKeepsItsSheet) {
    SheetTestFolder folder;
    const std::string path = folder.file("shared.xls");
    CSheetFile first(path, "甲", true);
    {
        CSheetFile other(path, "乙", true);
        ASSERT_TRUE(other.AddHeaders({"考生号"}, true));
        ASSERT_TRUE(other.AddRow({"002"})) << other.GetLastError();
    }
    first.BeginTransaction();
    ASSERT_TRUE(first.AddHeaders({"考生号"}, true));
    ASSERT_TRUE(first.AddRow({"001"}));
    ASSERT_TRUE(first.Commit()) << first.GetLastError();
    EXPECT_EQ(xlrdcheck::Dump(path),
              xlrdcheck::Expected({{"乙", {{"考生号"}, {"002"}}}, {"甲", {{"考生号"}, {"001"}}}}));
}

} // namespace
