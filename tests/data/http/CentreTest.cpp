/*
 * Checks the client calls that share the /syxxcenter servlet. A test scripts the server's reply,
 * makes the call, and then compares the request that the server received field by field. The first
 * request field tells the kinds apart: 0 asks for the service centre, 1 begins an upload, 3 sends
 * a file, 4 fetches pictures and 21 saves scan data. Replies open with a result code, which the
 * call returns, and a message.
 */
#include "tests/data/http/ServerFixture.h"

using Centre = ServerTest;

TEST_F(Centre, LinkFlagReadsOnlyOneOrTrue) {
    for (const char* flag : {"1", "true", "0", "", "yes", "TRUE"}) {
        server->Script(
            "/syxxcenter",
            peers::Reply().Int(1).Text("ok").Text(flag).Text("a").Text("b").Text("c").Text("d").Text("e"));
        CYxxCenter centre;
        ASSERT_EQ(WSClient::GetServiceCentre(error, 2026, centre), 1);
        // The comparison covers the whole "or" before the question mark, so "TRUE" and "yes"
        // expect 0.
        EXPECT_EQ(centre.flag, std::string(flag) == "1" || std::string(flag) == "true" ? 1 : 0) << flag;
        EXPECT_EQ(centre.centre1, "a");
        EXPECT_EQ(centre.centre5, "e");
    }
    EXPECT_EQ(server->Requests("/syxxcenter").at(0).fields()->Texts(),
              (std::vector<std::string>{"0", "2026"}));

    server->Script("/syxxcenter", peers::MakeFailure(-4, "未设置服务中心"));
    CYxxCenter centre;
    // Filled beforehand to show that a failed call leaves the output alone.
    centre.centre1 = "before";
    EXPECT_EQ(WSClient::GetServiceCentre(error, 2026, centre), -4);
    EXPECT_EQ(error, "未设置服务中心");
    EXPECT_EQ(centre.centre1, "before");
}

TEST_F(Centre, PicturesComeAsNamelessFilesInPageOrder) {
    // File n holds n bytes of value n, so a lost or swapped page shows in both size and content.
    // The first reply has a count of 0, which is a success without files.
    server->ScriptSequence("/syxxcenter",
                           {peers::Reply().Int(1).Text("").Int(0),
                            peers::Reply().Int(1).Text("").Int(3).File({1}).File({2, 2}).File({3, 3, 3})});
    std::vector<Sosfile> files;
    ASSERT_EQ(WSClient::CentreDownloadPictures(error, 9, "01", "K1", files), 1);
    EXPECT_TRUE(files.empty());
    ASSERT_EQ(WSClient::CentreDownloadPictures(error, 9, "01", "K1", files), 1);
    ASSERT_EQ(files.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(files[i].size(), i + 1);
        EXPECT_EQ(files[i].content.front(), i + 1);
        EXPECT_TRUE(files[i].fn.empty());
    }
    EXPECT_EQ(server->Requests("/syxxcenter").at(0).fields()->Texts(),
              (std::vector<std::string>{"4", "9", "01", "K1"}));
}

TEST_F(Centre, UploadAndRegistrationBodies) {
    // One scripted reply answers both saves below; its third field is the token.
    server->Script("/syxxcenter", peers::Reply().Int(1).Text("").Text("TOKEN"));
    std::string token;
    ASSERT_EQ(WSClient::CentreSaveScanData(error, 9, "01", 3, "102", {}, token), 1);
    EXPECT_EQ(token, "TOKEN");
    // The number of file names goes ahead of them, and an empty list still sends its "0".
    EXPECT_EQ(server->Requests().back().fields()->Texts(),
              (std::vector<std::string>{"21", "9", "01", "3", "102", "0"}));
    ASSERT_EQ(WSClient::CentreSaveScanData(error, 9, "01", 3, "102", {"a.jpg", "b.jpg"}, token), 1);
    EXPECT_EQ(server->Requests().back().fields()->Texts(),
              (std::vector<std::string>{"21", "9", "01", "3", "102", "2", "a.jpg", "b.jpg"}));

    server->Script("/syxxcenter", peers::Reply().Int(1).Text(""));
    // The zero byte shows that the content is sent by its size and does not end at a zero.
    Sosfile image("a.jpg", {0xFF, 0xD8, 0x00});
    ASSERT_EQ(WSClient::CentreUploadFile(error, 9, "01", "TOKEN", image), 1);
    // The getters take the fields in wire order, so their sequence is part of the check; AtEnd
    // then proves that nothing follows the file.
    auto in = server->Requests().back().fields();
    EXPECT_EQ(in->Int(), 3);
    EXPECT_EQ(in->Int(), 9);
    EXPECT_EQ(in->Text(), "01");
    EXPECT_EQ(in->Text(), "TOKEN");
    EXPECT_EQ(in->Text(), "a.jpg");
    EXPECT_EQ(in->File(), image.content);
    EXPECT_TRUE(in->AtEnd());

    ASSERT_EQ(WSClient::CentreBeginUpload(error, 9, "01"), 1);
    EXPECT_EQ(server->Requests().back().fields()->Texts(), (std::vector<std::string>{"1", "9", "01"}));
}
