/*
 * Checks the servlets that hand out, unlock, finish and reset rooms: which text fields each call
 * sends, when the room number is written, and how a code and room together are read as a room, an
 * empty queue or a failure. The double is given a reply for a servlet, the client call runs, and
 * the recorded request or the outputs are compared. The answer functions need both results of the
 * call before them, since code 1 alone does not mean that there is a room.
 */
#include "tests/data/http/ServerFixture.h"
#include "tests/peers/server/ServletScripts.h"

#include <functional>

namespace {

using Texts = std::vector<std::string>;
using WSClient::RoomHandOut;

using Rooms = ServerTest;

TEST_F(Rooms, RequestFields) {
    struct Case {
        const char* servlet;
        std::function<int()> call;
        Texts fields;
    };
    // Shared by the three calls that hand out a room; the check after the loop sees the value the
    // last of them left.
    int room = 0;
    // Numbers are expected as text fields, for example 2026 as "2026". The first two cases differ
    // in the note: BatchScanNote(40) gives 图片数:40, while the constant gives 批扫并识别.
    const Case cases[] = {
        {"/batchScanSS",
         [&] {
             return WSClient::SaveBatchScanRoom(error, 2026, "03", 12, "SC01", 40,
                                                WSClient::BatchScanNote(40), "op1");
         },
         {"2026", "03", "12", "SC01", "40", "图片数:40", "op1"}},
        {"/batchScanSS",
         [&] {
             return WSClient::SaveBatchScanRoom(error, 2026, "03", 12, "SC01", 0,
                                                WSClient::kBatchScanAndRecognise, "op1");
         },
         {"2026", "03", "12", "SC01", "0", "批扫并识别", "op1"}},
        {"/sbatchgetss",
         [&] { return WSClient::BatchGetRoom(error, "op1", 2026, "03", room); },
         {"op1", "2026", "03"}},
        {"/sbatchunlockss",
         [&] { return WSClient::BatchUnlockRoom(error, 2026, "03", 12); },
         {"2026", "03", "12"}},
        // The room travels as the screen's text; the flag tells saved (1) from stashed (0).
        {"/sbatchfinish",
         [&] { return WSClient::BatchFinishRoom(error, 2026, "03", "12", 1); },
         {"2026", "03", "12", "1"}},
        {"/sbatchfinish",
         [&] { return WSClient::BatchFinishRoom(error, 2026, "03", "012", 0); },
         {"2026", "03", "012", "0"}},
        {"/sgettmpscanss",
         [&] { return WSClient::GetTempScanRoom(error, "op1", 2026, "03", room); },
         {"op1", "2026", "03"}},
        {"/sresettmpscanss",
         [&] { return WSClient::ResetTempScanRoom(error, 2026, "03", 12); },
         {"2026", "03", "12"}},
        {"/sgetcheckss",
         [&] { return WSClient::GetCheckRoom(error, "op1", 2026, "03", room); },
         {"op1", "2026", "03"}},
        {"/ssavecheckss",
         [&] { return WSClient::SaveCheckRoom(error, 2026, "03", 12); },
         {"2026", "03", "12"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.servlet);
        // The same reply serves the calls that read no room as well; they must take its code and
        // text and accept the extra number.
        server->Script(c.servlet, peers::MakeRoomReply(7, "好"));
        ASSERT_EQ(c.call(), 1);
        EXPECT_EQ(error, "好");
        auto got = server->Requests(c.servlet);
        ASSERT_FALSE(got.empty());
        // Takes the newest request, because two servlets appear twice in the table and nothing
        // clears the record between cases.
        EXPECT_EQ(got.back().fields()->Texts(), c.fields);
    }
    EXPECT_EQ(room, 7);
}

TEST_F(Rooms, HandedOutRoomIsReadOnlyOnSuccess) {
    using Get = int (*)(std::string&, const std::string&, int, const std::string&, int&);
    // The cast turns the three functions into one pointer type so that the same steps can run on
    // each.
    for (Get get :
         {Get(WSClient::BatchGetRoom), Get(WSClient::GetTempScanRoom), Get(WSClient::GetCheckRoom)}) {
        // The loop knows the function but not its servlet, so all three servlets get the same
        // three replies, used up in order: room 7, then -101, then 0.
        for (const char* servlet : {"/sbatchgetss", "/sgettmpscanss", "/sgetcheckss"}) {
            server->ScriptSequence(servlet, {peers::MakeRoomReply(7), peers::MakeFailure(-101, "无"),
                                             peers::MakeFailure(0, "无")});
        }
        int room = 3;
        EXPECT_EQ(get(error, "op1", 2026, "03", room), 1);
        EXPECT_EQ(room, 7);
        // Set to a value other than the 7 just received, so that a room left over from the success
        // cannot pass for an untouched one.
        room = 3;
        EXPECT_EQ(get(error, "op1", 2026, "03", room), -101);
        EXPECT_EQ(error, "无");
        EXPECT_EQ(room, 3);
        EXPECT_EQ(get(error, "op1", 2026, "03", room), 0);
        EXPECT_EQ(room, 3);
    }
}

TEST_F(Rooms, EmptyQueueIsToldFromFailure) {
    struct Case {
        int code;
        int room;
        RoomHandOut temp, batch, check;
    };
    // With code 1 only a room above 0 is a room; 0 and -3 mean an empty queue. The other codes
    // depend on the servlet: -101 is empty for the stashed and check rooms but a failure for the
    // batch, and 0 is empty only for the check. Code -12 is a failure for all three.
    const Case cases[] = {
        {1, 7, RoomHandOut::Room, RoomHandOut::Room, RoomHandOut::Room},
        {1, 0, RoomHandOut::Empty, RoomHandOut::Empty, RoomHandOut::Empty},
        {1, -3, RoomHandOut::Empty, RoomHandOut::Empty, RoomHandOut::Empty},
        {-101, 0, RoomHandOut::Empty, RoomHandOut::Failed, RoomHandOut::Empty},
        {0, 0, RoomHandOut::Failed, RoomHandOut::Failed, RoomHandOut::Empty},
        {-12, 0, RoomHandOut::Failed, RoomHandOut::Failed, RoomHandOut::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " room " << c.room);
        EXPECT_EQ(WSClient::TempScanRoomAnswer(c.code, c.room), c.temp);
        EXPECT_EQ(WSClient::BatchRoomAnswer(c.code, c.room), c.batch);
        EXPECT_EQ(WSClient::CheckRoomAnswer(c.code, c.room), c.check);
    }

    // A server that is gone is a failure with the transport's text, not an empty queue.
    PointAt(peers::UnusedPort());
    int room = 0;
    int code = WSClient::BatchGetRoom(error, "op1", 2026, "03", room);
    EXPECT_EQ(code, -12);
    EXPECT_FALSE(error.empty());
    // The room is still 0 here, which together with code 1 would mean an empty queue, so the code
    // has to decide.
    EXPECT_EQ(WSClient::BatchRoomAnswer(code, room), RoomHandOut::Failed);
    EXPECT_EQ(WSClient::CheckRoomAnswer(WSClient::GetCheckRoom(error, "op1", 2026, "03", room), room),
              RoomHandOut::Failed);
}

} // namespace
