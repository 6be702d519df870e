#include "ScanViewRoom12Fixture.h"

#include "platform/ui/UiIds.h"
#include "platform/ui/UiTestDriver.h"
#include "review/COverConfirmDLG.h"
#include "scan_room/OverwriteRules.h"

#include <regex>

namespace {

using namespace OverwriteRules;

using ScanViewOverwrite = ScanViewRoom12Test;

TEST(OverwriteRules, AlreadyScannedText) {
    OMR record;
    record.ksh = "20260001";
    record.zwh = "3";
    record.page = "2";
    EXPECT_EQ(AlreadyScannedText(record, "考生1"), "考号 20260001  座位 3  姓名 考生1  页码 2 已扫描");
}

// The operator's corrections of one side as a table: nothing changed, only room or answers, and
// the three ways to give the sheet another identity.
TEST(OverwriteRules, EditsOfOneSide) {
    OMR sheet;
    sheet.ksh = "20260001";
    sheet.zwh = "1";
    sheet.ssh = "12";
    sheet.page = "2";
    sheet.kgstr = "S#9-13:A,B,C,D,A";
    // room, page, examinee number, seat, answers as typed
    const SheetTexts same{"12", "2", "20260001", "1", "S#9-13:A,B,C,D,A", "A", "不是异常卷"};
    struct Case {
        const char* what;
        SheetTexts edited;
        EditKind kind;
        std::string ksh, zwh;
    };
    auto with = [&](auto change) {
        SheetTexts t = same;
        change(t);
        return t;
    };
    const std::vector<Case> cases = {
        {"nothing", same, EditKind::None, "", ""},
        {"card and kind alone", with([](SheetTexts& t) { t.ab = "B", t.kind = "污损"; }), EditKind::None, "",
         ""},
        {"answers", with([](SheetTexts& t) { t.answers = "S#9-13:B,B,B,B,B"; }), EditKind::Answers, "", ""},
        {"room", with([](SheetTexts& t) { t.room = "13"; }), EditKind::Answers, "", ""},
        {"page", with([](SheetTexts& t) { t.page = "3"; }), EditKind::Identity, "20260001", "1"},
        {"other number", with([](SheetTexts& t) { t.examineeNo = "20260002"; }), EditKind::Identity,
         "20260002", ""},
        {"seat shown only, unchanged", with([](SheetTexts& t) { t.examineeNo = ""; }), EditKind::Answers, "",
         ""},
        {"seat shown only, changed", with([](SheetTexts& t) {
             t.examineeNo = "";
             t.seat = "4";
         }),
         EditKind::Identity, "", "4"},
        {"number shown only, unchanged", with([](SheetTexts& t) { t.seat = ""; }), EditKind::Answers, "", ""},
    };
    for (const Case& c : cases) {
        const SideEdit edit = ClassifyEdit(sheet, c.edited);
        EXPECT_EQ(edit.kind, c.kind) << c.what;
        EXPECT_EQ(edit.ksh, c.ksh) << c.what;
        EXPECT_EQ(edit.zwh, c.zwh) << c.what;
    }
}

// The default screen files a rescanned page as an error with the already-scanned text; processed
// again from the error list it opens the confirmation, which confirmed without edits keeps a new
// and an old copy in "over/<storage number>", logs one "覆盖" and notes the page in column 9.
TEST_F(ScanViewOverwrite, ConfirmedOverwriteKeepsBothPagesAndLogsIt) {
    ScanFirstExaminee();
    const std::string stored = CUtils::MakeImagePath(CParam::PICDIR.get(), ".jpg", 2026, "01", "900001", "1");
    ASSERT_TRUE(fs::exists(stored));
    const cv::Mat before = cv::imread(stored, cv::IMREAD_GRAYSCALE);

    ScanAgain({Rescan(0, "20260001")});
    ASSERT_EQ(view->ErrorList().GetItemCount(), 1);
    EXPECT_EQ(view->ErrorList().GetItemText(0, 1), "考号 20260001  座位   姓名 考生1  页码 1 已扫描");
    EXPECT_EQ(Cell(0, CScanView::kColProgress), "11");
    EXPECT_TRUE(view->ScanLogs().empty());
    EXPECT_FALSE(fs::exists(Over("900001")));

    ProcessFirstError([&](ui::UiDialog& d) {
        auto& dlg = static_cast<COverConfirmDLG&>(d);
        EXPECT_EQ(dlg.m_message, "考号 20260001  座位   姓名 考生1  页码 1 已扫描");
        EXPECT_EQ(dlg.m_storedImagePath, stored);
        EXPECT_EQ(dlg.m_current.ksh, "20260001");
        EXPECT_EQ(dlg.m_stored.kgstr, "S#1-5:A,B,C,D,A|M#6-8: , , ");
        EXPECT_NE(dlg.m_storedView.GetImage(), nullptr);
        EXPECT_NE(dlg.m_currentView.GetImage(), nullptr);
        EXPECT_EQ(d.GetDlgItemText(COverConfirmDLG::kCurrentIds.examineeNo), "20260001");
        Shoot(d, "over-confirm-153");
        d.PressButton(ui::IDOK);
    });
    ASSERT_EQ(view->ScanLogs().size(), 1u);
    const CScanLog& log = view->ScanLogs()[0];
    EXPECT_EQ(log.ty, "覆盖");
    EXPECT_EQ(log.ksh, "900001");
    EXPECT_EQ(log.ssh, "12");
    EXPECT_EQ(log.pageno, "1");
    EXPECT_TRUE(std::regex_match(log.fn, std::regex("over-2026-01-900001-1-new-[0-9]+\\.jpg"))) << log.fn;
    EXPECT_TRUE(std::regex_match(log.overfn, std::regex("over-2026-01-900001-1-old-[0-9]+\\.jpg")))
        << log.overfn;
    EXPECT_EQ(Names(Over("900001")), (std::vector<std::string>{log.fn, log.overfn}));
    // The old copy is the page stored before, the new copy and the stored page now the new sheet.
    const cv::Mat oldCopy = cv::imread(Over("900001") + "/" + log.overfn, cv::IMREAD_GRAYSCALE);
    const cv::Mat after = cv::imread(stored, cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(oldCopy.empty());
    EXPECT_LT(cv::norm(oldCopy, before, cv::NORM_L1) / before.total(), 2.0);
    EXPECT_GT(cv::norm(after, before, cv::NORM_L1) / before.total(),
              cv::norm(oldCopy, before, cv::NORM_L1) / before.total());
    EXPECT_EQ(Cell(0, CScanView::kColMessage), "|页1已存在,被覆盖!");
    EXPECT_EQ(Cell(0, CScanView::kColProgress), "11");
    EXPECT_NE(Cell(0, CScanView::kColAnswers).find("{1}S#1-5:B,B,B,B,B"), std::string::npos)
        << Cell(0, CScanView::kColAnswers);
    EXPECT_EQ(view->ErrorList().GetItemCount(), 0);
    EXPECT_EQ(Names(RoomDir("error")), std::vector<std::string>{});
}

// Changing the stored sheet's page from 2 to 3 accepts the old image as page 3 before the new page
// 2 is recorded: both answer sections are in the row and both images are stored.
TEST_F(ScanViewOverwrite, StoredSheetMovedToAnotherPage) {
    user.km.dtkface = 3;
    ScanFirstExaminee();
    ASSERT_EQ(Cell(0, CScanView::kColProgress), "110");
    const std::string page2 = CUtils::MakeImagePath(CParam::PICDIR.get(), ".jpg", 2026, "01", "900001", "2");
    const std::string page3 = CUtils::MakeImagePath(CParam::PICDIR.get(), ".jpg", 2026, "01", "900001", "3");
    const cv::Mat old2 = cv::imread(page2, cv::IMREAD_GRAYSCALE);
    ScanAgain({Rescan(1, "20260001")});

    // The template has no groups on page 3: the page moves without its answers.
    ProcessFirstError([](ui::UiDialog& d) {
        d.SetDlgItemText(COverConfirmDLG::kStoredIds.page, "3");
        d.SetDlgItemText(COverConfirmDLG::kStoredIds.answers, "");
        d.PressButton(ui::IDOK);
    });
    EXPECT_EQ(Cell(0, CScanView::kColProgress), "111");
    EXPECT_EQ(Cell(0, CScanView::kColState), "已完成");
    const std::string answers = Cell(0, CScanView::kColAnswers);
    EXPECT_NE(answers.find("{2}S#9-13:B,B,B,B,B{2}"), std::string::npos) << answers;
    EXPECT_EQ(answers.find("S#9-13:A,B,C,D,A"), std::string::npos) << answers;
    const cv::Mat now3 = cv::imread(page3, cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(now3.empty());
    // The marks are a small part of a page: the new sheet differs from the old far more than a copy.
    const double copyDiff = cv::norm(now3, old2, cv::NORM_L1);
    const double newDiff = cv::norm(cv::imread(page2, cv::IMREAD_GRAYSCALE), old2, cv::NORM_L1);
    EXPECT_GT(newDiff, 4 * copyDiff) << "page 3 is the old page 2, page 2 the new sheet";
    ASSERT_EQ(view->ScanLogs().size(), 1u);
    EXPECT_EQ(view->ScanLogs()[0].pageno, "2");
}

// The stored sheet re-identified as the second examinee's page 1, which that examinee already
// has: the inner confirmation keeps the stored sheet for the second examinee, and the first keeps
// the new sheet; neither file is the other's.
TEST_F(ScanViewOverwrite, NestedOverwriteKeepsEachSheetsOwnImage) {
    ScanFirstExaminee();
    ScanAgain({Page(0, "20260002")});
    const auto path = [](const char* storage) {
        return CUtils::MakeImagePath(CParam::PICDIR.get(), ".jpg", 2026, "01", storage, "1");
    };
    const cv::Mat firstOld = cv::imread(path("900001"), cv::IMREAD_GRAYSCALE);
    ScanAgain({Rescan(0, "20260001")});
    ASSERT_EQ(view->ErrorList().GetItemCount(), 1);

    driver.ExpectDialog(COverConfirmDLG::IDD, [](ui::UiDialog& d) {
        d.SetDlgItemText(COverConfirmDLG::kStoredIds.examineeNo, "20260002");
        d.PressButton(ui::IDOK);
    });
    driver.ExpectDialog(COverConfirmDLG::IDD, [](ui::UiDialog& d) { d.PressButton(ui::IDOK); });
    view->ErrorList().SelectRow(0);
    view->PressButton(1181);

    EXPECT_NE(Bytes(path("900002")), Bytes(path("900001")));
    const cv::Mat first = cv::imread(path("900001"), cv::IMREAD_GRAYSCALE);
    const cv::Mat second = cv::imread(path("900002"), cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    const auto gap = [](const cv::Mat& a, const cv::Mat& b) {
        return cv::norm(a, b, cv::NORM_L1) / a.total();
    };
    EXPECT_LT(gap(second, firstOld), gap(first, firstOld))
        << "the second examinee has the stored sheet, the first the new one";
}

// Called straight from acceptance with the defer-errors check off: cancelled, nothing is written
// and the result is -3002; the new sheet given another examinee number is accepted for that one.
TEST_F(ScanViewOverwrite, CancelledOrReidentifiedInTheConfirmation) {
    ScanFirstExaminee();
    view->GetDlgItem(1179).SetCheck(0);
    view->UpdateData(true);
    ASSERT_GT(view->ImageView().LoadImageFile(
                  CUtils::MakeImagePath(CParam::PICDIR.get(), ".jpg", 2026, "01", "900001", "2")),
              0);
    OMR record;
    record.ksh = "20260001";
    record.page = "2";
    record.kgstr = "S#9-13:C,C,C,C,C";

    driver.ExpectDialog(COverConfirmDLG::IDD, [](ui::UiDialog& d) { d.PressButton(ui::IDCANCEL); });
    driver.ExpectMessageBox(ui::IDYES, "确实要不做检正退出吗?");
    EXPECT_EQ(view->AcceptSheet(record, 0), -3002);
    EXPECT_TRUE(view->ScanLogs().empty());
    EXPECT_FALSE(fs::exists(Over("900001")));
    EXPECT_EQ(Cell(0, CScanView::kColMessage), "");

    // Quiet pages are refused as already scanned, without a question.
    try {
        view->AcceptSheet(record, 1);
        ADD_FAILURE() << "not refused";
    } catch (const std::string& text) {
        EXPECT_EQ(text, "考号 20260001  座位   姓名 考生1  页码 2 已扫描");
    }

    driver.ExpectDialog(COverConfirmDLG::IDD, [](ui::UiDialog& d) {
        d.SetDlgItemText(COverConfirmDLG::kCurrentIds.examineeNo, "20260002");
        d.PressButton(ui::IDOK);
    });
    EXPECT_EQ(view->AcceptSheet(record, 0), 1);
    EXPECT_EQ(Cell(1, CScanView::kColProgress), "01");
    EXPECT_EQ(Cell(1, CScanView::kColAnswers), "{2}S#9-13:C,C,C,C,C{2}");
    EXPECT_EQ(Cell(0, CScanView::kColMessage), "") << "no overwrite of the first examinee";
    EXPECT_TRUE(view->ScanLogs().empty());
}

} // namespace
