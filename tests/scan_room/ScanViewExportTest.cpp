/*
 * Exercises the exports of an exam room's list to .xls files and the gathering of logged images
 * into the room's "scan" folder. The export rules are called directly on small tables, while the
 * rest sends menu commands to an opened screen and inspects the files left on disk. Workbooks are
 * read back and compared whole, sheet name included. Replies to menus, file choosers and message
 * boxes are queued on the driver before the command that raises them, in the order they appear.
 */
#include "ScanViewToolsFixture.h"

#include "scan_room/RoomExportRules.h"
#include "tests/app/ReadOnlyFolder.h"
#include "tests/support/XlrdReadBack.h"

#include <fstream>

namespace {

namespace fs = std::filesystem;
using Rows = xlrdcheck::Rows;

// The range stays 1-3 whatever the list holds: "B,A" gives "{1}S#1-3:B,A{1}". The statistics test
// still expects two question rows, so the count does not come from this range.
std::string Answers(const std::string& list) {
    return "{1}S#1-3:" + list + "{1}";
}

// Rows kept and the longest answer-code text: trailing blanks do not count, the first of equally
// long texts wins, unscanned rows only when asked for.
TEST(RoomExportRules, RowsAndQuestionCount) {
    // T02 holds only a space and a tab, so it counts as unscanned. The last comma of T04 is not a
    // blank and stays, making its 6 characters the longest text.
    const std::vector<RoomExportRules::ListedAnswers> listed = {
        {"T01", "a1", "A,B  "}, {"T02", "a2", " \t"}, {"T03", "a3", "C,D"}, {"T04", "a4", "A,B,C,"}};
    auto scanned = RoomExportRules::CollectExportRows(listed, false);
    ASSERT_EQ(scanned.examinees.size(), 3u);
    EXPECT_EQ(scanned.examinees[0].ksh, "T01");
    EXPECT_EQ(scanned.examinees[0].kgstr, "a1");
    EXPECT_EQ(scanned.examinees[0].kgstr1248, "A,B");
    EXPECT_EQ(scanned.longestCodes, "A,B,C,");
    // Without T04, "A,B" and "C,D" tie at 3 characters once trimmed, and the earlier one is
    // expected.
    auto all = RoomExportRules::CollectExportRows({listed[0], listed[1], listed[2]}, true);
    ASSERT_EQ(all.examinees.size(), 3u);
    EXPECT_EQ(all.examinees[1].ksh, "T02");
    EXPECT_EQ(all.longestCodes, "A,B");
}

class Exports : public ScanViewToolsTest {
protected:
    // May return null, since ASSERT macros cannot be used in a function that returns a value;
    // callers must check the result before using it.
    CScanView* OpenWithRows(const std::vector<std::array<std::string, 3>>& rows) {
        CScanView* view = OpenScreen();
        if (view != nullptr)
            for (std::size_t i = 0; i < rows.size(); ++i)
                AddRow(view, rows[i][0], rows[i][1], rows[i][2], "2607000" + std::to_string(i + 1));
        return view;
    }
    std::string out(const std::string& name) const { return home.file(name); }
};

// Three of four examinees chose B for question 1: 3 and 0.750000 under B and _B.
TEST_F(Exports, StatisticsOfTheListReadBack) {
    CScanView* view = OpenWithRows({{"T01", Answers("B,A"), "B,A"},
                                    {"T02", Answers("B,C"), "B,C"},
                                    {"T03", Answers("B,D"), "B,D"},
                                    {"T04", Answers("A,A"), "A,A"}});
    ASSERT_NE(view, nullptr);
    driver.ExpectMenu(32827);
    driver.ExpectSaveFile(out("stats.xls"));
    driver.ExpectMessageBox(ui::IDOK, "导出成功");
    RightClickList(view);
    // Each rate is the count divided by the 4 examinees. Question 2 has the codes A, C, D, A, so A
    // gets 2 and 0.500000, C and D 1 and 0.250000 each.
    const Rows analysis = {
        {"题号", "A", "_A", "B", "_B", "C", "_C", "D", "_D"},
        {" ", "选择量", "选择率", "选择量", "选择率", "选择量", "选择率", "选择量", "选择率"},
        {"选择1", "1", "0.250000", "3", "0.750000", "0", "0.000000", "0", "0.000000"},
        {"选择2", "2", "0.500000", "0", "0.000000", "1", "0.250000", "1", "0.250000"},
    };
    EXPECT_EQ(xlrdcheck::Dump(out("stats.xls")), xlrdcheck::Expected({{"选择情况分析表", analysis}}));
}

// "All" keeps the unscanned rows, "scanned" leaves them out; the question fields follow the
// longest answer-code text of the rows exported.
TEST_F(Exports, ScanResultsAllAndScanned) {
    CScanView* view =
        OpenWithRows({{"T01", Answers("B,A"), "B,A"}, {"T02", "", "  "}, {"T03", Answers("C,D,A"), "C,D,A"}});
    ASSERT_NE(view, nullptr);
    driver.ExpectSaveFile(out("all.xls"));
    driver.ExpectMessageBox(ui::IDOK, "导出成功");
    view->SendCommand(32815);
    driver.ExpectSaveFile(out("scanned.xls"));
    driver.ExpectMessageBox(ui::IDOK, "导出成功");
    view->SendCommand(32814);
    const Rows head = {{"考生号", "选择1", "选择2", "选择3"}};
    Rows all = head, scanned = head;
    // T03's three codes set the three question columns; T01 fills two of them, and the unscanned
    // T02 has its number alone.
    all.insert(all.end(), {{"T01", "B", "A"}, {"T02"}, {"T03", "C", "D", "A"}});
    scanned.insert(scanned.end(), {{"T01", "B", "A"}, {"T03", "C", "D", "A"}});
    EXPECT_EQ(xlrdcheck::Dump(out("all.xls")), xlrdcheck::Expected({{"扫描结果", all}}));
    EXPECT_EQ(xlrdcheck::Dump(out("scanned.xls")), xlrdcheck::Expected({{"扫描结果", scanned}}));
}

// Nothing to export, nothing scanned, a cancelled chooser, and a folder that cannot be written:
// the failure is shown, never "导出成功".
TEST_F(Exports, NothingToExportAndFailures) {
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    driver.ExpectMessageBox(ui::IDOK, "没有数据需要导出");
    view->SendCommand(32815);

    // With one unscanned row the chooser does open, and only then is nothing found to save, so no
    // file may be left behind.
    AddRow(view, "T01", "", "", "26070001");
    driver.ExpectSaveFile(out("none.xls"));
    driver.ExpectMessageBox(ui::IDOK, "没有数据需要保存");
    view->SendCommand(32814);
    EXPECT_FALSE(fs::exists(out("none.xls")));
    // An empty optional cancels the chooser, and no message box is queued after it.
    driver.ExpectSaveFile(std::nullopt);
    view->SendCommand(32815);

    fs::create_directories(out("ro"));
    fs::permissions(out("ro"), fs::perms(0555));
    {
        NoPermissionOverride asUser;
        // Confirms that the folder really refuses writes; otherwise the export could succeed and
        // the failure path would go untested.
        ASSERT_FALSE(Writable(out("ro")));
        driver.ExpectSaveFile(out("ro/all.xls"));
        // No text is given here; the wording is checked below, where it must be neither empty nor
        // the success message.
        driver.ExpectMessageBox(ui::IDOK);
        view->SendCommand(32815);
    }
    const auto shown = driver.TakeShownTexts();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back(), "导出成功");
    EXPECT_FALSE(shown.back().empty());
    EXPECT_FALSE(fs::exists(out("ro/all.xls")));
    fs::permissions(out("ro"), fs::perms::owner_all);
}

class Extraction : public ScanViewToolsTest {
protected:
    // Matches the fixture's exam 2026 and subject 01, plus the room number 7 typed into field
    // 1049.
    std::string RoomDir() const { return CParam::PICDIR.get() + "/2026/01/ss_7"; }
    static void Write(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string, so comparing with non-empty text also
    // proves that the file exists.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// Images of every sub-folder of "over" land flat in "scan", replacing a file of the same name;
// other types stay behind; the sources stay where they are.
TEST_F(Extraction, OverImagesLandFlatInScan) {
    Write(RoomDir() + "/over/26070001/over-2026-01-1-1-new-5.jpg", "new");
    Write(RoomDir() + "/over/26070002/over-2026-01-2-1-old-6.jpg", "old");
    Write(RoomDir() + "/over/26070002/note.txt", "x");
    Write(RoomDir() + "/scan/over-2026-01-1-1-new-5.jpg", "stale");
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    view->SetDlgItemText(1049, "7");
    driver.ExpectMessageBox(ui::IDOK, "从覆盖日志提取图片成功!\n复制图片数:2");
    view->SendCommand(32813);
    EXPECT_EQ(Read(RoomDir() + "/scan/over-2026-01-1-1-new-5.jpg"), "new");
    EXPECT_EQ(Read(RoomDir() + "/scan/over-2026-01-2-1-old-6.jpg"), "old");
    EXPECT_FALSE(fs::exists(RoomDir() + "/scan/note.txt"));
    EXPECT_TRUE(fs::exists(RoomDir() + "/over/26070002/over-2026-01-2-1-old-6.jpg"));

    // The room has no "log" folder, which is reported as success with 0 images.
    driver.ExpectMessageBox(ui::IDOK, "从错误日志提取图片成功!\n复制图片数:0");
    view->SendCommand(32812);
    view->SetDlgItemText(1049, "");
    driver.ExpectMessageBox(ui::IDOK, "试室不存在,请先选择试室");
    view->SendCommand(32812);
}

// A copy that fails is still counted, but named instead of passing as copied.
TEST_F(Extraction, FailedCopiesAreNamed) {
    Write(RoomDir() + "/log/26070001/log-2026-01-1-1-5.jpg", "log");
    // "scan" is created before it is write-protected, so the failure comes from copying the image
    // and not from making the folder.
    fs::create_directories(RoomDir() + "/scan");
    fs::permissions(RoomDir() + "/scan", fs::perms(0555));
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    view->SetDlgItemText(1049, "7");
    {
        NoPermissionOverride asUser;
        driver.ExpectMessageBox(ui::IDOK, "从错误日志提取图片成功!\n复制图片数:1\n以下图片复制失败:\n" +
                                              RoomDir() + "/log/26070001/log-2026-01-1-1-5.jpg");
        view->SendCommand(32812);
    }
    fs::permissions(RoomDir() + "/scan", fs::perms::owner_all);
}

} // namespace
