#include "ShellFixture.h"

#include "app/CChangePwdDLG.h"
#include "app/CLoginDlg.h"
#include "app/CSecrurityLoginDlg.h"
#include "platform/ui/UiScreenshot.h"
#include "platform/ui/UiTestInput.h"

#include <filesystem>

namespace {

using ui::UiDialog;
using ui::UiTestDriver;
using ui::UiTestInput;

UiTestDriver& Driver() {
    return UiTestDriver::Instance();
}

peers::LoginData Login(const std::string& userid) {
    peers::LoginData d;
    d.userid = userid;
    d.scannerId = "SC01";
    d.files = {{"SC01.mb", {'<', 'm', 'b', '>'}}, {"SC01.cq", {'c', 'q'}}};
    return d;
}

// Types the user name and password into the shown login dialog.
void Fill(UiDialog& d, const std::string& user, const std::string& password) {
    UiTestInput::TypeText(d.GetDlgItem(1042), user);
    UiTestInput::TypeText(d.GetDlgItem(1043), password);
}

using LoginDialog = ShellTest;

TEST_F(LoginDialog, AnotherAddressTakesEveryLaterCallThereAndIsKeptInScanIni) {
    peers::ServerOptions options;
    options.appname = "mk2";
    peers::MarkingServer other(options);
    other.Script("/slogin", peers::MakeLoginReply(Login("SCAN01")));
    other.Script("/slogout", peers::Reply().Int(1));
    const std::string address = "http://127.0.0.1:" + std::to_string(other.port()) + "/mk2";

    CLoginDlg dlg;
    Driver().ExpectDialog(CLoginDlg::IDD, [&](UiDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1282), "http://127.0.0.1:" + std::to_string(server->port()) + "/mark");
        d.SetDlgItemText(1282, "  " + address + " ");
        Fill(d, "scan01", "pw");
        EXPECT_EQ(d.GetDlgItemText(1042), "SCAN01") << "typed letters become capitals";
        ui::UiScreenshot::Save(CLoginDlg::IDD, "login-140");
        d.PressButton(ui::IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.m_logged, 1);
    EXPECT_EQ(dlg.m_user.userid, "SCAN01");
    EXPECT_EQ(dlg.m_user.km.kmh, "01");

    ASSERT_EQ(other.Requests("/slogin").size(), 1u);
    EXPECT_EQ(other.Requests("/slogin")[0].fields()->Texts(),
              (std::vector<std::string>{"password", "SCAN01", "pw"}));
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_EQ(ReadBytes(home.file("2026/01/SC01.mb")), "<mb>");

    const std::string ini = ReadScanIni();
    for (const std::string& key : std::vector<std::string>{
             "servername=127.0.0.1", "port=" + std::to_string(other.port()), "appname=mk2", "scheme=http"})
        EXPECT_NE(ini.find(key), std::string::npos) << key << " in\n" << ini;

    WSClient::Logout();
    ASSERT_EQ(other.Requests("/slogout").size(), 1u);
    EXPECT_EQ(other.Requests("/slogout")[0].sessionId, "S1");
}

TEST_F(LoginDialog, RefusalsKeepTheDialogOpenAndABadAddressIsIgnored) {
    server->ScriptSequence("/slogin",
                           {peers::MakeFailure(-5, "用户名或密码错误"), peers::MakeLoginReply(Login("U2"))});
    CLoginDlg dlg;
    Driver().ExpectDialog(CLoginDlg::IDD, [&](UiDialog& d) {
        Driver().ExpectMessageBox(ui::IDOK, "用户名不能为空!");
        d.PressButton(ui::IDOK);
        UiTestInput::TypeText(d.GetDlgItem(1042), "u2");
        Driver().ExpectMessageBox(ui::IDOK, "密码不能为空!");
        d.PressButton(ui::IDOK);
        EXPECT_TRUE(server->Requests().empty());

        d.SetDlgItemText(1282, "http:/127.0.0.1:1/elsewhere"); // no "//": the old server stays
        UiTestInput::TypeText(d.GetDlgItem(1043), "bad");
        Driver().ExpectMessageBox(ui::IDOK, "登录失败\n-5: 用户名或密码错误");
        d.PressButton(ui::IDOK);
        EXPECT_TRUE(d.IsModalRunning());
        EXPECT_EQ(dlg.m_logged, 0);
        d.PressButton(ui::IDOK); // the second try logs in
    });
    ASSERT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(server->Requests("/slogin").size(), 2u);
    EXPECT_EQ(CParam::appname.get(), "mark");
    EXPECT_EQ(dlg.m_user.userid, "U2");

    CLoginDlg cancelled;
    Driver().ExpectDialog(CLoginDlg::IDD, [](UiDialog& d) { d.PressButton(ui::IDCANCEL); });
    EXPECT_EQ(cancelled.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(cancelled.m_logged, 0);
}

TEST_F(LoginDialog, AFailedTemplateStoreIsAFailedLogin) {
    peers::LoginData d = Login("U3");
    d.files = {{"../SC01.mb", {'x'}}};
    server->Script("/slogin", peers::MakeLoginReply(d));
    CLoginDlg dlg;
    Driver().ExpectDialog(CLoginDlg::IDD, [&](UiDialog& dialog) {
        Fill(dialog, "U3", "pw");
        Driver().ExpectMessageBox(ui::IDOK, "登录失败\n-12: ");
        dialog.PressButton(ui::IDOK);
        dialog.PressButton(ui::IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(dlg.m_logged, 0);
    EXPECT_FALSE(std::filesystem::exists(home.file("SC01.mb")));
    EXPECT_FALSE(std::filesystem::exists(home.file("scan.ini")));
}

TEST_F(LoginDialog, CertificateLoginSendsTheFileAndRefusesEmptyOrMissingOnes) {
    server->Script("/slogin", peers::MakeLoginReply(Login("CERT1")));
    WriteBytes(home.file("empty.pem"), "");
    WriteBytes(home.file("user.pem"), "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
    WriteBytes(home.file("key.pem"), "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");

    CSecrurityLoginDlg dlg;
    Driver().ExpectDialog(CSecrurityLoginDlg::IDD, [&](UiDialog& d) {
        Driver().ExpectMessageBox(ui::IDOK, "证书路径不能为空!");
        d.PressButton(ui::IDOK);
        d.SetDlgItemText(1056, home.file("missing.pem"));
        Driver().ExpectMessageBox(ui::IDOK, "证书文件不存在\n请检查路径是否正确!");
        d.PressButton(ui::IDOK);
        d.SetDlgItemText(1056, home.file("empty.pem"));
        Driver().ExpectMessageBox(ui::IDOK, "证书文件为空!请检查证书文件是否正确");
        d.PressButton(ui::IDOK);
        d.SetDlgItemText(1056, home.file("key.pem"));
        Driver().ExpectMessageBox(ui::IDOK, "登录失败\n-1: 证书文件中含有私钥");
        d.PressButton(ui::IDOK);
        EXPECT_TRUE(server->Requests().empty());

        Driver().ExpectOpenFile(home.file("user.pem"));
        d.PressButton(1016);
        EXPECT_EQ(d.GetDlgItemText(1056), home.file("user.pem"));
        ui::UiScreenshot::Save(CSecrurityLoginDlg::IDD, "login-143");
        d.PressButton(ui::IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.m_logged, 1);
    EXPECT_EQ(dlg.m_user.userid, "CERT1");
    auto body = server->Requests("/slogin").at(0).fields();
    EXPECT_EQ(body->Text(), "security");
    EXPECT_FALSE(std::filesystem::exists(home.file("scan.ini"))) << "the certificate login saves no settings";
}

TEST_F(LoginDialog, PasswordChangeChecksItsFieldsBeforeItSends) {
    server->ScriptSequence("/schangepwd", {peers::MakeFailure(-3, "旧密码错误"), peers::Reply().Int(1).Text("")});
    CChangePwdDLG dlg("SCAN01");
    Driver().ExpectDialog(CChangePwdDLG::IDD, [&](UiDialog& d) {
        Driver().ExpectMessageBox(ui::IDOK, "旧密码不能为空!");
        d.PressButton(ui::IDOK);
        UiTestInput::TypeText(d.GetDlgItem(1243), "old");
        Driver().ExpectMessageBox(ui::IDOK, "新密码不能为空!");
        d.PressButton(ui::IDOK);
        UiTestInput::TypeText(d.GetDlgItem(1244), "new1");
        UiTestInput::TypeText(d.GetDlgItem(1245), "new2");
        Driver().ExpectMessageBox(ui::IDOK, "确认密码不正确,\n请重新输入确认密码!");
        d.PressButton(ui::IDOK);
        EXPECT_TRUE(server->Requests().empty());

        d.SetDlgItemText(1245, "new1");
        Driver().ExpectMessageBox(ui::IDOK, "密码修改失败!\n旧密码错误");
        d.PressButton(ui::IDOK);
        ui::UiScreenshot::Save(CChangePwdDLG::IDD, "password-167");
        Driver().ExpectMessageBox(ui::IDOK, "密码修改成功!");
        d.PressButton(ui::IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), ui::IDOK);
    const auto sent = server->Requests("/schangepwd");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].fields()->Texts(), (std::vector<std::string>{"SCAN01", "old", "new1"}));
}

} // namespace
