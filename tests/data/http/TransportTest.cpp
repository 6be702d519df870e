#include "data/CHttpUtils.h"
#include "tests/data/http/ServerFixture.h"
#include "tests/peers/server/StreamingServer.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>

#include <unistd.h>

namespace {

int LogIn(std::string& error) {
    CUser user;
    Km km;
    std::vector<Sosfile> files;
    OMRFormMap forms;
    return WSClient::LoginWithPassword(error, "u1", "secret", user, km, files, forms);
}

} // namespace

using Transport = ServerTest;

TEST_F(Transport, SessionIdAndVersionHeaderGoWhereTheyBelong) {
    peers::LoginData login;
    login.sessionId = "ABC123";
    server->Script("/slogin", peers::MakeLoginReply(login));
    server->Script("/schangepwd", peers::Reply().Int(1).Text("ok"));

    ASSERT_EQ(WSClient::ChangePassword(error, "u1", "a", "b"), 1);
    ASSERT_EQ(LogIn(error), 1) << error;
    ASSERT_EQ(WSClient::ChangePassword(error, "u1", "a", "b"), 1);
    ASSERT_EQ(LogIn(error), 1) << error;

    auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].target, "/mark/schangepwd");
    EXPECT_EQ(requests[1].target, "/mark/slogin");
    EXPECT_EQ(requests[2].target, "/mark/schangepwd;jsessionid=ABC123");
    // A second login carries the id of the session it replaces.
    EXPECT_EQ(requests[3].target, "/mark/slogin;jsessionid=ABC123");
    for (const auto& r : requests) {
        EXPECT_EQ(r.header("Content-Type"), "applicatiion/octet-stream") << r.target;
        EXPECT_EQ(r.hasHeader("orlune_Version"), r.servlet == "/slogin") << r.target;
        EXPECT_FALSE(r.hasHeader("Expect"));
    }
    EXPECT_EQ(requests[1].header("orlune_Version"), "6.00");
}

TEST_F(Transport, LogoutEndsTheSessionAndIgnoresTheReply) {
    server->Script("/slogin", peers::MakeLoginReply({}));
    ASSERT_EQ(LogIn(error), 1);
    EXPECT_EQ(WSClient::GetSessionId(), "S1");
    WSClient::Logout(); // no script: the double answers 404, which is not reported
    EXPECT_EQ(WSClient::GetSessionId(), "");
    auto logout = server->Requests("/slogout");
    ASSERT_EQ(logout.size(), 1u);
    EXPECT_EQ(logout[0].target, "/mark/slogout;jsessionid=S1");
    EXPECT_TRUE(logout[0].body.empty());
}

TEST_F(Transport, EmptyApplicationNameServesFromTheRoot) {
    peers::ServerOptions options;
    options.appname = "";
    peers::MarkingServer root(options);
    root.Script("/schangepwd", peers::Reply().Int(1).Text("ok"));
    PointAt(root.port());
    CParam::appname = "";
    ASSERT_EQ(WSClient::ChangePassword(error, "u", "a", "b"), 1) << error;
    EXPECT_EQ(root.Requests().at(0).target, "/schangepwd");
}

TEST_F(Transport, StatusOtherThan200FailsWithItsCode) {
    for (int status : {404, 500}) {
        server->Script("/schangepwd", peers::Reply::Status(status).Int(1).Text("body is ignored"));
        EXPECT_EQ(WSClient::ChangePassword(error, "u", "a", "b"), -12);
        EXPECT_EQ(error, "返回代码错误:\n" + std::to_string(status));
    }
}

TEST_F(Transport, ServerCodesAndTextsComeBackUnchanged) {
    server->Script("/schangepwd", peers::MakeFailure(-3, "旧密码不正确"));
    EXPECT_EQ(WSClient::ChangePassword(error, "u", "a", "b"), -3);
    EXPECT_EQ(error, "旧密码不正确");
}

TEST_F(Transport, ClosedPortFailsPromptly) {
    const int port = peers::UnusedPort();
    PointAt(port);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WSClient::ChangePassword(error, "u", "a", "b"), -12);
    EXPECT_TRUE(error.starts_with("无法连接服务器:127.0.0.1:" + std::to_string(port) + " (")) << error;
    EXPECT_LE(error.size(), 99u);
    // Refused at once, retry included; far below the connect time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(Transport, ServerThatNeverAnswersIsGivenUp) {
    peers::SilentListener silent;
    PointAt(silent.port());
    CParam::readtimeout = 1;
    EXPECT_EQ(WSClient::ChangePassword(error, "u", "a", "b"), -12);
    EXPECT_EQ(error, "服务器在1秒内没有应答");
}

TEST_F(Transport, OutsizedOrTricklingRepliesFailWhileLargeOnesRead) {
    auto limits = [](int port) {
        PointAt(port);
        CParam::readtimeout = 2;
        CParam::maxreplymb = 100;
    };
    {
        peers::StreamingServer large({.bytes = std::uint64_t{64} << 20});
        limits(large.port());
        HttpBytes reply;
        ASSERT_EQ(
            CHttpUtils::Post("", error, "127.0.0.1", large.port(), "/mark/spullfiles", HttpBytes{}, reply), 1)
            << error;
        EXPECT_EQ(reply.size(), std::size_t{64} << 20);
    }
    // 3 GiB, chunked and with its length declared: stopped at the limit, long before the end.
    for (bool declared : {false, true}) {
        peers::StreamingServer huge({.bytes = std::uint64_t{3} << 30, .declareLength = declared});
        limits(huge.port());
        EXPECT_EQ(WSClient::ChangePassword(error, "u", "a", "b"), -12) << declared;
        EXPECT_EQ(error, "服务器应答超过100MB的上限") << declared;
        EXPECT_LT(huge.sent(), std::uint64_t{1} << 30) << declared;
    }
    // A byte a second: each byte restarts the read time-out, the speed check ends it.
    peers::StreamingServer trickle({.bytes = 1 << 20, .piece = 1, .pause = std::chrono::seconds(1)});
    limits(trickle.port());
    EXPECT_EQ(WSClient::ChangePassword(error, "u", "a", "b"), -12);
    EXPECT_EQ(error, "服务器应答过慢:2秒内收到不足200字节");
}

TEST_F(Transport, TextTooLongForItsFieldIsNotSent) {
    server->Script("/schangepwd", peers::Reply().Int(1).Text("ok"));
    EXPECT_EQ(WSClient::ChangePassword(error, std::string(65536, 'x'), "a", "b"), -12);
    EXPECT_NE(error.find("65535"), std::string::npos);
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_EQ(WSClient::ChangePassword(error, std::string(65535, 'x'), "a", "b"), 1);
}

TEST_F(Transport, HttpsChecksTheServerCertificate) {
    auto dir = std::filesystem::temp_directory_path() / ("tessal-tls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    peers::MakeTestCertificate(dir.string());
    peers::ServerOptions options;
    options.certFile = (dir / "cert.pem").string();
    options.keyFile = (dir / "key.pem").string();
    peers::MarkingServer tls(options);
    tls.Script("/schangepwd", peers::Reply().Int(1).Text("ok"));

    PointAt(tls.port(), "https");
    // Signed by no authority the system trusts: refused before anything is sent.
    EXPECT_EQ(WSClient::ChangePassword(error, "u", "a", "b"), -12);
    EXPECT_TRUE(tls.Requests().empty());

    CParam::cafile = options.certFile;
    EXPECT_EQ(WSClient::ChangePassword(error, "u", "a", "b"), 1) << error;
    EXPECT_EQ(error, "ok");
    ASSERT_EQ(tls.Requests().size(), 1u);

    // The name is checked too: the certificate names 127.0.0.1 alone, not localhost.
    CParam::servername = "localhost";
    EXPECT_EQ(WSClient::ChangePassword(error, "u", "a", "b"), -12);
    EXPECT_EQ(tls.Requests().size(), 1u);
    std::filesystem::remove_all(dir);
}
