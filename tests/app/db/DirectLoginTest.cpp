/*
 * Drives the login dialog against a running test database with the HTTP route switched off. A
 * wrong password must show its error and keep the dialog open, and the right one then logs in from
 * the same dialog.
 */
#include "ShellFixture.h"

#include "app/CLoginDlg.h"
#include "tests/peers/postgres/TestDatabase.h"

#include <filesystem>

namespace {

using ui::UiDialog;
using ui::UiTestDriver;

class DirectLogin : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(TestDatabase::Prepare()) << "the test database is not running";
        CParam::usehttp = 0;
        CParam::dbsrc = std::string(TestDatabase::DataSource);
        CParam::dbuser = std::string(TestDatabase::User);
        CParam::dbpwd = TestDatabase::Password();
    }
};

TEST_F(DirectLogin, AWrongPasswordShowsTheDatabaseLayersCodeAndTextThenTheRightOneLogsIn) {
    CLoginDlg dlg;
    // Registered before DoModal, which returns only once the dialog has ended; the steps run while
    // it is open.
    UiTestDriver::Instance().ExpectDialog(CLoginDlg::IDD, [&](UiDialog& d) {
        d.SetDlgItemText(1042, "scan01");
        d.SetDlgItemText(1043, "wrong");
        // The expected box must be announced before the button press that brings it up.
        UiTestDriver::Instance().ExpectMessageBox(ui::IDOK, "登录失败\n-1: 密码不正确,请重新输入密码!");
        d.PressButton(ui::IDOK);
        EXPECT_EQ(dlg.m_logged, 0);
        d.SetDlgItemText(1043, "secret01");
        d.PressButton(ui::IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.m_user.userid, "scan01");
    EXPECT_EQ(dlg.m_user.km.mc, "语文");
    EXPECT_TRUE(std::filesystem::exists(home.file("2026/01/scan01.mb")));
    EXPECT_TRUE(server->Requests().empty()) << "direct mode sends nothing to the server";
}

} // namespace
