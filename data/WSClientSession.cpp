// Login, logout, password change and the subject's template files.
#include "common/CParam.h"
#include "data/WSClientDetail.h"
#include "platform/files/ReadFile.h"

#include <filesystem>

namespace WSClient {

using namespace detail;

namespace {

// Login hands this to CallBody next to the request body, so it is not one of the fields that
// WSRequest writes.
constexpr const char* kVersion = "6.00";

// The reads carry no tags, so their order is the format: moving or dropping one shifts every later
// value into the wrong member. There are 24 of them, and LoginReader's row count uses that number,
// so a field added here has to be added there too.
OMRForm ReadForm(WSReplyReader& in) {
    OMRForm f;
    f.testh = in.Int();
    f.kmh = in.Text();
    f.formname = in.Text();
    f.fieldname = in.Text();
    f.x0 = in.Int();
    f.y0 = in.Int();
    f.x1 = in.Int();
    f.y1 = in.Int();
    f.ty = in.Int();
    f.exclude = in.Int();
    f.readorder = in.Int();
    f.markshape = in.Int();
    f.marktype = in.Int();
    f.markhold = in.Int();
    f.unmarkhold = in.Int();
    f.confidence = in.Int();
    f.unmarkvalue = in.Text();
    f.rc = in.Int();
    f.cc = in.Int();
    f.valuestr = in.Text();
    f.image_x = in.Int();
    f.image_y = in.Int();
    f.image_width = in.Int();
    f.image_height = in.Int();
    return f;
}

// A file list: a count, then per file its name (when named) and a file field.
std::vector<Sosfile> ReadFiles(WSReplyReader& in, bool named) {
    // Rows gather in a local list, so a read that throws midway leaves the caller's vector as it
    // was.
    std::vector<Sosfile> files;
    // The argument is two per field of one entry: a name and a file give 4, a file alone gives 2.
    int count = in.Count(named ? 4 : 2);
    for (int i = 0; i < count; ++i) {
        Sosfile f;
        if (named)
            f.fn = in.Text();
        f.content = in.File();
        files.push_back(std::move(f));
    }
    return files;
}

} // namespace

std::string GetSessionId() {
    return CParam::sessionId.get();
}
// The id lives in CParam and is shared by the whole program. Login stores it after success and
// Logout empties it.
void SetSessionId(const std::string& id) {
    CParam::sessionId = id;
}

DataReader detail::FilesReader(bool named, std::vector<Sosfile>& files) {
    // The flag is captured by value because the parameter is gone once this function returns. The
    // vector is captured by reference, so it must outlive the reader.
    return [named, &files](WSReplyReader& in) {
        auto got = ReadFiles(in, named);
        // New files go behind those already in the vector. A caller that wants only this reply's
        // files must pass an empty one.
        files.insert(files.end(), std::make_move_iterator(got.begin()), std::make_move_iterator(got.end()));
    };
}

namespace {

DataReader LoginReader(std::string& sessionId, CUser& user, Km& km, std::vector<Sosfile>& files,
                       OMRFormMap& forms) {
    // All captures refer to the caller's objects, which must live until the reader has run.
    return [&](WSReplyReader& in) {
        std::string session = in.Text();
        // Starting from a copy keeps the members of the caller's user that the reply does not set.
        // The subject below is built the same way.
        CUser u = user;
        u.userid = in.Text();
        u.xm = in.Text();
        u.lb = in.Int();
        u.km.testh = in.Int();
        u.km.kmh = in.Text();
        u.mbname = in.Text();
        u.rights = in.Text();
        Km subject = km;
        subject.testh = in.Int();
        subject.kmh = in.Text();
        subject.mc = in.Text();
        subject.dtkface = in.Int();
        // The first flag goes to the later of the two flag fields, the second to the earlier.
        subject.loginFlag = in.Text() == "1" ? 1 : 0;
        // Only the exact text "1" sets a flag; "0", an empty text or "01" all give 0.
        subject.barcodeFlag = in.Text() == "1" ? 1 : 0;
        std::vector<Sosfile> got = ReadFiles(in, true);
        std::vector<OMRForm> rows;
        // Two per field for the 24 fields of ReadForm, so 48 for each row.
        int count = in.Count(24 * 2);
        for (int i = 0; i < count; ++i)
            rows.push_back(ReadForm(in));

        // The whole reply is read: only now is anything stored.
        sessionId = std::move(session);
        user = std::move(u);
        km = std::move(subject);
        files.insert(files.end(), std::make_move_iterator(got.begin()), std::make_move_iterator(got.end()));
        for (auto& row : rows) {
            // The key is a separate copy, so the row moved into the map still has its own
            // formname.
            std::string name = row.formname;
            forms.emplace(std::move(name), std::move(row)); // equal keys keep insertion order
        }
    };
}

} // namespace

// Parses a reply that is already in memory, with the same reader and text mode as PullFiles.
int detail::ReadFilesReply(std::span<const unsigned char> reply, std::string& error, bool named,
                           std::vector<Sosfile>& files) {
    return ReadReply(reply, error, ReplyText::Always, FilesReader(named, files));
}

// Uses Login's reader on bytes in memory, but the session id goes to the caller's string and the
// stored one in CParam stays unchanged.
int detail::ReadLoginReply(std::span<const unsigned char> reply, std::string& error, std::string& sessionId,
                           CUser& user, Km& km, std::vector<Sosfile>& files, OMRFormMap& forms) {
    return ReadReply(reply, error, ReplyText::OnFailure, LoginReader(sessionId, user, km, files, forms));
}

int Login(std::string& error, const HttpBytes& body, CUser& user, Km& km, std::vector<Sosfile>& files,
          OMRFormMap& forms) {
    // The id is first read into a local, so a login that does not return 1 leaves the stored
    // session as it was.
    std::string session;
    int rc = CallBody(error, "/slogin", body, ReplyText::OnFailure,
                      LoginReader(session, user, km, files, forms), kVersion);
    if (rc == 1)
        SetSessionId(session);
    return rc;
}

namespace {

int LoginWith(std::string& error, const WSRequest& request, CUser& user, Km& km, std::vector<Sosfile>& files,
              OMRFormMap& forms) {
    // A request that does not fit ends here with -12 and an error text, before Login is called and
    // with no output touched.
    if (!request.fits()) {
        error = kTextTooLong;
        return -12;
    }
    return Login(error, request.bytes(), user, km, files, forms);
}

} // namespace

int LoginWithPassword(std::string& error, const std::string& userId, const std::string& password, CUser& user,
                      Km& km, std::vector<Sosfile>& files, OMRFormMap& forms) {
    // Three texts: the kind of login, then the user id and the password. The temporary request
    // lives until LoginWith returns.
    return LoginWith(error, WSRequest().Text("password").Text(userId).Text(password), user, km, files, forms);
}

int LoginWithSso(std::string& error, const std::string& ticket, CUser& user, Km& km,
                 std::vector<Sosfile>& files, OMRFormMap& forms) {
    // The empty third text keeps the same three-text layout as the password login.
    return LoginWith(error, WSRequest().Text("sso").Text(ticket).Text(""), user, km, files, forms);
}

// Returns 1 with the finished body, or -1 with a message in error. The body is assigned only at
// the end, so a failure leaves the caller's bytes alone.
int MakeCertificateLoginBody(std::string& error, const std::string& certificatePath, HttpBytes& body) {
    std::string certificate;
    if (!readRegularFile(certificatePath, certificate)) {
        // The error_code form of exists does not throw. It serves only to choose between the
        // messages for an unreadable file and for a missing one.
        std::error_code ec;
        if (std::filesystem::exists(certificatePath, ec))
            error = "读取证书文件失败:" + certificatePath;
        else
            error = "证书文件:" + certificatePath + " 不存在!";
        return -1;
    }
    // Only the certificate goes to the server. A file that also holds a private key (any PEM key
    // block, plain or encrypted) is refused rather than sent.
    if (certificate.find("PRIVATE KEY-----") != std::string::npos) {
        error = "证书文件中含有私钥,不能发送,请使用只含证书的文件";
        return -1;
    }
    HttpBytes out;
    CHttpUtils::WriteStringField("security", out);
    CHttpUtils::WriteBytes(certificate.data(), certificate.size(), out);
    body = std::move(out);
    return 1;
}

int LoginWithCertificate(std::string& error, const std::string& certificatePath, CUser& user, Km& km,
                         std::vector<Sosfile>& files, OMRFormMap& forms) {
    HttpBytes body;
    // Anything but 1 is returned as it is, with the error already filled in, and no request is
    // made.
    int rc = MakeCertificateLoginBody(error, certificatePath, body);
    if (rc != 1)
        return rc;
    return Login(error, body, user, km, files, forms);
}

void Logout() {
    // The error text and the reply are received and dropped, so the caller is not told whether the
    // server accepted the logout.
    std::string ignored;
    HttpBytes reply;
    CHttpUtils::Post("", ignored, CParam::servername, CParam::port, CParam::appname.get() + "/slogout", {},
                     reply);
    // The session is over whatever the server said: its id is not sent again.
    SetSessionId("");
}

int ChangePassword(std::string& error, const std::string& userId, const std::string& oldPassword,
                   const std::string& newPassword) {
    // The old password goes before the new one. All three are plain strings, so a swap would still
    // compile. The null reader means that no data is taken from the reply.
    return Call(error, "/schangepwd", WSRequest().Text(userId).Text(oldPassword).Text(newPassword),
                ReplyText::Always, nullptr);
}

int PullFiles(std::string& error, const std::string& scannerId, int testh, const std::string& kmh,
              std::vector<Sosfile>& files) {
    // The reader is asked for named entries, so each file arrives with its fn filled, appended to
    // the caller's vector.
    return Call(error, "/pullfiles", WSRequest().Text(scannerId).Int(testh).Text(kmh), ReplyText::Always,
                FilesReader(true, files));
}

} // namespace WSClient
