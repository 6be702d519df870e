#include "platform/sheet/Workbook.h"

#include "platform/sheet/Biff8Book.h"
#include "platform/sheet/Biff8Writer.h"
#include "platform/sheet/CellText.h"
#include "platform/sheet/CompoundDocument.h"

#include "tests/support/WorkbookFixtures.h"
#include "tests/support/XlrdReadBack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
namespace wf = workbookfixtures;

namespace {

using Rows = std::vector<std::vector<std::string>>;
const std::string kData = SHEET_TEST_DATA;

class WorkbookFile : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tessal_sheet_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    static std::string bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static xlrdcheck::Sheets asSheets(const std::vector<WorkbookSheet>& sheets) {
        xlrdcheck::Sheets out;
        for (const auto& s : sheets)
            out.emplace_back(s.name, s.rows);
        return out;
    }
    static std::string repeat(const std::string& unit, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += unit;
        return out;
    }
    fs::path dir;
};

// Chinese texts, a 255-character cell, empty cells inside rows and a string table long enough
// to spill into several CONTINUE records (with strings split across them) read back the same
// through our own reader and through xlrd.
TEST_F(WorkbookFile, SheetsReadBackThroughBothReaders) {
    Workbook book;
    ASSERT_TRUE(book.Load(file("new.xls")));
    EXPECT_TRUE(book.sheets.empty());
    WorkbookSheet results{"扫描结果", {{"考生号", "选择1", "选择2", "选择3"}}};
    for (int i = 0; i < 300; ++i)
        results.rows.push_back(
            {"2026" + std::to_string(100000 + i), "甲", i % 7 ? "AB" : "", "第" + std::to_string(i)});
    results.rows.push_back({"x", repeat("长", 255), "a\tb\\c"});
    WorkbookSheet many{"Long table", {}};
    for (int i = 0; i < 1500; ++i)
        many.rows.push_back({"row " + std::to_string(i) + " 中文字符串填充以跨越记录边界"});
    book.sheets = {results, many};
    ASSERT_TRUE(book.Save(file("new.xls"))) << book.error();

    EXPECT_EQ(xlrdcheck::Dump(file("new.xls")), xlrdcheck::Expected(asSheets(book.sheets)));
    Workbook again;
    ASSERT_TRUE(again.Load(file("new.xls"))) << again.error();
    ASSERT_EQ(again.sheets.size(), 2u);
    EXPECT_EQ(again.sheets[0].name, "扫描结果");
    EXPECT_EQ(again.sheets[0].rows, results.rows);
    EXPECT_EQ(again.sheets[1].rows, many.rows);
    ASSERT_NE(again.Find("long TABLE"), nullptr);
    EXPECT_EQ(again.Find("long TABLE")->name, "Long table");
    // New strings follow a table whose strings already run across records.
    WorkbookSheet more{"More", {}};
    for (int i = 0; i < 1500; ++i)
        more.rows.push_back({"more " + std::to_string(i) + " 追加的字符串"});
    again.sheets.push_back(more);
    ASSERT_TRUE(again.Save(file("new.xls"))) << again.error();
    EXPECT_EQ(xlrdcheck::Dump(file("new.xls")), xlrdcheck::Expected(asSheets({results, many, more})));
}

// Changing one sheet writes the others back with their names and cells.
TEST_F(WorkbookFile, UntouchedSheetsKeepNamesAndCells) {
    Workbook book;
    book.sheets = {{"一", {{"a", "b"}, {"1", "2"}}}, {"二", {{"x"}, {}, {"", "z"}}}};
    ASSERT_TRUE(book.Save(file("two.xls")));
    Workbook edit;
    ASSERT_TRUE(edit.Load(file("two.xls")));
    edit.Find("一")->rows = {{"new"}};
    edit.sheets.push_back({"三", {}});
    ASSERT_TRUE(edit.Save(file("two.xls")));
    EXPECT_EQ(xlrdcheck::Dump(file("two.xls")),
              xlrdcheck::Expected({{"一", {{"new"}}}, {"二", {{"x"}, {}, {"", "z"}}}, {"三", {}}}));
}

// Number cells of other programs' workbooks are read as text, and stay numbers in the file when
// another sheet is written.
TEST_F(WorkbookFile, NumberCellsReadAsTextStayNumbers) {
    Workbook book;
    book.sheets = {{"Sheet", {{"x", "y"}}}};
    ASSERT_TRUE(book.Save(file("number.xls")));
    // Turn the text cell B1 into the number 2.5 (an RK record, as spreadsheet programs write it).
    std::string data = bytes(file("number.xls"));
    const std::string cell("\xFD\x00\x0A\x00\x00\x00\x01\x00", 8);
    const auto at = data.find(cell);
    ASSERT_NE(at, std::string::npos);
    data.replace(at, 2, "\x7E\x02");
    data.replace(at + 10, 4, std::string("\x00\x00\x04\x40", 4));
    std::ofstream(file("number.xls"), std::ios::binary) << data;
    ASSERT_EQ(xlrdcheck::Dump(file("number.xls")), "[Sheet]\nx\t#2.5\n");

    Workbook other;
    ASSERT_TRUE(other.Load(file("number.xls")));
    EXPECT_EQ(other.sheets.at(0).rows, (std::vector<std::vector<std::string>>{{"x", "2.5"}}));
    other.sheets.push_back({"New", {{"n"}}});
    ASSERT_TRUE(other.Save(file("number.xls"))) << other.error();
    EXPECT_EQ(xlrdcheck::Dump(file("number.xls")), "[Sheet]\nx\t#2.5\n[New]\nn\n");
}

// A workbook made by another spreadsheet program (formulas =B2+B3 and =1/0, booleans, numbers,
// dates, a bold header, a second sheet with a 300-character cell and a custom number format)
// keeps every record of the sheets that are not written, after one save and after three.
TEST_F(WorkbookFile, OtherProgramsSheetsKeepEveryRecord) {
    const std::string path = file("other.xls");
    fs::copy_file(OTHER_PROGRAM_XLS, path);
    Workbook book;
    ASSERT_TRUE(book.Load(path)) << book.error();
    ASSERT_EQ(book.sheets.size(), 2u);
    EXPECT_EQ(book.sheets[0].name, "成绩");
    EXPECT_EQ(book.sheets[1].name, "Notes");
    EXPECT_EQ(Biff8Writer::CharCount(book.sheets[1].rows.at(0).at(0)), 300);
    std::vector<std::vector<std::string>> rows{{"考生号", "选择1"}, {"first", "A"}, {"长", "sum"}};
    book.sheets.push_back({"扫描结果", rows});
    ASSERT_TRUE(book.Save(path)) << book.error();
    EXPECT_EQ(xlrdcheck::KeptDifferences(OTHER_PROGRAM_XLS, path, {"成绩", "Notes"}), "");
    for (int i = 0; i < 2; ++i) {
        Workbook again;
        ASSERT_TRUE(again.Load(path)) << again.error();
        ASSERT_EQ(again.sheets.size(), 3u);
        EXPECT_EQ(again.sheets[2].rows, rows);
        rows.push_back({"row " + std::to_string(i)});
        again.sheets[2].rows = rows;
        ASSERT_TRUE(again.Save(path)) << again.error();
    }
    EXPECT_EQ(xlrdcheck::KeptDifferences(OTHER_PROGRAM_XLS, path, {"成绩", "Notes"}), "");
    EXPECT_EQ(xlrdcheck::Sections("cells", path)["扫描结果"],
              "0 0 1 '考生号' General\n0 1 1 '选择1' General\n"
              "1 0 1 'first' General\n1 1 1 'A' General\n"
              "2 0 1 '长' General\n2 1 1 'sum' General\n"
              "3 0 1 'row 0' General\n4 0 1 'row 1' General\n");

    EXPECT_EQ(xlrdcheck::Sections("records", path)["string index"], "ok\n");

    // Writing over the other program's first sheet keeps the second whole; the index of the
    // string table is rebuilt over the records the new strings take.
    Workbook first;
    ASSERT_TRUE(first.Load(path));
    first.sheets[0].rows = {{"replaced"}};
    WorkbookSheet many{"Many", {}};
    for (int i = 0; i < 2000; ++i)
        many.rows.push_back({"string " + std::to_string(i) + " 填充"});
    first.sheets.push_back(many);
    ASSERT_TRUE(first.Save(path)) << first.error();
    EXPECT_EQ(xlrdcheck::Sections("records", path)["string index"], "ok\n");
    Workbook back;
    ASSERT_TRUE(back.Load(path)) << back.error();
    EXPECT_EQ(back.sheets.back().rows, many.rows);
    EXPECT_EQ(xlrdcheck::KeptDifferences(OTHER_PROGRAM_XLS, path, {"Notes"}), "");
    EXPECT_EQ(xlrdcheck::Sections("cells", path)["成绩"], "0 0 1 'replaced' General\n");
    EXPECT_EQ(xlrdcheck::KeptDifferences(OTHER_PROGRAM_XLS, path, {"成绩"}),
              "records differ in sheet 成绩\ncells differ in 成绩\ngnumeric differ in 成绩\n");
}

// A workbook whose records cannot all be placed again, or a change that would drop a sheet, is
// refused with a text naming the file, and the file stays as it was.
TEST_F(WorkbookFile, WorkbooksThatCannotBeKeptAreRefused) {
    Workbook ours;
    ours.sheets = {{"Sheet", {{"x"}}}};
    ASSERT_TRUE(ours.Save(file("junk.xls")));
    // A record after the last sheet, where there is only padding.
    std::string data = bytes(file("junk.xls"));
    const std::string end("\x0A\x00\x00\x00\x00\x00", 6);
    const auto at = data.find(end, data.find(std::string("\x3E\x02\x12\x00", 4)));
    ASSERT_NE(at, std::string::npos);
    data.replace(at + 4, 1, "\x3C");
    std::ofstream(file("junk.xls"), std::ios::binary) << data;
    fs::copy_file(OTHER_PROGRAM_XLS, file("dropped.xls"));

    struct Case {
        std::string name;
        bool drop;
        std::string why;
    };
    const Case cases[] = {
        {"junk.xls", false, "it holds records outside its sheets"},
        {"dropped.xls", true, "its sheets would be removed"},
    };
    for (const auto& c : cases) {
        const std::string path = file(c.name);
        const std::string before = bytes(path);
        Workbook book;
        ASSERT_TRUE(book.Load(path)) << c.name << book.error();
        ASSERT_FALSE(book.sheets.empty()) << c.name;
        if (c.drop)
            book.sheets.pop_back();
        else
            book.sheets.push_back({"扫描结果", {{"x"}}});
        EXPECT_FALSE(book.Save(path)) << c.name;
        EXPECT_EQ(book.error(), path + " cannot be written without losing what it holds: " + c.why +
                                    "; it is left unchanged\n");
        EXPECT_TRUE(bytes(path) == before) << c.name;
    }
}

// A broken limit or a bad sheet name fails with a text and leaves the file as it was.
TEST_F(WorkbookFile, LimitsFailAndKeepTheFile) {
    Workbook book;
    book.sheets = {{"Sheet", {{"kept"}}}};
    ASSERT_TRUE(book.Save(file("limits.xls")));
    const std::string before = bytes(file("limits.xls"));
    struct Case {
        WorkbookSheet sheet;
        std::string error;
    };
    const Case cases[] = {
        {{"Sheet", {{"ok", repeat("长", 256)}}},
         "cell text longer than 255 characters in sheet Sheet, row 1, column 2"},
        {{"Sheet", {std::vector<std::string>(257, "c")}},
         "sheet Sheet would have more than 256 columns in row 1"},
        {{"Sheet", std::vector<std::vector<std::string>>(65537)},
         "sheet Sheet would have more than 65536 rows"},
        {{"a[1]", {}}, "invalid sheet name \"a[1]\""},
        {{repeat("n", 32), {}}, "invalid sheet name \"" + repeat("n", 32) + "\""},
        {{"", {}}, "invalid sheet name \"\""},
    };
    const std::string path = file("limits.xls");
    for (const auto& c : cases) {
        Workbook bad;
        bad.sheets = {c.sheet};
        EXPECT_FALSE(bad.Save(path));
        EXPECT_EQ(bad.error(), path + ": " + c.error + "; it is left unchanged\n");
    }
    Workbook twice;
    twice.sheets = {{"Same", {}}, {"SAME", {}}};
    EXPECT_FALSE(twice.Save(path));
    EXPECT_EQ(twice.error(), path + ": duplicate sheet name SAME; it is left unchanged\n");
    // The largest sheet the form allows is written, with more distinct texts than 16 bits count.
    Workbook full;
    full.sheets = {{"Sheet", std::vector<std::vector<std::string>>(65536)}};
    for (int r = 0; r < 65536; ++r)
        full.sheets[0].rows[r] = {"c" + std::to_string(r), "d" + std::to_string(r)};
    full.sheets[0].rows[0] = std::vector<std::string>(256, "h");
    EXPECT_TRUE(full.Save(file("full.xls"))) << full.error();
    Workbook back;
    ASSERT_TRUE(back.Load(file("full.xls")));
    EXPECT_EQ(back.sheets.at(0).rows.size(), 65536u);
    EXPECT_EQ(back.sheets.at(0).rows.at(0).size(), 256u);
    EXPECT_EQ(back.sheets.at(0).rows.at(65535), (std::vector<std::string>{"c65535", "d65535"}));
    EXPECT_EQ(bytes(file("limits.xls")), before);
}

// A Workbook stream cut anywhere is refused as a whole; one with a byte changed anywhere is
// taken apart and its cells read, or refused, never read past its end (the sanitizers watch).
TEST(Biff8Book, CutOrChangedStreams) {
    CompoundDocument document;
    ASSERT_TRUE(document.Read(OTHER_PROGRAM_XLS));
    ASSERT_NE(document.Stream("workbook"), nullptr);
    const std::string stream = document.Stream("workbook")->data;
    std::string why;
    Biff8Book book;
    ASSERT_TRUE(book.Parse(stream, why)) << why;
    ASSERT_EQ(book.sheets().size(), 2u);
    for (std::size_t cut = 0; cut < stream.size(); cut += 7) {
        EXPECT_FALSE(book.Parse(stream.substr(0, cut), why)) << cut;
        EXPECT_FALSE(why.empty()) << cut;
        EXPECT_TRUE(book.sheets().empty()) << cut;
    }
    for (std::size_t at = 0; at < stream.size(); ++at) {
        std::string changed = stream;
        changed[at] = static_cast<char>(~changed[at]);
        if (book.Parse(changed, why)) {
            std::string out;
            book.Compose({{0, nullptr}, {1, nullptr}}, out, why);
            std::vector<std::vector<std::string>> rows;
            for (std::size_t k = 0; k < book.sheets().size(); ++k)
                book.Cells(k, rows, why);
        }
    }
}

// A file that is not a workbook is never replaced.
TEST_F(WorkbookFile, FilesThatAreNotWorkbooksAreNeverReplaced) {
    const std::string path = file("notes.xls");
    { std::ofstream(path, std::ios::binary) << "考生号,选择1\n1,A\n"; }
    Workbook book;
    EXPECT_FALSE(book.Load(path));
    EXPECT_EQ(book.error(), path + " is not a workbook that can be read; it is left unchanged\n");
    book.sheets = {{"Sheet", {{"x"}}}};
    EXPECT_FALSE(book.Save(path));
    EXPECT_EQ(book.error(), path + " is not a workbook that can be read; it is left unchanged\n");
    EXPECT_EQ(bytes(path), "考生号,选择1\n1,A\n");
    // An empty file holds nothing to lose and becomes a workbook.
    std::ofstream(file("empty.xls")).close();
    Workbook empty;
    ASSERT_TRUE(empty.Load(file("empty.xls")));
    EXPECT_TRUE(empty.Save(file("empty.xls")));
    EXPECT_EQ(xlrdcheck::Dump(file("empty.xls")), "[Sheet1]\n");
    EXPECT_FALSE(book.Load(dir.string()));
}

// Every record form of a cell reads as the workbook shows it; a chart embedded in the sheet
// adds nothing, and a cell record that cannot be read refuses the workbook as damaged.
TEST_F(WorkbookFile, CellRecordsReadAsTheWorkbookShowsThem) {
    ASSERT_TRUE(
        wf::WriteContainer(file("cells.xls"), {{"Workbook", wf::StreamWithSheet(wf::AllCellRecords())}}));
    Workbook book;
    ASSERT_TRUE(book.Load(file("cells.xls"))) << book.error();
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].rows, wf::AllCellRows());

    const std::pair<const char*, std::string> damaged[] = {
        {"string number past the table", wf::Rec(0x00FD, wf::At(0, 0) + wf::U32(0))},
        {"MULRK whose last column does not match",
         wf::Rec(0x00BD, wf::U16(0) + wf::U16(0) + wf::U16(15) + wf::U32(2) + wf::U16(5))},
        {"text longer than its record", wf::Rec(0x0204, wf::At(0, 0) + wf::U16(10) + '\0' + "ab")},
        {"column 257", wf::Rec(0x0204, wf::At(0, 256) + wf::Str("x"))},
        {"short number", wf::Rec(0x0203, wf::At(0, 0) + "ab")},
    };
    for (const auto& [what, record] : damaged) {
        const std::string path = file("damaged.xls");
        ASSERT_TRUE(wf::WriteContainer(path, {{"Workbook", wf::StreamWithSheet(record)}}));
        Workbook bad;
        EXPECT_FALSE(bad.Load(path)) << what;
        EXPECT_EQ(bad.error(), path + " is damaged: a cell of sheet S cannot be read; it is left unchanged\n")
            << what;
    }
}

// Workbooks of another spreadsheet program: numbers, dates and times by their formats, booleans,
// errors and formula values; shared strings over CONTINUE records read as xlrd reads them.
TEST_F(WorkbookFile, OtherProgramsCellsReadAsTheyShow) {
    Workbook other;
    ASSERT_TRUE(other.Load(OTHER_PROGRAM_XLS)) << other.error();
    EXPECT_EQ(other.sheets.at(0).rows, (Rows{{"名称", "Value", "Flag", "Date"},
                                             {"first", "2.5", "TRUE", "2025-12-09"},
                                             {"second", "40", "FALSE", "2026-12-16"},
                                             {"sum", "42.5"},
                                             {"error", "#DIV/0!"},
                                             {"count", "-7"}}));
    EXPECT_EQ(other.sheets.at(1).rows.at(1), (std::vector<std::string>{"weight", "12.3456"}));

    const std::string cells = kData + "/cells.xls";
    Workbook book;
    ASSERT_TRUE(book.Load(cells)) << book.error();
    ASSERT_EQ(book.sheets.size(), 3u);
    EXPECT_EQ(book.sheets[0].rows, (Rows{{"考生号", "选择1", "选择2", "总分"},
                                         {"001", "A", "B", "3"},
                                         {"002", "A", "C", "甲乙"},
                                         {"003", "B", "", "TRUE"},
                                         {"004", "", "D", "#DIV/0!"},
                                         {"005", "C", "A", "#N/A"}}));
    EXPECT_EQ(book.sheets[1].rows, (Rows{{"1", "2", "3", "4", "-7", "123456789"},
                                         {"0.5", "1.25", "1.23", "0.1", "1e+20", "-2.75"},
                                         {"2025-12-09", "18:00:00", "2025-12-09 12:00:00", "1000000"},
                                         {"TRUE", "FALSE", "#N/A"},
                                         {},
                                         {"", "", "after blanks"}}));
    const std::string dump = xlrdcheck::Dump(cells);
    ASSERT_NE(dump.find("[字符串]"), std::string::npos) << dump;
    EXPECT_EQ(dump.substr(dump.find("[字符串]")), xlrdcheck::Expected({{"字符串", book.sheets[2].rows}}));
    EXPECT_EQ(book.sheets[2].rows.size(), 400u);
}

// Only the sheets asked for are read. The others keep their records when the workbook is written,
// take rows given to them, and cannot be renamed unread.
TEST_F(WorkbookFile, OnlyTheSheetsAskedForAreRead) {
    const std::string path = file("some.xls");
    fs::copy_file(OTHER_PROGRAM_XLS, path);
    Workbook book;
    ASSERT_TRUE(book.Load(path, {"NOTES", "扫描结果"})) << book.error();
    ASSERT_EQ(book.sheets.size(), 2u);
    EXPECT_TRUE(book.sheets[0].rows.empty());
    EXPECT_EQ(book.sheets[1].rows.size(), 2u);
    book.sheets.push_back({"扫描结果", {{"考生号"}}});
    ASSERT_TRUE(book.Save(path)) << book.error();
    EXPECT_EQ(xlrdcheck::KeptDifferences(OTHER_PROGRAM_XLS, path, {"成绩", "Notes"}), "");

    Workbook rename;
    ASSERT_TRUE(rename.Load(path, {}));
    rename.sheets[0].name = "改名";
    EXPECT_FALSE(rename.Save(path));
    EXPECT_EQ(rename.error(), path +
                                  " cannot be written without losing what it holds: the cells of sheet 成绩 "
                                  "were not read, so it cannot be renamed; it is left unchanged\n");
    Workbook replace;
    ASSERT_TRUE(replace.Load(path, {}));
    replace.sheets[0].rows = {{"new"}};
    ASSERT_TRUE(replace.Save(path)) << replace.error();
    EXPECT_EQ(xlrdcheck::Sections("cells", path)["成绩"], "0 0 1 'new' General\n");
    EXPECT_EQ(xlrdcheck::KeptDifferences(OTHER_PROGRAM_XLS, path, {"Notes"}), "");
}

// A stale "Book" stream beside "Workbook" is never read in its place and is kept byte for byte.
TEST_F(WorkbookFile, StaleBookStreamIsNeitherReadNorChanged) {
    const std::string path = file("stale.xls");
    ASSERT_TRUE(wf::WithStaleBook(OTHER_PROGRAM_XLS, OTHER_PROGRAM_XLS_BIFF7, path));
    const std::string before = file("before.xls");
    fs::copy_file(path, before);
    for (int i = 0; i < 2; ++i) {
        Workbook book;
        ASSERT_TRUE(book.Load(path)) << book.error();
        ASSERT_EQ(book.sheets.size(), 2u + i);
        EXPECT_EQ(book.sheets[0].rows.at(3), (std::vector<std::string>{"sum", "42.5"}));
        if (i == 1) {
            EXPECT_EQ(book.sheets[2].rows, (Rows{{"考生号"}}));
        }
        book.sheets.push_back({"导出" + std::to_string(i), {{"考生号"}}});
        ASSERT_TRUE(book.Save(path)) << book.error();
    }
    EXPECT_EQ(xlrdcheck::KeptDifferences(before, path, {"成绩", "Notes"}), "");
    EXPECT_NE(xlrdcheck::Sections("records", path)["stream Book"], "");

    // A file whose only workbook stream is named "Book" is read and written there.
    const std::string only = file("book.xls");
    ASSERT_TRUE(wf::WriteContainer(only, {{"Book", wf::StreamWithSheet(wf::AllCellRecords())}}));
    Workbook book;
    ASSERT_TRUE(book.Load(only)) << book.error();
    book.sheets.push_back({"导出", {{"考生号"}}});
    ASSERT_TRUE(book.Save(only)) << book.error();
    CompoundDocument written;
    ASSERT_TRUE(written.Read(only));
    ASSERT_EQ(written.root.children.size(), 1u);
    EXPECT_EQ(written.root.children[0].name, "Book");
    Workbook again;
    ASSERT_TRUE(again.Load(only)) << again.error();
    EXPECT_EQ(again.sheets.at(0).rows, wf::AllCellRows());
    EXPECT_EQ(again.sheets.at(1).rows, (Rows{{"考生号"}}));
}

// Files that cannot be read are refused by name with the reason, and stay as they were.
TEST_F(WorkbookFile, UnreadableFilesAreRefusedWithTheReason) {
    ASSERT_TRUE(wf::WithPasswordMarker(OTHER_PROGRAM_XLS, file("password.xls")));
    fs::copy_file(OTHER_PROGRAM_XLS_BIFF7, file("excel95.xls"));
    {
        const std::string bof = wf::U16(0x0000) + wf::U16(0x0010) + wf::U16(0);
        std::ofstream(file("excel4.xls"), std::ios::binary) << wf::Rec(0x0409, bof) + wf::Rec(0x000A, "");
        const std::string whole = bytes(OTHER_PROGRAM_XLS);
        std::ofstream(file("cut.xls"), std::ios::binary) << whole.substr(0, whole.size() / 2);
    }
    const std::pair<std::string, std::string> cases[] = {
        {"password.xls", "受密码保护 (it is protected by a password) and cannot be read"},
        {"excel95.xls", "is in an older Excel format (Excel 5.0/95), not Excel 97-2003"},
        {"excel4.xls", "is in an older Excel format (Excel 2.1 to 4.0), not Excel 97-2003"},
        {"cut.xls", "is damaged: its container cannot be read whole"},
    };
    for (const auto& [name, why] : cases) {
        const std::string path = file(name);
        const std::string was = bytes(path);
        Workbook book;
        EXPECT_FALSE(book.Load(path)) << name;
        EXPECT_EQ(book.error(), path + " " + why + "; it is left unchanged\n");
        book.sheets.push_back({"扫描结果", {{"x"}}});
        EXPECT_FALSE(book.Save(path)) << name;
        EXPECT_EQ(book.error(), path + " " + why + "; it is left unchanged\n");
        EXPECT_TRUE(bytes(path) == was) << name;
    }
}

// Which formats show dates and times, and how a number reads in each.
TEST(CellText, FormatsAndNumbers) {
    using K = CellText::Kind;
    const std::tuple<unsigned, std::string, bool, K> formats[] = {
        {0, "", false, K::Number},
        {14, "", false, K::Date},
        {20, "", false, K::Time},
        {22, "", false, K::DateTime},
        {31, "", false, K::Date}, // yyyy"年"m"月"d"日" in Chinese Excel
        {49, "", false, K::Number},
        {164, "General", true, K::Number},
        {164, "0.000\" kg\"", true, K::Number},
        {164, "[Red]#,##0.00_);(#,##0.00)", true, K::Number},
        {164, "yyyy\"年\"m\"月\"d\"日\"", true, K::Date},
        {164, "m/d/yy h:mm", true, K::DateTime},
        {164, "mm:ss", true, K::Time},
        {164, "[h]:mm", true, K::Time},
        {14, "0.00", true, K::Number}, // a FORMAT record overrides the built-in meaning
    };
    for (const auto& [id, code, hasCode, kind] : formats)
        EXPECT_EQ(CellText::FormatKind(id, code, hasCode), kind) << id << " " << code;

    const std::tuple<double, K, bool, std::string> numbers[] = {
        {40, K::Number, false, "40"},
        {-0.0, K::Number, false, "0"},
        {2.5, K::Number, false, "2.5"},
        {1e15, K::Number, false, "1e+15"},
        {999999999999999, K::Number, false, "999999999999999"},
        {1, K::Date, false, "1900-01-01"},
        {59, K::Date, false, "1900-02-28"},
        {60, K::Date, false, "1900-02-29"},
        {61, K::Date, false, "1900-03-01"},
        {0, K::Date, true, "1904-01-01"},
        {46000.75, K::DateTime, false, "2025-12-09 18:00:00"},
        {0.99999999, K::Time, false, "00:00:00"},
        {-1, K::Date, false, "-1"},
        {0.5, K::Date, false, "0.5"},
    };
    for (const auto& [value, kind, date1904, text] : numbers)
        EXPECT_EQ(CellText::Number(value, kind, date1904), text) << value;
}

} // namespace
