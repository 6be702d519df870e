// Single sign-on hand-over (sso.ini) and the server address.
#include "common/CParam.h"

#include "common/CIniFile.h"
#include "common/CMessage.h"
#include "common/CUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fmt/format.h>

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

int DefaultPort(const std::string& scheme) {
    return scheme == "https" ? 443 : 80;
}

// Reads the whole of an open file.
bool ReadAll(int fd, std::string& out) {
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

// The one reading of the address after the scheme, "host[:port][/application]", for the login
// dialog and sso.ini alike: a ':' before the first '/' starts the port (an empty host when it comes
// first); one after it belongs to the application path. Without a port, the scheme's default.
void SplitAddress(const std::string& rest, const std::string& newScheme) {
    std::size_t slash = rest.find('/');
    if (slash == std::string::npos)
        slash = rest.size();
    const std::size_t colon = rest.find(':');
    if (colon < slash) {
        CParam::servername = rest.substr(0, colon);
        CParam::port = CUtils::ToInt(rest.substr(colon + 1, slash - colon - 1));
    } else {
        CParam::servername = rest.substr(0, slash);
        CParam::port = DefaultPort(newScheme);
    }
    CParam::appname = slash < rest.size() ? rest.substr(slash + 1) : std::string();
    CParam::scheme = newScheme;
}

} // namespace

void CParam::SplitSsoUrl(const std::string& url) {
    std::string rest = url;
    std::string newScheme = "http";
    if (std::size_t slashes = url.find("//"); slashes != std::string::npos) {
        rest = url.substr(slashes + 2);
        if (StartsWithNoCase(url, "https:"))
            newScheme = "https";
    }
    SplitAddress(rest, newScheme);
}

int CParam::LoadSso() {
    const std::string path = GetAppDir() + "/sso.ini";
    // O_NOFOLLOW: a link planted in the program folder must not hand us someone else's ticket.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        return 0;
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        // A folder or a pipe of that name is no hand-over file: as if there were none.
        ::close(fd);
        return 0;
    }
    bool trusted =
        fd >= 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    std::string content;
    if (trusted && !ReadAll(fd, content))
        trusted = false;
    if (fd >= 0)
        ::close(fd);
    if (!trusted) {
        if (::unlink(path.c_str()) == 0)
            CMessage::Show("单点登录文件 sso.ini 不是本用户的文件或可被他人修改，已忽略并删除");
        else
            CMessage::Show("单点登录文件 sso.ini 不是本用户的文件或可被他人修改，已忽略，但无法删除");
        return -1;
    }

    CIniFile ini;
    ini.OpenText(content);
    std::string id = ssoId;
    if (ini.ReadString("SSO", "ID", id))
        ssoId = id;
    std::string url = ssoUrl;
    if (ini.ReadString("SSO", "URL", url))
        ssoUrl = url;
    std::string upload;
    ini.ReadString("SSO", "UPLOAD", upload);
    ssoUpload = (upload == "1" || upload == "true") ? 1 : 0;
    ini.Close();
    if (!url.empty())
        SplitSsoUrl(url);

    if (::unlink(path.c_str()) != 0) {
        CMessage::Show("无法删除单点登录文件 sso.ini");
        return -12;
    }
    return 1;
}

std::string CParam::GetServerUrl() {
    return fmt::format("{}://{}:{}/{}", scheme.get(), servername.get(), port.get(), appname.get());
}

int CParam::ParseServerUrl(const std::string& url) {
    // "http://" and any other four-letter scheme, or "https://".
    std::string newScheme;
    std::size_t skip;
    if (url.find("//") == 5 && url[4] == ':') {
        newScheme = "http";
        skip = 7;
    } else if (url.find("//") == 6 && StartsWithNoCase(url, "https:")) {
        newScheme = "https";
        skip = 8;
    } else {
        return -1;
    }
    SplitAddress(url.substr(skip), newScheme);
    return 0;
}
