#include "review/COmrDialog.h"
#include "review/CSheetFile.h"

#include "ReviewDialogFixture.h"
#include "SheetTestFolder.h"
#include "tests/support/XlrdReadBack.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

KS Examinee(const std::string& ksh, const std::string& answers) {
    KS ks;
    ks.ksh = ksh;
    ks.kgstr = "{1}S#1-9:" + answers + "{1}";
    return ks;
}

class Exports : public ReviewDialogTest {
protected:
    void SetUp() override {
        ReviewDialogTest::SetUp();
        dialog.m_user = user;
    }
    Rows ReadText(const std::string& path, const std::string& separator) {
        CSheetFile sheet(path, separator, false);
        Rows rows;
        std::vector<std::string> fields;
        while (sheet.ReadRow(fields, static_cast<int>(rows.size()) + 1) && rows.size() < 100)
            rows.push_back(fields);
        return rows;
    }

    SheetTestFolder folder;
    COmrDialog dialog;
};

// An examinee's answers: pages joined, a final comma dropped, empty answers between commas kept.
TEST_F(Exports, AnswerListsOfExaminees) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"{1}S#1-3:A,B,C{1}", {"A", "B", "C"}},
        {"{1}S#1-2:A,B,{1}", {"A", "B"}},
        {"{1}S#1-3:A,,B{1}", {"A", "", "B"}},
        {"{1}S#1:C{1}", {"C"}},
        {"", {}},
        {"S#1-3:A,B,C", {}}, // untagged texts are not answer-card pages
    };
    for (const auto& [kgstr, answers] : cases)
        EXPECT_EQ(dialog.AnswerList(kgstr), answers) << kgstr;
}

// The two-examinee example in a workbook, read back by xlrd.
TEST_F(Exports, ScanResultsAndChoiceAnalysisInAWorkbook) {
    const std::vector<KS> examinees{Examinee("001", "A,B,C"), Examinee("002", "A,C,D")};
    const std::string path = folder.file("room.xls");
    EXPECT_EQ(dialog.ExportScanResults("A,B,C", examinees, path), "导出成功");
    EXPECT_EQ(dialog.ExportChoiceAnalysis("A,B,C", examinees, path), "导出成功");
    const Rows scan{{"考生号", "选择1", "选择2", "选择3"}, {"001", "A", "B", "C"}, {"002", "A", "C", "D"}};
    const Rows analysis{
        {"题号", "A", "_A", "B", "_B", "C", "_C", "D", "_D"},
        {" ", "选择量", "选择率", "选择量", "选择率", "选择量", "选择率", "选择量", "选择率"},
        {"选择1", "2", "1.000000", "0", "0.000000", "0", "0.000000", "0", "0.000000"},
        {"选择2", "0", "0.000000", "1", "0.500000", "1", "0.500000", "0", "0.000000"},
        {"选择3", "0", "0.000000", "0", "0.000000", "1", "0.500000", "1", "0.500000"},
    };
    EXPECT_EQ(xlrdcheck::Dump(path), xlrdcheck::Expected({{"扫描结果", scan}, {"选择情况分析表", analysis}}));
    EXPECT_EQ(dialog.ExportScanResults("A", {}, folder.file("none.xls")), "没有数据需要保存");
    EXPECT_FALSE(std::filesystem::exists(folder.file("none.xls")));
}

// New options join after D in order of appearance (answers reach the export upper-cased, so a
// lower-case letter never becomes an option). A row wider than the header is left out of a workbook.
TEST_F(Exports, OptionsAndRowsBeyondTheTemplate) {
    const std::vector<KS> examinees{Examinee("001", "E,b"), Examinee("002", "A,B"),
                                    Examinee("003", "A,B,C,D")};
    const std::string path = folder.file("analysis.txt");
    EXPECT_EQ(dialog.ExportChoiceAnalysis("A,B", examinees, path), "导出成功");
    const Rows rows = ReadText(path, "选择情况分析表");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"题号", "A", "_A", "B", "_B", "C", "_C", "D", "_D", "E", "_E"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"选择1", "2", "0.666667", "0", "0.000000", "0", "0.000000",
                                                 "0", "0.000000", "1", "0.333333"}));
    EXPECT_EQ(rows[3][3], "3");
    EXPECT_EQ(rows[3][4], "1.000000");

    const std::string book = folder.file("wide.xls");
    EXPECT_EQ(dialog.ExportScanResults("A,B", examinees, book), "导出成功");
    EXPECT_EQ(xlrdcheck::Dump(book),
              xlrdcheck::Expected(
                  {{"扫描结果", {{"考生号", "选择1", "选择2"}, {"001", "E", "B"}, {"002", "A", "B"}}}}));
    // A template without commas is one question.
    EXPECT_EQ(dialog.ExportScanResults("", {Examinee("004", "B")}, folder.file("one.csv")), "导出成功");
    EXPECT_EQ(ReadText(folder.file("one.csv"), "扫描结果"), (Rows{{"考生号", "选择1"}, {"004", "B"}}));
}

// An export into a workbook of another spreadsheet program (formulas, an error cell, booleans,
// numbers, dates, formats, a 300-character cell) keeps every record of that program's sheets,
// after one export and after three; the export's own sheet and its backup read back as written.
TEST_F(Exports, ExportIntoAnotherProgramsWorkbookKeepsItsSheets) {
    const std::string path = folder.file("kept.xls");
    std::filesystem::copy_file(OTHER_PROGRAM_XLS, path);
    const std::vector<KS> examinees{Examinee("001", "A,B,C"), Examinee("002", "A,C,D")};
    const Rows scan{{"考生号", "选择1", "选择2", "选择3"}, {"001", "A", "B", "C"}, {"002", "A", "C", "D"}};
    Rows appended = scan;
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(dialog.ExportScanResults("A,B,C", examinees, path), "导出成功");
        if (i > 1)
            appended.insert(appended.end(), scan.begin() + 1, scan.end());
        if (i == 2)
            continue;
        EXPECT_EQ(xlrdcheck::KeptDifferences(OTHER_PROGRAM_XLS, path, {"成绩", "Notes"}), "") << i;
        const std::string dump = xlrdcheck::Dump(path);
        const std::string own =
            i == 1 ? xlrdcheck::Expected({{"扫描结果", scan}})
                   : xlrdcheck::Expected({{"扫描结果", appended}, {"CSpreadSheetBackup", scan}});
        ASSERT_GE(dump.size(), own.size());
        EXPECT_EQ(dump.substr(dump.size() - own.size()), own) << i;
    }
}

// Any other name writes delimited text with the sheet name between the fields.
TEST_F(Exports, TextFilesUseTheSheetNameAsSeparator) {
    const std::string path = folder.file("room.txt");
    EXPECT_EQ(dialog.ExportScanResults("A,B", {Examinee("001", "A,B")}, path), "导出成功");
    EXPECT_EQ(SheetTestFolder::Read(path), "\xEF\xBB\xBF\"考生号\"扫描结果\"选择1\"扫描结果\"选择2\"\r\n"
                                           "\"001\"扫描结果\"A\"扫描结果\"B\"\r\n");
}

// A failed commit is reported with its reason, and a file that is not a workbook stays as it was.
TEST_F(Exports, FailedExportsReportWhy) {
    const std::string path = folder.file("list.xls");
    SheetTestFolder::Write(path, "not a workbook");
    EXPECT_EQ(dialog.ExportScanResults("A", {Examinee("001", "A")}, path),
              path + " is not a workbook that can be read; it is left unchanged\n");
    EXPECT_EQ(dialog.ExportChoiceAnalysis("A", {Examinee("001", "A")}, path),
              path + " is not a workbook that can be read; it is left unchanged\n");
    EXPECT_EQ(SheetTestFolder::Read(path), "not a workbook");
    EXPECT_EQ(dialog.ExportScanResults("A", {Examinee("001", "A")}, folder.file("missing/x.csv")),
              "Error writing file\n");
}

} // namespace
