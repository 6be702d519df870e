/*
 * Covers where CParam gets the server address from: a URL typed at login, or the sso.ini file
 * handed over by another program. Both routes must split an address into the same scheme, host,
 * port and application. The hand-over file is good for one use, and LoadSso returns 1 when it was
 * taken, 0 when there is none and -1 when it was refused. A refused file must leave the settings
 * unchanged.
 */
#include "common/CParam.h"

#include "SettingsFixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class CParamServerTest : public SettingsFixture {
protected:
    // Joins the fields with single blanks so that an empty one stays visible: "http  82 app" has
    // no host, and "http host 8080 " has no application.
    std::string Server() const {
        return CParam::scheme.get() + " " + CParam::servername.get() + " " + std::to_string(CParam::port) +
               " " + CParam::appname.get();
    }
};

// Without a port the scheme decides, 80 for http and 443 for https, and a port that is not a
// number becomes 0. The scheme is recognised in either case and stored in lower case.
TEST_F(CParamServerTest, LoginDialogAndHandOverReadAddressesAlike) {
    const std::pair<const char*, const char*> cases[] = {
        // address, then scheme, host, port and application after either entry
        {"http://host:8080/mark", "http host 8080 mark"},
        {"http://host/mark", "http host 80 mark"},
        {"http://host:8080", "http host 8080 "},
        {"http://host", "http host 80 "},
        {"http://host/app:1", "http host 80 app:1"}, // a ':' after the first '/' is no port
        {"http://host:81/a/b:c", "http host 81 a/b:c"},
        {"https://secure.example:8443/app", "https secure.example 8443 app"},
        {"HTTPS://secure.example/app", "https secure.example 443 app"},
        {"https://host", "https host 443 "},
        {"http://host:abc/app", "http host 0 app"},
        {"http://:82/app", "http  82 app"},
        {"http:///app", "http  80 app"},
    };
    for (auto [url, server] : cases) {
        CParam::RestoreDefaults();
        EXPECT_EQ(CParam::ParseServerUrl(url), 0) << url;
        EXPECT_EQ(Server(), server) << "login dialog: " << url;
        CParam::RestoreDefaults();
        CParam::SplitSsoUrl(url);
        EXPECT_EQ(Server(), server) << "sso.ini: " << url;
    }
}

TEST_F(CParamServerTest, OnlyTheHandOverTakesAnAddressWithoutScheme) {
    for (const char* url : {"host:8080/mark", "gopher://host/x", ""}) {
        CParam::RestoreDefaults();
        EXPECT_EQ(CParam::ParseServerUrl(url), -1) << url;
        // A refused address must leave all four fields at their defaults, not half overwritten.
        EXPECT_EQ(Server(), "http 127.0.0.1 80 mark") << url;
    }
    CParam::SplitSsoUrl("host:83/a"); // the whole text is the address
    EXPECT_EQ(Server(), "http host 83 a");

    CParam::ParseServerUrl("https://h:9443/a/b");
    EXPECT_EQ(CParam::GetServerUrl(), "https://h:9443/a/b");
    CParam::ParseServerUrl("http://h/a");
    // The port is written out even when it is the default of the scheme.
    EXPECT_EQ(CParam::GetServerUrl(), "http://h:80/a");
}

TEST_F(CParamServerTest, HandOverFileIsReadAndDeleted) {
    const std::string sso = dir.file("sso.ini");
    WriteBytes(sso, "[SSO]\r\nID=ticket-1\r\nURL=http://exam.example:8080/mark\r\nUPLOAD=true\r\n");
    chmod(sso.c_str(), 0600);
    // Starts at 0 so that UPLOAD=true has to be what turns it on.
    CParam::ssoUpload = 0;
    EXPECT_EQ(CParam::LoadSso(), 1);
    EXPECT_EQ(CParam::ssoId.get(), "ticket-1");
    EXPECT_EQ(CParam::ssoUrl.get(), "http://exam.example:8080/mark");
    EXPECT_EQ(CParam::ssoUpload.get(), 1);
    EXPECT_EQ(Server(), "http exam.example 8080 mark");
    EXPECT_FALSE(std::filesystem::exists(sso));
    EXPECT_TRUE(messages.empty());

    // No file: nothing changes.
    EXPECT_EQ(CParam::LoadSso(), 0);
    EXPECT_EQ(CParam::ssoId.get(), "ticket-1");

    // No UPLOAD key switches the upload off.
    WriteBytes(sso, "[SSO]\r\nID=ticket-2\r\n");
    // Being readable by others does not matter; the refusals further down are about write
    // permission, links and ownership.
    chmod(sso.c_str(), 0644);
    EXPECT_EQ(CParam::LoadSso(), 1);
    EXPECT_EQ(CParam::ssoId.get(), "ticket-2");
    EXPECT_EQ(CParam::ssoUpload.get(), 0);
}

// These count as no file, hence 0 and no message, unlike the -1 for a refused file. The folder is
// also left in place.
TEST_F(CParamServerTest, FolderOrPipeNamedLikeTheHandOverFileIsNoHandOver) {
    std::filesystem::create_directory(dir.file("sso.ini"));
    EXPECT_EQ(CParam::LoadSso(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("sso.ini")));
    std::filesystem::remove(dir.file("sso.ini"));
    ASSERT_EQ(::mkfifo(dir.file("sso.ini").c_str(), 0600), 0);
    EXPECT_EQ(CParam::LoadSso(), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Server(), "http 127.0.0.1 80 mark");
}

TEST_F(CParamServerTest, UntrustedHandOverFileIsIgnoredAndDeleted) {
    const std::string sso = dir.file("sso.ini");
    const std::string content = "[SSO]\r\nID=forged\r\nURL=http://evil:1/x\r\nUPLOAD=1\r\n";

    WriteBytes(sso, content);
    chmod(sso.c_str(), 0666); // writable by others
    EXPECT_EQ(CParam::LoadSso(), -1);
    EXPECT_FALSE(std::filesystem::exists(sso));

    WriteBytes(sso, content);
    chmod(sso.c_str(), 0620); // writable by the group
    EXPECT_EQ(CParam::LoadSso(), -1);

    const std::string target = dir.file("real.ini");
    WriteBytes(target, content);
    // The target has the mode that is accepted elsewhere, so it is the link itself that causes the
    // refusal.
    chmod(target.c_str(), 0600);
    std::filesystem::create_symlink(target, sso);
    EXPECT_EQ(CParam::LoadSso(), -1);
    EXPECT_FALSE(std::filesystem::is_symlink(sso));
    EXPECT_TRUE(std::filesystem::exists(target)); // the link goes, not what it points at

    WriteBytes(sso, content);
    chmod(sso.c_str(), 0600);
    // Only root can give a file away, so for other users this case is passed over.
    if (geteuid() == 0 && chown(sso.c_str(), 65534, 65534) == 0) {
        EXPECT_EQ(CParam::LoadSso(), -1); // owned by another user
        EXPECT_FALSE(std::filesystem::exists(sso));
    }

    // The refused files all carried the ID "forged", so an empty ssoId shows that none of them was
    // read into the settings.
    EXPECT_EQ(CParam::ssoId.get(), "");
    EXPECT_EQ(CParam::ssoUpload.get(), 1);
    EXPECT_EQ(Server(), "http 127.0.0.1 80 mark");
    EXPECT_FALSE(messages.empty());
}

} // namespace
