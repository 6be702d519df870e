// The exam-room screen on room 12 of two examinees, the first scanned completely by a run of
// rendered sheets; pages can be rendered again with other answers and scanned as runs of their own.
#pragma once

#include "ScanViewRoomFixture.h"
#include "ScanViewSheetsFixture.h"

#include "platform/ui/UiTestDriver.h"
#include "review/COverConfirmDLG.h"

#include <regex>

// Room 12 with two examinees, the first scanned completely; a page of the first is fed again.
class ScanViewRoom12Test : public ScanViewSheetsTest {
protected:
    void SetUp() override {
        ScanViewSheetsTest::SetUp();
        CParam::CLIP = 0;
        CParam::SCANTYPE = 0;
    }
    void ScanFirstExaminee(int pages = 2, int count = 2) {
        examinees.clear();
        for (int i = 1; i <= count; ++i)
            examinees.push_back({i, fmt::format("2026000{}", i), fmt::format("90000{}", i)});
        AnswerRoom12(examinees);
        std::vector<cv::Mat> fed;
        for (int i = 0; i < std::min(pages, 2); ++i)
            fed.push_back(Page(i, "20260001"));
        Feed(fed);
        view = OpenScreen();
        ASSERT_NE(view, nullptr);
        ExpectRunEnd(1033);
        view->PressButton(1002);
        ASSERT_EQ(view->GetRoomNoText(), "12");
    }
    // Page index of the sheet, filled for the examinee with other answers than the first time.
    cv::Mat Rescan(int index, const std::string& number) const {
        const TMbPage& page = *tpl->page(index);
        RenderOptions o;
        o.fills = SheetRenderer::fillsForText(*page.findGroup("KSH"), number);
        for (auto& f : SheetRenderer::fillsForAnswers(*page.findGroup(index == 0 ? "S#1-5" : "S#9-13"),
                                                      {"B", "B", "B", "B", "B"}))
            o.fills.push_back(f);
        return SheetRenderer::render(*tpl, index, o);
    }
    // Scans the fed pages as a run of their own.
    void ScanAgain(const std::vector<cv::Mat>& pages) {
        Feed(pages);
        ExpectRunEnd(1033);
        view->PressButton(1002);
    }
    std::string Cell(int row, int column) { return view->ExamineeList().GetItemText(row, column); }
    std::string Over(const std::string& storage) { return RoomDir("over") + "/" + storage; }
    // Processes the first error image again, answering the confirmation with answer.
    void ProcessFirstError(const ui::UiTestDriver::DialogAnswer& answer) {
        ASSERT_EQ(view->ErrorList().GetItemCount(), 1);
        driver.ExpectDialog(COverConfirmDLG::IDD, answer);
        view->ErrorList().SelectRow(0);
        view->PressButton(1181);
    }
    static std::vector<std::string> Matching(const std::vector<std::string>& names,
                                             const std::string& pattern) {
        std::vector<std::string> found;
        for (const std::string& n : names)
            if (std::regex_match(n, std::regex(pattern)))
                found.push_back(n);
        return found;
    }

    std::vector<Examinee> examinees;
    CScanView* view = nullptr;
};
