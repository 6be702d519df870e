/*
 * Tests the scanning of blank answer cards, from the rules that turn a page type into file names
 * up to the screen that stores, uploads and deskews the pages. The screen tests feed rendered
 * sheets through a folder that stands in for the scanner, press the view's buttons and then look
 * at the files on disk and the requests the server double received. Each rendered sheet has its
 * own width, 200 for the first and 201 for the second, so a stored file's width tells which sheet
 * it came from.
 */
#include "ScanScreenFixture.h"

#include "scan_room/BlankSheetRules.h"
#include "scan_room/CScanModelView.h"
#include "tests/app/ReadOnlyFolder.h"

#include <sys/stat.h>

namespace {

using namespace BlankSheetRules;

TEST(BlankSheetRules, PaperTypesPageNumbersCountsAndFiles) {
    // The test entry comes first, so an entry's index in the list equals its page number.
    EXPECT_EQ(PaperTypes(0), (std::vector<std::string>{"测试"}));
    EXPECT_EQ(PaperTypes(2), (std::vector<std::string>{"测试", "第1页", "第2页"}));
    struct Page {
        const char* text;
        int number;
    };
    // Text that is not a positive number between the two characters gives 0. So does a number too
    // large for an int, as in the last entry.
    for (const Page& p : {Page{"第1页", 1}, Page{"第12页", 12}, Page{"测试", 0}, Page{"第页", 0},
                          Page{"第x页", 0}, Page{"第3", 0}, Page{"第-1页", 0}, Page{"第99999999999页", 0}})
        EXPECT_EQ(PageNumber(p.text), p.number) << p.text;

    struct Count {
        bool twoSided;
        const char* type;
        int last, count;
    };
    // A pass takes two pages only when scanning is two-sided and a back page follows the front:
    // page 3 of 4 gives 2, while page 3 of 3, page 4 of 4 and the test sheet give 1.
    for (const Count& c : {Count{true, "第3页", 4, 2}, Count{true, "第4页", 4, 1}, Count{true, "第3页", 3, 1},
                           Count{false, "第3页", 4, 1}, Count{true, "测试", 4, 1}})
        EXPECT_EQ(TransferCount(c.twoSided, c.type, c.last), c.count) << c.type << c.twoSided << c.last;

    struct File {
        const char* type;
        bool twoSided;
        int counter;
        bool test;
        const char* name;
    };
    // With two sides the second page of a pass gets the next number, so type 3 with counter 2 is
    // p4. One-sided scanning stays on p3 whatever the counter, and the test sheet keeps its one
    // name.
    for (const File& f : {File{"第3页", true, 1, false, "p3.tif"}, File{"第3页", true, 2, false, "p4.tif"},
                          File{"第3页", false, 2, false, "p3.tif"}, File{"第4页", true, 0, false, "p4.tif"},
                          File{"测试", true, 2, true, "test.tif"}}) {
        const PageFile file = FileOf(f.type, f.twoSided, f.counter, ".tif");
        EXPECT_EQ(file.test, f.test) << f.type << f.counter;
        EXPECT_EQ(file.name, f.name) << f.type << f.counter;
    }
}

class ScanModelViewTest : public ScanScreenTest {
protected:
    // The values set here must be in place before Open, which passes user to the view's
    // constructor. Four card faces replace the two of the base set-up, which gives the page list
    // its 5 entries.
    void SetUp() override {
        ScanScreenTest::SetUp();
        user.km.dtkface = 4;
        user.km.mc = "数学";
        user.rights = "0110000000";
        CParam::SCANTYPE = 1;
        CParam::SHOWUI = 0;
        CParam::ERASE = 0;
        CParam::CHK_REMOVE_BORDER = 0;
        server->AnswerQuery("select kmh, mc, dtkface from tkm where testh=?", {{"03", "数学", "4"}});
        server->AnswerQuery("select scanerid, xh, mc, cj from TScaner order by scanerid",
                            {{"SC01", "1", "一号机", "某厂"}});
    }
    std::string Blank(const std::string& name) const {
        return CParam::GetBlankDir("SC01", 2026, "03") + "/" + name;
    }
    // A file that is missing or unreadable gives -1, so a comparison with an expected width fails
    // plainly.
    static int WidthOf(const std::string& path) {
        const cv::Mat m = cv::imread(path, cv::IMREAD_UNCHANGED);
        return m.empty() ? -1 : m.cols;
    }
};

TEST_F(ScanModelViewTest, TwoSidedPagesLandUnderTheirNumbers) {
    CScanModelView* view = Open<CScanModelView>(Screen::BlankScan, kCmdBlankScan);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDlgItemText(1012), "03.数学");
    EXPECT_EQ(view->GetDlgItem(1036).GetCount(), 5);
    EXPECT_EQ(view->GetDlgItemText(1036), "第1页");
    RenderSheets(2);

    // Page 3 of 4 takes two sheets in one press: the first, 200 wide, becomes p3 and the second,
    // 201 wide, becomes p4.
    view->GetDlgItem(1036).SetCurSel(3); // "第3页": front and back
    view->PressButton(1002);
    EXPECT_EQ(WidthOf(Blank("p3.tif")), 200);
    EXPECT_EQ(WidthOf(Blank("p4.tif")), 201);
    // The front page is shown again after its back.
    ASSERT_NE(view->ImageView().GetImage(), nullptr);
    EXPECT_EQ(view->ImageView().GetImage()->getWidth(), 200);

    // The folder is read from its first sheet again, so p4 changes from width 201 to 200. No p5
    // may appear although a second sheet is waiting.
    view->GetDlgItem(1036).SetCurSel(4); // "第4页": one page
    view->PressButton(1002);
    EXPECT_EQ(WidthOf(Blank("p4.tif")), 200);
    EXPECT_FALSE(fs::exists(Blank("p5.tif")));
    Shoot(*view, "blank-scan-101");
    ExpectTextsFit(view->Widget());
}

TEST_F(ScanModelViewTest, AnUnwritablePageEndsTheRun) {
    CScanModelView* view = Open<CScanModelView>(Screen::BlankScan, kCmdBlankScan);
    ASSERT_NE(view, nullptr);
    RenderSheets(2);
    const std::string folder = CParam::GetBlankDir("SC01", 2026, "03");
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    view->GetDlgItem(1036).SetCurSel(1);
    // One message is expected although two sheets are waiting, because the run ends at the first
    // page that cannot be saved.
    driver.ExpectMessageBox(ui::IDOK, "保存图片失败,文件路径:\n" + Blank("p1.tif"));
    {
        // The mode bits set above do not bind a process running as root, so the press is made
        // within the scope of this object.
        NoPermissionOverride asUser;
        view->PressButton(1002);
    }
    chmod(folder.c_str(), 0755);
    EXPECT_FALSE(fs::exists(Blank("p2.tif")));
}

TEST_F(ScanModelViewTest, CardUploadStopsAtTheFirstMissingPage) {
    user.center.flag = 1;
    CScanModelView* view = Open<CScanModelView>(Screen::BlankScan, kCmdBlankScan);
    ASSERT_NE(view, nullptr);
    // Page 2 is left out on purpose. Each stream is a temporary that closes at the end of its
    // statement, so the files are complete before the upload reads them.
    for (const char* name : {"p1.tif", "p3.tif", "p4.tif"})
        std::ofstream(Blank(name)) << name;
    server->Script("/suploaddtk", peers::Reply().Int(1));
    server->Script("/syxxcenter", peers::Reply().Int(1).Text(""));
    driver.ExpectMessageBox(ui::IDYES, "确实要上传答题卡图片吗?");
    driver.ExpectMessageBox(ui::IDOK, "第2张答题卡不存在:\n");
    view->PressButton(1219);
    ASSERT_EQ(server->Requests("/suploaddtk").size(), 1u);
    // The fields are read one after another from the same reader, so these checks must keep the
    // order in which the request carries them.
    auto in = server->Requests("/suploaddtk")[0].fields();
    EXPECT_EQ(in->Text(), "SC01");
    EXPECT_EQ(in->Int(), 2026);
    EXPECT_EQ(in->Text(), "03");
    EXPECT_EQ(in->Text(), "p1.tif");
    // The closing request goes out only after a full upload; a run that stopped at page 2 must not
    // send it.
    EXPECT_TRUE(server->Requests("/syxxcenter").empty());

    std::ofstream(Blank("p2.tif")) << "p2";
    driver.ExpectMessageBox(ui::IDYES, "确实要上传答题卡图片吗?");
    driver.ExpectMessageBox(ui::IDOK, "答题卡上传成功");
    view->PressButton(1219);
    // The second upload starts again from page 1 and sends all four pages, which with the one from
    // the first attempt makes 5.
    EXPECT_EQ(server->Requests("/suploaddtk").size(), 5u);
    ASSERT_EQ(server->Requests("/syxxcenter").size(), 1u);
    EXPECT_EQ(server->Requests("/syxxcenter")[0].fields()->Texts(),
              (std::vector<std::string>{"1", "2026", "03"}));
}

TEST_F(ScanModelViewTest, DeskewImageIsReportedOnlyWhenWritten) {
    CScanModelView* view = Open<CScanModelView>(Screen::BlankScan, kCmdBlankScan);
    ASSERT_NE(view, nullptr);
    RenderSheets(1);
    view->GetDlgItem(1036).SetCurSel(1);
    view->PressButton(1002);
    const std::string folder = CParam::GetFormDir("SC01", 2026, "03");
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    // The folder is read-only for the first attempt, so the failure text must come in place of the
    // success text.
    driver.ExpectMessageBox(ui::IDYES, "确实要生成纠偏图片吗?");
    driver.ExpectMessageBox(ui::IDOK, "保存图片失败");
    {
        NoPermissionOverride asUser;
        view->MakeDeskewImage();
    }
    // With the folder writable again the same call must succeed, and the form keeps the scanned
    // sheet's width of 200.
    chmod(folder.c_str(), 0755);
    driver.ExpectMessageBox(ui::IDYES, "确实要生成纠偏图片吗?");
    driver.ExpectMessageBox(ui::IDOK, "生成纠偏图片成功!");
    view->MakeDeskewImage();
    const cv::Mat form = cv::imread(folder + "/form.tif", cv::IMREAD_UNCHANGED);
    EXPECT_EQ(form.cols, 200);
}

} // namespace
