// The transport of CHttpUtils: one POST per call over our HTTP layer.
#include "common/CParam.h"
#include "data/CHttpUtils.h"
#include "data/WSClient.h"
#include "platform/http/HttpSession.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<CHttpUtils::RequestHook> requestHook{nullptr};

// Tells the hook, if any, that a request runs for the guard's lifetime.
class RequestScope {
public:
    RequestScope() : hook_(requestHook.load()) {
        if (hook_ != nullptr)
            hook_(true);
    }
    ~RequestScope() {
        if (hook_ != nullptr)
            hook_(false);
    }
    RequestScope(const RequestScope&) = delete;
    RequestScope& operator=(const RequestScope&) = delete;

private:
    CHttpUtils::RequestHook hook_;
};

} // namespace

void CHttpUtils::SetRequestHook(RequestHook hook) {
    requestHook = hook;
}

int CHttpUtils::PostBytes(const std::string& sessionId, std::string& error, const std::string& serverName,
                          int port, const std::string& objectPath, std::span<const unsigned char> body,
                          HttpBytes& reply, const std::string& version) {
    // An empty application name puts the servlets at the server's root: one "/" only.
    std::string target = objectPath.starts_with('/') ? objectPath : "/" + objectPath;
    std::string id = sessionId.empty() ? WSClient::GetSessionId() : sessionId;
    if (!id.empty())
        target += ";jsessionid=" + id;

    std::vector<std::string> headers;
    if (!version.empty())
        headers.push_back("orlune_Version: " + version);
    // The server expects the content type spelled exactly like this.
    headers.push_back("Content-Type: applicatiion/octet-stream");

    HttpOptions options;
    options.readTimeoutSec = CParam::readtimeout;
    options.minBytesPerSec = std::max(CParam::minspeed.get(), 0);
    options.maxReplyBytes = static_cast<std::size_t>(std::max(CParam::maxreplymb.get(), 0)) << 20;
    options.caFile = CParam::cafile;
    const bool https = CParam::scheme.get() == "https";

    HttpReply answer;
    const RequestScope waiting;
    if (!HttpSession::Post(HttpSession::MakeUrl(https, serverName, port, target), headers, body, options,
                           answer, error))
        return 0;
    if (answer.status != 200) {
        error = fmt::format("返回代码错误:\n{}", answer.status);
        return 0;
    }
    reply = std::move(answer.body);
    return 1;
}

int CHttpUtils::Post(const std::string& sessionId, std::string& error, const std::string& serverName,
                     int port, const std::string& objectPath, std::span<const unsigned char> body,
                     HttpBytes& reply) {
    return PostBytes(sessionId, error, serverName, port, objectPath, body, reply, "");
}
