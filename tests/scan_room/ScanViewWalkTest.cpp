#include "ScanViewRoom12Fixture.h"

#include "platform/ui/UiApp.h"
#include "platform/ui/UiIds.h"
#include "scan_room/COmrProgressDlg.h"

#include <QTest>

namespace {

class ScanViewWalk : public ScanViewRoom12Test {
protected:
    void SetUp() override {
        ScanViewRoom12Test::SetUp();
        // A picture root whose path holds a ".": only file names may be cut at their ".".
        fs::create_directories(home.file("pics.v2"));
        CParam::PICDIR = home.file("pics.v2");
        std::ofstream(home.file("pics.ini")) << "[MSG]\n";
    }
    // The progress dialog, left with "退出" once its walk has ended.
    void ExpectWalk() {
        driver.ExpectDialog(COmrProgressDlg::IDD, [](ui::UiDialog& d) {
            ASSERT_TRUE(ui::UiApp::PumpUntil([&] { return d.GetDlgItem(ui::IDOK).GetWindowText() == "退出"; },
                                             60000));
            d.PressButton(ui::IDOK);
        });
    }
    static void Write(const std::string& path, const cv::Mat& page) { ASSERT_TRUE(cv::imwrite(path, page)); }
    static std::vector<std::string> Images(const std::vector<std::string>& names) {
        std::vector<std::string> images;
        for (const std::string& n : names)
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".jpg") == 0)
                images.push_back(n);
        return images;
    }
};

// Eight images in "scan", two of them no sheet: "识别选定" takes the selected one, "识别全部-F8"
// the rest; every image ends in exactly one of "backup" and "error", the failed ones with their side
// files, and both lists show it.
TEST_F(ScanViewWalk, RecognisingAllFilesEveryImageOnce) {
    ScanFirstExaminee(2, 5);
    const std::string scan = RoomDir("scan");
    fs::create_directories(scan);
    std::vector<std::string> all;
    int n = 2001;
    for (const std::string number : {"20260002", "20260003", "20260004"})
        for (int index : {0, 1}) {
            all.push_back(fmt::format("{}_{}_5.jpg", n, n));
            Write(scan + "/" + all.back(), Page(index, number));
            ++n;
        }
    const std::vector<std::string> failing = {"2007_2007_5.jpg", "2008_2008_5.jpg"};
    Write(scan + "/" + failing[0], cv::Mat(2339, 1654, CV_8UC1, cv::Scalar(255)));
    cv::Mat noise(600, 400, CV_8UC1);
    cv::randu(noise, 0, 255);
    Write(scan + "/" + failing[1], noise);
    all.insert(all.end(), failing.begin(), failing.end());
    view->PressButton(1232);
    ASSERT_EQ(view->GetUnrecognisedList().GetItemCount(), 8);

    Select(view->GetUnrecognisedList(), 0);
    ExpectWalk();
    view->PressButton(1230);
    EXPECT_EQ(Names(RoomDir("backup")).size(), 2u + 1u) << "the two live pages and the selected one";
    EXPECT_EQ(view->GetUnrecognisedList().GetItemCount(), 7);
    Shoot(*view, "room-scan-137-unrecognised");

    driver.ExpectMessageBox(ui::IDYES, "确定要处理所有图片吗?");
    ExpectWalk();
    QTest::keyClick(view->Widget(), Qt::Key_F8);

    const std::vector<std::string> backup = Images(Names(RoomDir("backup")));
    const std::vector<std::string> error = Names(RoomDir("error"));
    for (const std::string& name : all) {
        const bool inBackup = std::count(backup.begin(), backup.end(), name) == 1;
        const bool inError = std::count(error.begin(), error.end(), name) == 1;
        EXPECT_NE(inBackup, inError) << name;
        EXPECT_EQ(inError, std::count(failing.begin(), failing.end(), name) == 1) << name;
    }
    EXPECT_EQ(error, (std::vector<std::string>{"2007_2007_5.ini", "2007_2007_5.jpg", "2008_2008_5.ini",
                                               "2008_2008_5.jpg"}));
    EXPECT_TRUE(Names(scan).empty());
    EXPECT_EQ(view->GetUnrecognisedList().GetItemCount(), 0);
    EXPECT_EQ(Column(view->ErrorList(), 2), failing);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(Cell(r, CScanView::kColProgress), "11") << r;
    EXPECT_TRUE(fs::exists(home.file("pics.ini")));
    Shoot(*view, "room-scan-137-lists");
}

// A back page the walk takes from "error" that fails again stays there as it was, image and side
// file alike.
TEST_F(ScanViewWalk, BackPageFromErrorFailingAgainIsKeptAsItWas) {
    ScanFirstExaminee();
    CParam::SCANTYPE = 1;
    const std::string scan = RoomDir("scan");
    const std::string error = RoomDir("error");
    fs::create_directories(scan);
    fs::create_directories(error);
    Write(scan + "/2001_2001_5.jpg", Page(0, "20260002"));
    cv::Mat noise(600, 400, CV_8UC1);
    cv::randu(noise, 0, 255);
    Write(error + "/2002_2002_5.jpg", noise);
    std::ofstream(error + "/2002_2002_5.ini") << "[MSG]\r\nssxh=2002\r\nscanxh=2002\r\nmsg=old\r\n";
    const std::string image = Bytes(error + "/2002_2002_5.jpg");
    const std::string side = Bytes(error + "/2002_2002_5.ini");
    view->PressButton(1232);
    Select(view->GetUnrecognisedList(), 0);
    ExpectWalk();
    view->PressButton(1230);
    EXPECT_EQ(Cell(1, CScanView::kColProgress), "10");
    EXPECT_EQ(Names(error), (std::vector<std::string>{"2002_2002_5.ini", "2002_2002_5.jpg"}));
    EXPECT_EQ(Bytes(error + "/2002_2002_5.jpg"), image);
    EXPECT_EQ(Bytes(error + "/2002_2002_5.ini"), side);
}

// An error image processed again with success goes to "backup" with exactly its own side file.
TEST_F(ScanViewWalk, ProcessingAnErrorImageAgainTakesOnlyItsSideFile) {
    ScanFirstExaminee();
    const std::string error = RoomDir("error");
    Write(error + "/1003_1003_5.jpg", Page(0, "20260002"));
    std::ofstream(error + "/1003_1003_5.ini") << "[MSG]\r\nssxh=1003\r\nscanxh=1003\r\nmsg=x\r\n";
    Write(error + "/1005_1005_5.jpg", cv::Mat(300, 200, CV_8UC1, cv::Scalar(255)));
    std::ofstream(error + "/1005_1005_5.ini") << "[MSG]\r\nssxh=1005\r\nscanxh=1005\r\nmsg=y\r\n";
    view->PressButton(1180);
    ASSERT_EQ(Column(view->ErrorList(), 2), (std::vector<std::string>{"1003_1003_5.jpg", "1005_1005_5.jpg"}));

    view->ErrorList().SelectRow(0);
    view->PressButton(1181);
    EXPECT_EQ(Cell(1, CScanView::kColProgress), "10");
    EXPECT_EQ(Names(error), (std::vector<std::string>{"1005_1005_5.ini", "1005_1005_5.jpg"}));
    EXPECT_EQ(Images(Names(RoomDir("backup"))).back(), "1003_1003_5.jpg");
    EXPECT_TRUE(fs::exists(home.file("pics.ini")));
    EXPECT_EQ(Column(view->ErrorList(), 2), std::vector<std::string>{"1005_1005_5.jpg"});
}

// A walk leaves the room's page numbering alone: the next live page is named after the pages
// the room has received, as before the walk.
TEST_F(ScanViewWalk, WalkKeepsTheRoomPageNumbering) {
    ScanFirstExaminee(2, 3);
    const std::string scan = RoomDir("scan");
    fs::create_directories(scan);
    Write(scan + "/2001_2001_5.jpg", Page(0, "20260002"));
    view->PressButton(1232);
    Select(view->GetUnrecognisedList(), 0);
    ExpectWalk();
    view->PressButton(1230);
    ASSERT_EQ(Cell(1, CScanView::kColProgress), "10");

    ScanAgain({Page(1, "20260002")});
    EXPECT_EQ(Cell(1, CScanView::kColProgress), "11");
    EXPECT_EQ(Matching(Names(RoomDir("backup")), "1003_1001_[0-9]+\\.jpg").size(), 1u);
    EXPECT_EQ(view->GetDlgItemText(1092), "扫描结束!试室已扫页数:3,当次扫描页数:1");
}

// "指定考生号识别": every page of the next run is the chosen examinee's, whatever the sheets say;
// afterwards the screen recognises examinees again.
TEST_F(ScanViewWalk, NextRunTakenAsTheSelectedExaminee) {
    ScanFirstExaminee(2, 3);
    Feed({Page(0, ""), Page(1, "")});
    Select(view->ExamineeList(), 2);
    ExpectRunEnd(1033);
    view->SendCommand(32829);
    EXPECT_EQ(Cell(2, CScanView::kColProgress), "11");
    EXPECT_EQ(Cell(2, CScanView::kColState), "已完成");
    EXPECT_EQ(Cell(1, CScanView::kColProgress), "00");
    EXPECT_EQ(view->GetDlgItem(1355).GetCurSel(), 0);
    EXPECT_FALSE(view->GetDlgItem(1317).IsWindowEnabled());
    EXPECT_EQ(view->GetDlgItemText(1317), "20260003");
}

} // namespace
