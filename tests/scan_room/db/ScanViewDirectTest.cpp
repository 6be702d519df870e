#include "ScanViewSheetsFixture.h"

#include "tests/peers/postgres/TestDatabase.h"

namespace {

// In direct-database mode the room found through the server is filled from the database, and
// the examinee's pages are filed under the number the database holds.
TEST_F(ScanViewSheetsTest, DirectDatabaseRunReadsTheRoomsExamineesFromTheDatabase) {
    ASSERT_TRUE(TestDatabase::Prepare()) << "the test database is not running";
    CParam::usehttp = 0;
    CParam::dbsrc = std::string(TestDatabase::DataSource);
    CParam::dbuser = std::string(TestDatabase::User);
    CParam::dbpwd = TestDatabase::Password();
    server->AnswerQuery(Fixed("from tsssm m, tkssj k"), {{"102", "0", "1", "第一中学"}});
    Feed({Page(0, "20230101"), Page(1, "20230101")});
    CScanView* view = OpenScreen();
    ASSERT_NE(view, nullptr);
    ExpectRunEnd(1033);
    view->PressButton(1002);

    EXPECT_EQ(view->GetRoomNoText(), "102");
    CSortListCtrl& list = view->ExamineeList();
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetItemText(0, CScanView::kColName), "丁");
    EXPECT_EQ(list.GetItemText(0, CScanView::kColProgress), "11");
    EXPECT_EQ(list.GetItemText(0, CScanView::kColStorageNo), "20230101");
    for (const char* page : {"1", "2"})
        EXPECT_TRUE(
            fs::exists(CUtils::MakeImagePath(CParam::PICDIR.get(), ".jpg", 2026, "01", "20230101", page)));
}

} // namespace
