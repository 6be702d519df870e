#include "scan_room/CBatchOmrThread.h"

#include "common/DayClock.h"
#include "scan_room/COmrProgressDlg.h"
#include "scan_room/OmrWalkRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

int CBatchOmrThread::Run() {
    COmrProgressDlg& dlg = *m_pDlg;
    dlg.SetRoomText("正在批量识别");
    // Rooms handed out whose examinees could not be had: not walked, their sheets stay in "scan".
    // They stay handed out to this run, so that the server hands out the next room instead, and
    // are released when the run ends.
    std::vector<int> unloaded;
    while (!dlg.StopRequested()) {
        dlg.SetRoomText("检查是否有要识别的试室");
        std::string callError;
        const int room = dlg.GetNextRoom(&callError);
        if (room <= 0 || std::ranges::find(unloaded, room) != unloaded.end()) {
            dlg.SetRoomText(OmrWalkRules::NoRoomText(2, callError));
            Pause(1000);
            dlg.SetRoomText(OmrWalkRules::NoRoomText(1, callError));
            Pause(1000);
            continue;
        }
        std::string error;
        if (dlg.LoadRoom(room, error) != 1) {
            unloaded.push_back(room);
            dlg.SetStatusText(error);
            continue;
        }
        dlg.SetRoomText(fmt::format("正在识别试室:{}", room));
        // A stopped walk still stores the room: what was recognised is kept.
        dlg.RecognizeBatchRoom();
        const int result = dlg.StoreRoom(error);
        if (result < 0) {
            // The room stays on the screen; the status line keeps the reason for an unattended run.
            dlg.SetStatusText(OmrWalkRules::StoreFailedText(room, result, error));
            dlg.RequestStop();
            break;
        }
        dlg.ClearRoom();
    }
    if (!unloaded.empty())
        dlg.ReleaseRooms(unloaded);
    dlg.ShowStopped();
    return 0;
}

void CBatchOmrThread::Pause(int ms) {
    const auto end = GetSteadyMillis() + ms;
    while (!m_pDlg->StopRequested()) {
        const auto left = end - GetSteadyMillis();
        if (left <= 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::int64_t>(left, 20)));
    }
}
