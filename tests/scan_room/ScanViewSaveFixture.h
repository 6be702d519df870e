// Set-up of the tests of the room screen's saves, stash and room loading: an operator with the
// room-functions right, the double answering every save and batch servlet with success, and rows
// written into the examinee list as the scan would have left them.
#pragma once

#include "RoomSaveChecks.h"
#include "ScanViewFixture.h"

#include "platform/ui/UiIds.h"
#include "tests/peers/server/ServletReplies.h"
#include "tests/peers/server/ServletScripts.h"

#include <array>
#include <string>
#include <vector>

class ScanViewSaveTest : public ScanViewTest {
protected:
    using Texts = std::vector<std::string>;

    void SetUp() override {
        ScanViewTest::SetUp();
        saved = {CParam::UseBigRoom.get(), CParam::UseDmk.get(), CParam::BATCH_OMR_HF.get(),
                 CParam::SAVEDTK.get(), CParam::CLIP.get()};
        savedType = CParam::TYPE.get();
        user.rights = "0000000100"; // right 8: the room functions
        CParam::UseBigRoom = 0;
        CParam::UseDmk = 0;
        CParam::BATCH_OMR_HF = 0;
        for (const char* servlet :
             {"/scansave", "/rescansave", "/TmpScanSave", "/batchScanSS", "/sbatchfinish"})
            server->Script(servlet, peers::Reply().Int(1).Text(std::string(servlet) + " 成功"));
    }

    void TearDown() override {
        ScanViewTest::TearDown();
        // Settings are process-wide: the next suite finds them as they were.
        CParam::UseBigRoom = saved[0];
        CParam::UseDmk = saved[1];
        CParam::BATCH_OMR_HF = saved[2];
        CParam::SAVEDTK = saved[3];
        CParam::CLIP = saved[4];
        CParam::TYPE = savedType;
    }

    // The screen with room 12 loaded (as the room choice leaves it) and no rows yet.
    CScanView* OpenRoom(const std::string& room = "12") {
        CScanView* view = OpenScreen();
        if (view != nullptr) {
            view->SetDlgItemText(1049, room);
            view->UpdateData(true);
        }
        return view;
    }

    // A row as the scan leaves it: examinee k is shown as "Z00k" and filed as "2026000k".
    static Texts Row(int k, const std::string& state, const std::string& progress,
                     const std::string& absent = "0", const std::string& codes = "A,B",
                     const std::string& room = "12") {
        const std::string n = std::to_string(k);
        return {n,
                "Z00" + n,
                "考生" + n,
                state,
                progress,
                "A",
                absent,
                codes.empty() ? "" : "{1}" + codes + "{1}",
                codes,
                "",
                room,
                "",
                "2026000" + n};
    }
    static Texts Done(int k, const std::string& codes = "A,B") { return Row(k, "已完成", "11", "0", codes); }
    static void AddRows(CScanView& view, const std::vector<Texts>& rows) {
        for (const Texts& row : rows)
            view.ExamineeList().InsertRow(-1, row);
    }
    static std::vector<Texts> ListRows(CScanView& view) {
        std::vector<Texts> rows;
        for (int r = 0; r < view.ExamineeList().GetItemCount(); ++r) {
            Texts row;
            for (int c = 0; c < 13; ++c)
                row.push_back(view.ExamineeList().GetItemText(r, c));
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<std::string> Servlets() const { return ServletsSeen(*server); }
    std::array<int, 5> saved{};
    std::string savedType;

    int FinishFlag(std::size_t i = 0) const { return FinishedFlag(*server, i); }
};
