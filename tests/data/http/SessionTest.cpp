#include "tests/data/http/ServerFixture.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

OMRForm Form(const std::string& formname, const std::string& fieldname, int base) {
    OMRForm f;
    f.testh = 2026;
    f.kmh = "01";
    f.formname = formname;
    f.fieldname = fieldname;
    int* ints[] = {&f.x0,        &f.y0,        &f.x1,       &f.y1,       &f.ty,          &f.exclude,
                   &f.readorder, &f.markshape, &f.marktype, &f.markhold, &f.unmarkhold,  &f.confidence,
                   &f.rc,        &f.cc,        &f.image_x,  &f.image_y,  &f.image_width, &f.image_height};
    for (int* p : ints)
        *p = base++;
    f.unmarkvalue = "-";
    f.valuestr = "ABCD";
    return f;
}

struct LoginOutputs {
    CUser user;
    Km km;
    std::vector<Sosfile> files;
    OMRFormMap forms;
};

} // namespace

using Session = ServerTest;

TEST_F(Session, PasswordLoginStoresEveryReplyField) {
    peers::LoginData d;
    d.sessionId = "SID-9";
    d.userid = "scan01";
    d.xm = "李四";
    d.lb = 3;
    d.testh = 77;
    d.kmh = "03";
    d.scannerId = "S-7";
    d.rights = "0100000111";
    d.subjectTesth = 77;
    d.subjectKmh = "03";
    d.subjectName = "数学";
    d.dtkface = 4;
    d.flag1 = "1"; // lands in the later flag field
    d.flag2 = "0";
    d.files = {{"S-7.mb", {'<', 'x', '>'}}, {"S-7.cq", {0, 1, 2, 3, 0xFF}}};
    d.forms = {Form("page1", "ksh", 10), Form("page2", "q1", 40), Form("page1", "zwh", 70)};
    server->Script("/slogin", peers::MakeLoginReply(d));

    LoginOutputs out;
    out.user.pwd = "kept";
    out.files.push_back(Sosfile("earlier", {}));
    ASSERT_EQ(WSClient::LoginWithPassword(error, "scan01", "pw", out.user, out.km, out.files, out.forms), 1)
        << error;

    auto body = server->Requests("/slogin").at(0).fields();
    EXPECT_EQ(body->Texts(), (std::vector<std::string>{"password", "scan01", "pw"}));

    EXPECT_EQ(WSClient::GetSessionId(), "SID-9");
    EXPECT_EQ(out.user.userid, "scan01");
    EXPECT_EQ(out.user.xm, "李四");
    EXPECT_EQ(out.user.lb, 3);
    EXPECT_EQ(out.user.km.testh, 77);
    EXPECT_EQ(out.user.km.kmh, "03");
    EXPECT_EQ(out.user.mbname, "S-7");
    EXPECT_EQ(out.user.rights, "0100000111");
    EXPECT_EQ(out.user.pwd, "kept") << "fields the reply does not name keep their values";
    EXPECT_EQ(out.km.testh, 77);
    EXPECT_EQ(out.km.mc, "数学");
    EXPECT_EQ(out.km.dtkface, 4);
    EXPECT_EQ(out.km.loginFlag, 1);
    EXPECT_EQ(out.km.barcodeFlag, 0);

    ASSERT_EQ(out.files.size(), 3u) << "files are appended";
    EXPECT_EQ(out.files[1].fn, "S-7.mb");
    EXPECT_EQ(out.files[2].content, (HttpBytes{0, 1, 2, 3, 0xFF}));
    EXPECT_EQ(out.files[2].size(), 5u);

    // Rows that share a form name all land, in reply order.
    ASSERT_EQ(out.forms.size(), 3u);
    auto [first, last] = out.forms.equal_range("page1");
    ASSERT_EQ(std::distance(first, last), 2);
    EXPECT_EQ(first->second.fieldname, "ksh");
    EXPECT_EQ(std::next(first)->second.fieldname, "zwh");
    const OMRForm& z = std::next(first)->second;
    EXPECT_EQ(z.x0, 70);
    EXPECT_EQ(z.confidence, 81);
    EXPECT_EQ(z.unmarkvalue, "-");
    EXPECT_EQ(z.rc, 82);
    EXPECT_EQ(z.valuestr, "ABCD");
    EXPECT_EQ(z.image_height, 87);
}

TEST_F(Session, EmptyLoginListsAndRefusal) {
    server->ScriptSequence("/slogin",
                           {peers::MakeLoginReply({}), peers::MakeFailure(-5, "用户名或密码错误")});
    LoginOutputs out;
    ASSERT_EQ(WSClient::LoginWithSso(error, "TICKET", out.user, out.km, out.files, out.forms), 1);
    EXPECT_TRUE(out.files.empty());
    EXPECT_TRUE(out.forms.empty());
    // The single-sign-on form: "sso", the ticket and an empty text.
    HttpBytes expected;
    for (const char* t : {"sso", "TICKET", ""})
        CHttpUtils::WriteStringField(t, expected);
    EXPECT_EQ(server->Requests("/slogin").at(0).body, expected);

    LoginOutputs again;
    EXPECT_EQ(WSClient::LoginWithPassword(error, "u", "bad", again.user, again.km, again.files, again.forms),
              -5);
    EXPECT_EQ(error, "用户名或密码错误");
    EXPECT_EQ(again.user.userid, "");
    EXPECT_EQ(WSClient::GetSessionId(), "S1") << "a refused login keeps the session id";
}

TEST_F(Session, CutLoginReplyChangesNothing) {
    peers::LoginData d;
    d.sessionId = "NEW";
    d.files = {{"a.mb", HttpBytes(100, 7)}};
    d.forms = {Form("p", "f", 1)};
    const HttpBytes whole = peers::MakeLoginReply(d).body;
    WSClient::SetSessionId("OLD");
    // Cut inside the name field, inside the file's bytes, and one byte before the end.
    for (std::size_t keep : {std::size_t(14), whole.size() - 150, whole.size() - 1}) {
        peers::Reply cut;
        cut.body.assign(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
        server->Script("/slogin", cut);
        LoginOutputs out;
        out.user.userid = "before";
        EXPECT_EQ(WSClient::LoginWithPassword(error, "u", "p", out.user, out.km, out.files, out.forms), -12)
            << keep;
        EXPECT_EQ(error, "服务器返回的数据不完整");
        EXPECT_EQ(out.user.userid, "before");
        EXPECT_TRUE(out.files.empty());
        EXPECT_TRUE(out.forms.empty());
        EXPECT_EQ(WSClient::GetSessionId(), "OLD");
    }
}

TEST_F(Session, CertificateGoesRawAfterItsFieldAndKeysAreRefused) {
    auto dir = std::filesystem::temp_directory_path() / ("tessal-cert-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    HttpBytes certificate(3000);
    for (std::size_t i = 0; i < certificate.size(); ++i)
        certificate[i] = static_cast<unsigned char>(i * 7);
    auto write = [&](const char* name, std::string_view text, const HttpBytes& bytes) {
        std::ofstream f(dir / name, std::ios::binary);
        f << text;
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return (dir / name).string();
    };
    server->Script("/slogin", peers::MakeLoginReply({}));
    LoginOutputs out;
    ASSERT_EQ(WSClient::LoginWithCertificate(error, write("user.cer", "", certificate), out.user, out.km,
                                             out.files, out.forms),
              1);
    HttpBytes expected = {0x00, 0x08, 's', 'e', 'c', 'u', 'r', 'i', 't', 'y'};
    expected.insert(expected.end(), certificate.begin(), certificate.end());
    EXPECT_EQ(server->Requests("/slogin").at(0).body, expected);

    const std::string withKey =
        write("both.pem",
              "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"
              "-----BEGIN ENCRYPTED PRIVATE KEY-----\nMIIE\n-----END ENCRYPTED PRIVATE KEY-----\n",
              {});
    EXPECT_EQ(WSClient::LoginWithCertificate(error, withKey, out.user, out.km, out.files, out.forms), -1);
    EXPECT_NE(error.find("私钥"), std::string::npos);
    EXPECT_EQ(WSClient::LoginWithCertificate(error, (dir / "missing.cer").string(), out.user, out.km,
                                             out.files, out.forms),
              -1);
    EXPECT_NE(error.find("不存在"), std::string::npos);
    std::filesystem::create_directory(dir / "folder.cer");
    EXPECT_EQ(WSClient::LoginWithCertificate(error, (dir / "folder.cer").string(), out.user, out.km,
                                             out.files, out.forms),
              -1);
    EXPECT_NE(error.find("读取证书文件失败"), std::string::npos);
    EXPECT_EQ(server->Requests("/slogin").size(), 1u) << "nothing more was sent";
    std::filesystem::remove_all(dir);
}

TEST_F(Session, PullFilesReturnsMessageWithFiles) {
    server->ScriptSequence(
        "/pullfiles",
        {peers::Reply().Int(1).Text("取到2个文件").Int(2).Text("S.mb").File({1, 2}).Text("S.cq").File({}),
         peers::MakeFailure(-2, "没有模板")});
    std::vector<Sosfile> files;
    ASSERT_EQ(WSClient::PullFiles(error, "S", 2026, "01", files), 1);
    EXPECT_EQ(error, "取到2个文件");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].content, (HttpBytes{1, 2}));
    EXPECT_EQ(files[1].fn, "S.cq");
    EXPECT_TRUE(files[1].content.empty());
    auto body = server->Requests("/pullfiles").at(0).fields();
    EXPECT_EQ(body->Texts(), (std::vector<std::string>{"S", "2026", "01"}));

    EXPECT_EQ(WSClient::PullFiles(error, "S", 2026, "01", files), -2);
    EXPECT_EQ(error, "没有模板");
    EXPECT_EQ(files.size(), 2u);
}
