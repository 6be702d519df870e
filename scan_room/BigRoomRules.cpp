/*
 * Maps a list mode to its server call and the server's room answer to the screen's next step. It
 * holds no state; results go back through the reference parameters and the return value.
 */
#include "scan_room/BigRoomRules.h"

#include "common/CUtils.h"
#include "data/WSClient.h"

namespace BigRoomRules {

int FetchRoomList(std::string& error, const std::string& mode, int testh, const std::string& kmh,
                  const std::string& room, std::vector<KS>& examinees,
                  std::map<std::string, std::string>& strings) {
    if (mode == kAll)
        return WSClient::GetRoomExaminees(error, testh, kmh, room, examinees);
    if (mode == kNotScanned)
        return WSClient::GetUnscannedExaminees(error, testh, kmh, room, examinees);
    if (mode == kAbsent)
        return WSClient::GetAbsentScannedExaminees(error, testh, kmh, room, examinees);
    // The other modes have returned by now, so only "scaned" passes; an unknown mode fails before
    // any server call.
    if (mode != kScanned) {
        error = "未知的考生列表:" + mode;
        return -1;
    }
    int result = WSClient::GetScannedExaminees(error, testh, kmh, room, examinees);
    // An empty room needs no strings. Otherwise the second call's result replaces the first, so it
    // can fail after examinees has been filled.
    if (result == 1 && !examinees.empty())
        result = WSClient::GetScanOmrStrings(error, testh, kmh, CUtils::ToInt(room), strings);
    return result;
}

bool IsScannedRecord(const KS& ks) {
    // Any value other than "0" counts as scanned, including an empty one.
    return ks.scanstatus != "0";
}

CheckRoomStep NextCheckRoomStep(int result, int room) {
    switch (WSClient::CheckRoomAnswer(result, room)) {
    case WSClient::RoomHandOut::Room:
        return CheckRoomStep::Load;
    case WSClient::RoomHandOut::Empty:
        return CheckRoomStep::NoneLeft;
    case WSClient::RoomHandOut::Failed:
        break;
    }
    return CheckRoomStep::Failed;
}

} // namespace BigRoomRules
