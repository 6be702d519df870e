// The room screen with usehttp off: F4 calls the save procedure once per row and the stash goes
// into the database, from where the random stashed room takes it back; the double sees no save.
#include "ScanViewSaveFixture.h"

#include "tests/data/db/DbRows.h"
#include "tests/peers/postgres/TestDatabase.h"

#include <QTest>

#include <unistd.h>

namespace {

using Texts = std::vector<std::string>;

class ScanViewDbTest : public ScanViewSaveTest {
protected:
    void SetUp() override {
        ScanViewSaveTest::SetUp();
        ASSERT_TRUE(TestDatabase::Prepare()) << "the test database is not running";
        CParam::dbsrc = std::string(TestDatabase::DataSource);
        CParam::dbuser = std::string(TestDatabase::User);
        CParam::dbpwd = TestDatabase::Password();
        // A room and a control text of this run alone, so that runs side by side never meet.
        room = std::to_string(500 + ::getpid() % 400);
        CParam::ctrlstr = "room3-" + std::to_string(::getpid());
    }
    void TearDown() override {
        CParam::usehttp = 1;
        ScanViewSaveTest::TearDown();
    }
    // The screen opened through the double, then switched to the database.
    CScanView* OpenInDatabaseMode() {
        CScanView* view = OpenRoom(room);
        CParam::usehttp = 0;
        return view;
    }
    std::string room;
};

TEST_F(ScanViewDbTest, F4CallsTheSaveProcedureOncePerRow) {
    CScanView* view = OpenInDatabaseMode();
    ASSERT_NE(view, nullptr);
    AddRows(*view, {Done(1), Row(2, "已完成", "11", "1", " ", room), Done(3)});
    for (int r : {0, 2})
        view->ExamineeList().SetItemText(r, 10, room);
    driver.ExpectMessageBox(ui::IDYES, "确实要保存数据吗?");
    driver.ExpectMessageBox(ui::IDOK, "保存扫描数据成功!");
    view->PressButton(1024);
    EXPECT_EQ(
        DbRows("select proc, vbh, vksh, vqkflag, vkganswer, vcnt, vcnt0 from tproccall where vctrlstr = ? "
               "order by seq",
               {CParam::ctrlstr.get()}, {"proc", "vbh", "vksh", "vqkflag", "vkganswer", "vcnt", "vcnt0"}),
        (Texts{"f_scan_ks_of_b|" + room + "|20260001|0|A,B|2|3",
               "f_scan_ks_of_b|" + room + "|20260002|1||2|3",
               "f_scan_ks_of_b|" + room + "|20260003|0|A,B|2|3"}));
    EXPECT_TRUE(Servlets().empty());
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
}

// The stash replaces the room's stashed rows; F9 asks the server for a room and takes the rows
// back from the database (without log entries or strings, which the database does not keep).
TEST_F(ScanViewDbTest, StashGoesToTheDatabaseAndF9TakesItBack) {
    CScanView* view = OpenInDatabaseMode();
    ASSERT_NE(view, nullptr);
    AddRows(*view, {Done(1), Row(2, "正在扫描", "10", "0", "C", room)});
    view->SetRecognitionString("20260001", "{1}r1{1}");
    for (int i = 0; i < 2; ++i) {
        driver.ExpectMessageBox(ui::IDYES, "确实要暂存扫描结果吗?");
        driver.ExpectMessageBox(ui::IDOK, "暂存扫描数据成功!");
        view->SendCommand(32785);
    }
    EXPECT_TRUE(Servlets().empty());
    view->ClearRoom();

    server->Script("/sgettmpscanss", peers::MakeRoomReply(std::stoi(room)));
    QTest::keyClick(view->Widget(), Qt::Key_F9);
    ASSERT_EQ(view->ExamineeList().GetItemCount(), 2);
    EXPECT_EQ(ListRows(*view)[1],
              (Texts{"2", "Z002", "考生2", "正在扫描", "10", "A", "0", "{1}C{1}", "C", "", room, "", "Z002"}))
        << "the number the database stash keeps is the one the row is saved under";
    EXPECT_TRUE(view->ScanLogs().empty());
    EXPECT_TRUE(view->RecognitionStrings().empty());
}

} // namespace
