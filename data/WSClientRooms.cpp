// The room state servlets: batch scanning and its lock, stashed rooms, checked rooms.
#include "data/WSClientDetail.h"

#include <fmt/format.h>

namespace WSClient {

using namespace detail;

namespace {

// user id, testh, kmh; the reply's room number is stored only after result 1.
int AskRoom(std::string& error, const char* servlet, const std::string& userid, int testh,
            const std::string& kmh, int& room) {
    // The request is a temporary, which lives until Call has returned. The reader writes straight
    // to the caller's room, so a failing code leaves the old number there.
    return Call(error, servlet, WSRequest().Text(userid).Int(testh).Text(kmh), ReplyText::Always,
                [&room](WSReplyReader& in) { room = in.Int(); });
}

int RoomState(std::string& error, const char* servlet, int testh, const std::string& kmh, int room) {
    // No data reader is passed: the code and the text are the whole answer.
    return Call(error, servlet, WSRequest().Int(testh).Text(kmh).Int(room), ReplyText::Always, nullptr);
}

} // namespace

int SaveBatchScanRoom(std::string& error, int testh, const std::string& kmh, int room,
                      const std::string& templateName, int imageCount, const std::string& note,
                      const std::string& userid) {
    WSRequest request;
    // The fields carry no names, so their order is the format; a field moved here would be read as
    // another.
    request.Int(testh).Text(kmh).Int(room).Text(templateName).Int(imageCount).Text(note).Text(userid);
    return Call(error, "/batchScanSS", request, ReplyText::Always, nullptr);
}

int BatchGetRoom(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                 int& room) {
    return AskRoom(error, "/sbatchgetss", userid, testh, kmh, room);
}

int BatchUnlockRoom(std::string& error, int testh, const std::string& kmh, int room) {
    return RoomState(error, "/sbatchunlockss", testh, kmh, room);
}

int BatchFinishRoom(std::string& error, int testh, const std::string& kmh, const std::string& room,
                    int finished) {
    // The only room call that sends the room number as the text the screen holds.
    return Call(error, "/sbatchfinish", WSRequest().Int(testh).Text(kmh).Text(room).Int(finished),
                ReplyText::Always, nullptr);
}

int GetTempScanRoom(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                    int& room) {
    return AskRoom(error, "/sgettmpscanss", userid, testh, kmh, room);
}

int ResetTempScanRoom(std::string& error, int testh, const std::string& kmh, int room) {
    return RoomState(error, "/sresettmpscanss", testh, kmh, room);
}

int GetCheckRoom(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                 int& room) {
    return AskRoom(error, "/sgetcheckss", userid, testh, kmh, room);
}

int SaveCheckRoom(std::string& error, int testh, const std::string& kmh, int room) {
    return RoomState(error, "/ssavecheckss", testh, kmh, room);
}

// An imageCount of 12 gives "图片数:12".
std::string BatchScanNote(int imageCount) {
    return fmt::format("图片数:{}", imageCount);
}

// Two answers mean that no room is left: code 1 with a room of 0 or less, and kNoTempScanRoomCode.
// Code 1 with room 7 is Room, and other codes are Failed.
RoomHandOut TempScanRoomAnswer(int code, int room) {
    if (code == 1)
        return room > 0 ? RoomHandOut::Room : RoomHandOut::Empty;
    return code == kNoTempScanRoomCode ? RoomHandOut::Empty : RoomHandOut::Failed;
}

// No code stands for "none left" here, so Empty comes only from code 1 without a positive room
// number; every other code is Failed.
RoomHandOut BatchRoomAnswer(int code, int room) {
    if (code == 1)
        return room > 0 ? RoomHandOut::Room : RoomHandOut::Empty;
    return RoomHandOut::Failed;
}

// The default is turned round: of the codes other than 1, only -12, which RunStatements also uses
// for malformed data, is Failed. A code of -1 therefore reads as Empty, where BatchRoomAnswer
// would say Failed.
RoomHandOut CheckRoomAnswer(int code, int room) {
    if (code == 1)
        return room > 0 ? RoomHandOut::Room : RoomHandOut::Empty;
    return code == -12 ? RoomHandOut::Failed : RoomHandOut::Empty;
}

} // namespace WSClient
