// Set-up of the tests of the exam-room screen's image lists, list commands and overwrites: the
// screen opened on a room (the demonstration room 9999 unless a test loads another), its three
// image folders, small page images and examinee rows written as the screen writes them.
#pragma once

#include "ScanViewFixture.h"

#include "common/CUtils.h"
#include "tests/support/ListTexts.h"

#include <algorithm>
#include <set>

class ScanViewRoomTest : public ScanViewTest {
protected:
    using Names = std::set<std::string>;

    void SetUp() override {
        ScanViewTest::SetUp();
        CParam::TYPE = std::string(".jpg");
        CParam::IMAGE_SHARE = 0;
        CParam::UseBigRoom = 0;
        // A full set of rights: each test takes away what it means to.
        user.rights = "1111111111";
    }
    void TearDown() override {
        CParam::IsDemo = 0;
        ScanViewTest::TearDown();
    }
    // The screen on the demonstration room 9999, whose lists it fills as it opens.
    CScanView* OpenRoom() {
        CParam::IsDemo = 1;
        view = OpenScreen();
        return view;
    }
    static int Room() { return 9999; }
    static std::string Scan() { return CParam::GetRoomScanDir(2026, "01", Room()); }
    static std::string Error() { return CParam::GetRoomErrorDir(2026, "01", Room()); }
    static std::string Backup() { return CParam::GetRoomBackupDir(2026, "01", Room()); }

    // A small grey page, its grey level telling the pages apart.
    static void WriteImage(const std::string& path, int grey = 200) {
        ASSERT_TRUE(cv::imwrite(path, cv::Mat(40, 30, CV_8UC1, cv::Scalar(grey))));
    }
    static int GreyOf(const std::string& path) {
        const cv::Mat m = cv::imread(path, cv::IMREAD_GRAYSCALE);
        return m.empty() ? -1 : m.at<unsigned char>(0, 0);
    }
    static void WriteSideFile(const std::string& folder, const std::string& base, int ssxh, int scanxh,
                              const std::string& msg) {
        std::ofstream(folder + "/" + base + ".ini")
            << "[MSG]\r\nssxh=" << ssxh << "\r\nscanxh=" << scanxh << "\r\nmsg=" << msg << "\r\n";
    }
    static Names NamesIn(const std::string& folder) {
        Names names;
        for (const auto& e : fs::directory_iterator(folder))
            names.insert(e.path().filename().string());
        return names;
    }

    // An examinee row as the room loading writes it: seat, numbers, name, state, progress,
    // absent mark and answers; the storage number is the examinee number.
    int AddRow(int seat, const std::string& ksh, const std::string& name, const std::string& state,
               const std::string& progress, const std::string& absent = "0",
               const std::string& answers = "") {
        return view->ExamineeList().InsertRow(-1, {std::to_string(seat), ksh, name, state, progress, "A",
                                                   absent, answers, "", "", view->GetRoomNoText(), "", ksh});
    }
    // The stored whole-page image of an examinee's page.
    static std::string StoredPage(const std::string& ksh, int page) {
        return CUtils::MakeImagePath(CParam::PICDIR.get(), CParam::TYPE.get(), 2026, "01", ksh,
                                     std::to_string(page));
    }

    CScanView* view = nullptr;
};
