// Set-up of the exam-room screen tests: an operator of subject 01 (two pages) of exam 2026, the
// double answering the subject, crop block and abnormality type queries, and the screen opened
// from the main frame's menu as the operator opens it.
#pragma once

#include "ScanScreenFixture.h"

#include "scan_room/CScanView.h"

class ScanViewTest : public ScanScreenTest {
protected:
    void SetUp() override {
        ScanScreenTest::SetUp();
        user.km.testh = 2026;
        user.km.kmh = "01";
        user.km.mc = "语文";
        user.km.dtkface = 2;
        user.kmh = "01";
        CParam::IsDemo = 0;
        CParam::IsDc = 0;
        CParam::SCANTYPE = 0;
        server->AnswerQuery("select kmh, mc, dtkface from tkm where testh=? order by kmh",
                            {{"01", "语文", "2"}, {"02", "数学", "2"}});
        server->AnswerQuery("select tyname from tsmsbcwty", {{"不是异常卷"}, {"污损"}});
    }
    CScanView* OpenScreen() { return Open<CScanView>(Screen::RoomScan, kCmdRoomScan); }
};
