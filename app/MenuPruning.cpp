/*
 * Works out from the menu bar's command ids which ones are taken away after login and which screen
 * opens first. Decide puts each id through the first login case that applies, collects the removed
 * ids and may rewrite the start mode on the way.
 */
#include "app/MenuPruning.h"

#include <algorithm>

namespace {

bool Contains(std::initializer_list<int> ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

MenuPruning MenuPruning::Decide(const std::vector<int>& barCommands, int testh, const std::string& ssoId,
                                const std::string& loginMode, const std::string& startMode) {
    MenuPruning result;
    result.startMode = startMode;
    const bool ticket = !ssoId.empty();
    for (int id : barCommands) {
        if (id == 0)
            continue;
        bool remove = false;
        if (testh == 0) {
            remove = Contains({kCmdRoomBatchScan, kCmdRoomScan, kCmdSiteScan, kCmdBlankScan}, id);
            if (remove)
                result.startMode = "zy";
        } else if (id == kCmdHomeworkScan) {
            // With an exam number this test comes before the ticket cases, so homework scanning
            // goes whatever the login mode is.
            remove = true;
        } else if (ticket && loginMode == "scankc") {
            remove =
                Contains({kCmdRoomBatchScan, kCmdRoomScan, kCmdCheck, kCmdBatchRecognize, kCmdBlankScan}, id);
        } else if (ticket && loginMode == "dtk") {
            remove =
                Contains({kCmdRoomBatchScan, kCmdRoomScan, kCmdCheck, kCmdBatchRecognize, kCmdSiteScan}, id);
        } else if (!ticket && id == kCmdSiteScan) {
            remove = true;
            // The command of the "scankc" screen has just been removed, so that mode cannot stay;
            // other modes, such as "dtk", are kept.
            if (result.startMode == "scankc")
                result.startMode = "scan";
        }
        if (remove)
            result.removed.insert(id);
    }
    // Looked up after the loop so that it follows a start mode rewritten there.
    result.startScreen = ScreenTable::StartScreen(result.startMode);
    return result;
}
