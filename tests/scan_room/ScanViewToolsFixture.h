// Set-up of the tests of the room screen's big-room lists, room checking, re-cropping, uploads and
// exports: big rooms on, an operator with every right, room 7 offered by dialog 164, and the double
// answering the room's examinee lists as a database would, filtered by each list's conditions.
#pragma once

#include "ScanViewFixture.h"

#include "platform/ui/UiIds.h"
#include "platform/ui/UiTestInput.h"
#include "tests/peers/server/KnownStatements.h"
#include "tests/peers/server/ServletScripts.h"
#include "tests/support/ListTexts.h"

#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

// One examinee of the room table the double serves.
struct RoomExaminee {
    int seat;
    std::string storageNo, name, ticket, scanflag, qkflag, codes;
};

class ScanViewToolsTest : public ScanViewTest {
protected:
    using Texts = std::vector<std::string>;

    void SetUp() override {
        ScanViewTest::SetUp();
        CParam::UseBigRoom = 1;
        CParam::TYPE = ".jpg";
        user.rights = "1111111111";
        // kch, ssh, xxh, xxmc, sjnum0, isscaned, ssmc, sswz, scantime, status, lockflag
        server->AnswerQuery(peers::known::UserRooms(false),
                            {{"1", "7", "5", "第一中学", "4", "1", "第7试室", "教学楼107", "", "1", "0"}});
    }

    // Every examinee list of room 7, filtered by the conditions its statement carries.
    void ServeExaminees(std::vector<RoomExaminee> table) {
        using F = peers::known::ExamineeFilter;
        for (F f : {F::None, F::Scanned, F::Unscanned, F::AbsentScanned}) {
            server->AnswerQuery(
                peers::known::ExamineeList(false, true, f), [table](const peers::Statement& s) {
                    peers::QueryRows rows;
                    const auto has = [&](const char* condition) {
                        return s.sql.find(condition) != std::string::npos;
                    };
                    for (const auto& e : table) {
                        if (s.values.size() != 3 || s.values[2] != "7" ||
                            (has("scanflag=1") && e.scanflag != "1") ||
                            (has("scanflag=0") && e.scanflag != "0") || (has("qkflag=1") && e.qkflag != "1"))
                            continue;
                        rows.push_back({std::to_string(e.seat), e.storageNo, e.name, "A", e.ticket,
                                        e.scanflag, e.qkflag, e.codes, "7"});
                    }
                    return rows;
                });
        }
    }
    // The stored recognition strings of room 7: storage number, string.
    void ServeStrings(peers::QueryRows rows) {
        server->AnswerQuery(Statement("TScanOmrData s, tkssj k"), rows);
    }
    // The crop blocks of the subject: dth, kno, pageno, x1, y1, x2, y2, xlen, fntype.
    void ServeClips(peers::QueryRows rows) { server->AnswerQuery(Statement("k.xlen,k.fntype"), rows); }
    static std::string Statement(const std::string& part) {
        const auto& all = peers::FixedStatements();
        return *std::find_if(all.begin(), all.end(),
                             [&](const std::string& s) { return s.find(part) != std::string::npos; });
    }

    // Dialog 164 answered with a typed room and Enter.
    void ExpectRoom(const std::string& room) {
        driver.ExpectDialog(164, [room](ui::UiDialog& d) {
            d.SetDlgItemText(1049, room);
            QTest::keyClick(d.GetDlgItem(1049).Widget(), Qt::Key_Return);
        });
    }
    // Opens the examinee list's popup menu as the operator opens it; the test queues the command
    // chosen (driver.ExpectMenu) before what the command asks.
    static void RightClickList(CScanView* view) {
        ui::UiTestInput::ClickRow(view->GetDlgItem(1034), -1, 0, ui::UiTestInput::RightClick);
    }
    // A row as a scan leaves it: shown number, page-tagged answers, answer codes, storage number.
    static int AddRow(CScanView* view, const std::string& shown, const std::string& answers,
                      const std::string& codes, const std::string& storageNo) {
        return view->ExamineeList().AddItem("1", shown, "考生", codes.empty() ? "未扫描" : "已完成", "11",
                                            "A", "0", answers, codes, "", "7", "", storageNo);
    }
};
