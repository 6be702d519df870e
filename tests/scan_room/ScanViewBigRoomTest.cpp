#include "ScanViewToolsFixture.h"

#include "common/CUtils.h"
#include "data/WSClient.h"
#include "recognition/ResultDraw.h"
#include "recognition/ResultString.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TOmrGroup.h"
#include "recognition/TPaperPage.h"

#include <QMainWindow>
#include <QMenuBar>

namespace {

using ui::UiTestInput;

// Seats 1-4 of room 7: scanned and present, scanned and absent, not scanned (marked absent by the
// roll call, never by a scan), not scanned.
const std::vector<RoomExaminee> kRoom = {
    {1, "26070001", "李明", "T01", "1", "0", "A,B"},
    {2, "26070002", "王芳", "T02", "1", "1", ""},
    {3, "26070003", "张伟", "T03", "0", "1", ""},
    {4, "26070004", "赵敏", "T04", "0", "0", ""},
};

class BigRoom : public ScanViewToolsTest {
protected:
    void SetUp() override {
        ScanViewToolsTest::SetUp();
        ServeExaminees(kRoom);
        ServeStrings({{"26070001", "{1}stored-1{1}"}, {"26070002", "{1}stored-2{1}"}});
    }
};

// Each list mode shows the examinees its conditions select, in their row form; a scanned list
// brings the stored strings, an unscanned one an empty string per examinee.
TEST_F(BigRoom, ListModes) {
    struct Case {
        int command;
        Texts shown, states;
        std::map<std::string, std::string> strings;
    };
    const Case cases[] = {
        {32825,
         {"T01", "T02", "T03", "T04"},
         {"已完成", "已完成", "未扫描", "未扫描"},
         {{"26070003", ""}, {"26070004", ""}}},
        {32826, {"T02"}, {"已完成"}, {}},
        {32824, {"T03", "T04"}, {"未扫描", "未扫描"}, {{"26070003", ""}, {"26070004", ""}}},
        {32841,
         {"T01", "T02"},
         {"已完成", "已完成"},
         {{"26070001", "{1}stored-1{1}"}, {"26070002", "{1}stored-2{1}"}}},
    };
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        driver.ExpectMenu(c.command);
        if (view->ExamineeList().GetItemCount() > 0)
            driver.ExpectMessageBox(ui::IDYES, "试室资料还没保存,确实要请掉当前试室数据吗？?");
        ExpectRoom("7");
        RightClickList(view);
        EXPECT_EQ(view->GetDlgItemText(1049), "7");
        EXPECT_EQ(Column(view->ExamineeList(), 1), c.shown);
        EXPECT_EQ(Column(view->ExamineeList(), 3), c.states);
        EXPECT_EQ(view->RecognitionStrings(), c.strings);
        const auto statements = server->Statements();
        ASSERT_FALSE(statements.empty());
        EXPECT_EQ(statements.back().values, (Texts{"2026", "01", "7"}));
        server->ClearRequests();
    }
    // Not scanned rows keep the list's default colours; a scanned absent one is yellow.
    driver.ExpectMessageBox(ui::IDYES);
    ExpectRoom("7");
    view->SendCommand(32825);
    const int added = view->ExamineeList().AddItem("9");
    const ui::UiColor plain = view->ExamineeList().CellBackColor(added, 0);
    view->ExamineeList().DeleteItem(added);
    EXPECT_EQ(view->ExamineeList().CellBackColor(3, 0), plain);
    EXPECT_EQ(view->ExamineeList().CellBackColor(1, 0), ui::UiRgb(0xEB, 0xE3, 0x83));
    EXPECT_EQ(view->ExamineeList().CellBackColor(0, 0), ui::UiRgb(0xC5, 0xFE, 0xBA));
    Shoot(*view, "137-big-room-all");
}

// Refusals and stops: big rooms off, scan kind 5 (nothing at all), the database mode, a cancelled
// room choice, an empty room, a question answered No.
TEST_F(BigRoom, RefusalsAndStops) {
    CParam::UseBigRoom = 0;
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    server->ClearRequests();
    driver.ExpectMessageBox(ui::IDOK, "必须是大试室扫描才允许执行本功能");
    view->SendCommand(32825);
    driver.ExpectMessageBox(ui::IDOK, "只有大试室扫描情况下才允许移除考生!");
    view->SendCommand(32823);

    CParam::UseBigRoom = 1;
    CParam::usehttp = 0;
    ExpectRoom("7");
    driver.ExpectMessageBox(ui::IDOK, "不支持直连数据库的方式");
    view->SendCommand(32826);
    EXPECT_EQ(view->GetDlgItemText(1049), "7");
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
    EXPECT_TRUE(server->Requests("/squery").size() == 1u); // the room dialog's list only
    CParam::usehttp = 1;

    driver.ExpectDialog(164, [](ui::UiDialog& d) { d.PressButton(ui::IDCANCEL); });
    view->SendCommand(32825);
    EXPECT_EQ(view->GetDlgItemText(1049), "");
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);

    ServeExaminees({});
    ExpectRoom("7");
    driver.ExpectMessageBox(ui::IDOK, "识室号输入错误,没有对应的考生资料!\n试室号为:7");
    view->SendCommand(32825);

    ServeExaminees(kRoom);
    ExpectRoom("7");
    view->SendCommand(32826);
    ASSERT_EQ(view->ExamineeList().GetItemCount(), 1);
    driver.ExpectMessageBox(ui::IDNO, "试室资料还没保存");
    view->SendCommand(32825);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 1);
}

// An operator of scan kind 5 gets nothing at all from the four lists.
TEST_F(BigRoom, ScanKindFiveDoesNothing) {
    user.lb = 5;
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    server->ClearRequests();
    for (int command : {32825, 32824, 32826, 32841})
        view->SendCommand(command);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
    EXPECT_TRUE(server->Requests().empty());
}

// Removing a row asks with the shown number and touches nothing but the list.
TEST_F(BigRoom, RemovesARowLocally) {
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    ExpectRoom("7");
    view->SendCommand(32825);
    ASSERT_EQ(view->ExamineeList().GetItemCount(), 4);
    server->ClearRequests();
    driver.ExpectMessageBox(ui::IDOK, "请选择考生!");
    view->SendCommand(32823);
    UiTestInput::ClickRow(view->GetDlgItem(1034), 2);
    driver.ExpectMessageBox(ui::IDNO, "确实要从表格移除考生:T03 吗?");
    view->SendCommand(32823);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 4);
    driver.ExpectMessageBox(ui::IDYES, "确实要从表格移除考生:T03 吗?");
    view->SendCommand(32823);
    EXPECT_EQ(Column(view->ExamineeList(), 1), (Texts{"T01", "T02", "T04"}));
    EXPECT_EQ(view->RecognitionStrings().count("26070003"), 1u);
    EXPECT_TRUE(server->Requests().empty());
}

// A stored result of a page: one group of two options at (40, 30), the first one marked.
std::string StoredResult() {
    TMbTemplate templ(1);
    TPaperPage page;
    page.templ = &templ;
    auto g = std::make_unique<TOmrGroup>(1, 2);
    g->ogname = "S#1";
    g->omrGroupDirection = 1;
    g->omrType = 5;
    g->x = 40;
    g->y = 30;
    g->width = 60;
    g->height = 20;
    g->allocAnswerTable();
    g->ax = {4, 24, 34, 54};
    g->ay = {3, 16};
    g->answerTable[0] = "10";
    page.groups.push_back(std::move(g));
    return toResultString(&page);
}

class RoomChecking : public BigRoom {
protected:
    // F11 typed where the keyboard focus is: the main frame's accelerator takes it outside the screen.
    void PressF11(QWidget* where) {
        where->setFocus();
        QTest::keyClick(where, Qt::Key_F11);
        RunPosted();
    }
};

// The checking cycle: F11 outside the screen fetches room 7 and shows its first examinee; inside
// the screen F11 is swallowed; save as checked empties the room and may fetch the next one.
TEST_F(RoomChecking, FetchesChecksAndSavesARoom) {
    const std::string stored = StoredResult();
    ServeStrings({{"26070001", "{1}" + stored + "{1}"}, {"26070002", ""}});
    cv::Mat page(150, 200, CV_8UC1, cv::Scalar(255));
    ASSERT_TRUE(
        cv::imwrite(CUtils::MakeImagePath(CParam::PICDIR.get(), ".jpg", 2026, "01", "26070001", "1"), page));
    server->Script("/sgetcheckss", peers::MakeRoomReply(7));
    server->Script("/ssavecheckss", peers::Reply().Int(1).Text(""));
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    server->ClearRequests();

    PressF11(view->ExamineeList().Widget());
    EXPECT_TRUE(server->Requests("/sgetcheckss").empty());

    PressF11(frame->Widget()->menuBar());
    const auto asked = server->Requests("/sgetcheckss");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].fields()->Texts(), (Texts{"scan01", "2026", "01"}));
    EXPECT_EQ(view->GetDlgItemText(1049), "7");
    EXPECT_EQ(Column(view->ExamineeList(), 1), (Texts{"T01", "T02"}));
    EXPECT_EQ(view->ExamineeList().GetFirstSelectedRow(), 0);
    // Row 0's page is shown with exactly the stored marks: drawn once more they are gone again.
    CMyImageViewCtrl& image = view->ImageView();
    ASSERT_NE(image.GetImage(), nullptr);
    Shoot(*view, "137-checking");
    const QImage drawn = image.m_surface.Image();
    drawResultString(&image, stored, false, false);
    const QImage undone = image.m_surface.Image();
    EXPECT_NE(drawn, undone);
    image.DisplayImage(1);
    EXPECT_EQ(undone, image.m_surface.Image());

    // Rows present: the question first; No keeps the room.
    driver.ExpectMessageBox(ui::IDNO, "当前还有考生在检查，\n确实要再获取下一未检查试室吗？");
    view->SendCommand(32843);
    EXPECT_EQ(server->Requests("/sgetcheckss").size(), 1u);

    driver.ExpectMessageBox(ui::IDNO, "保存成功\n要继续获取一下个未检查试室吗?");
    view->SendCommand(32844);
    const auto saved = server->Requests("/ssavecheckss");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].fields()->Texts(), (Texts{"2026", "01", "7"}));
    EXPECT_EQ(view->GetDlgItemText(1049), "0");
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
    EXPECT_TRUE(view->RecognitionStrings().empty());
    EXPECT_TRUE(view->Examinees().empty());

    driver.ExpectMessageBox(ui::IDOK, "当前没有数据需要保存为已检查");
    view->SendCommand(32844);
}

// No room left, a call that failed, a refused save, and an operator without the check right.
TEST_F(RoomChecking, FailuresAndRefusals) {
    server->ScriptSequence("/sgetcheckss", {peers::MakeFailure(-101, "没有试室"), peers::MakeRoomReply(0)});
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 2; ++i) {
        view->SetDlgItemText(1049, "3");
        driver.ExpectMessageBox(ui::IDOK, WSClient::kNoCheckRoom);
        view->SendCommand(32843);
        EXPECT_EQ(view->GetDlgItemText(1049), "");
    }

    // A server that does not answer at all: the call's own text, not "no room left".
    CParam::port = peers::UnusedPort();
    std::string expected;
    int room = 0;
    ASSERT_EQ(WSClient::GetCheckRoom(expected, "scan01", 2026, "01", room), -12);
    view->SetDlgItemText(1049, "3");
    driver.ExpectMessageBox(ui::IDOK, expected);
    view->SendCommand(32843);
    EXPECT_EQ(view->GetDlgItemText(1049), "");
    EXPECT_EQ(driver.TakeShownTexts().back(), expected);
    CParam::port = server->port();

    server->Script("/sgetcheckss", peers::MakeRoomReply(7));
    server->Script("/ssavecheckss", peers::MakeFailure(-2, "试室未扫描"));
    view->SendCommand(32843);
    driver.ExpectMessageBox(ui::IDOK, "保存失败\n试室未扫描");
    view->SendCommand(32844);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 2);
    EXPECT_EQ(view->GetDlgItemText(1049), "7");
}

TEST_F(RoomChecking, NeedsTheCheckRight) {
    user.rights = "111111111";
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    server->ClearRequests();
    driver.ExpectMessageBox(ui::IDOK, "您好没有权限执行本功能");
    view->SendCommand(32843);
    driver.ExpectMessageBox(ui::IDOK, "您好没有权限执行本功能");
    view->SendCommand(32844);
    EXPECT_TRUE(server->Requests().empty());
}

} // namespace
