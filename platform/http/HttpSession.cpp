#include "platform/http/HttpSession.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Where the reply body goes: refused beyond the size limit or when memory runs out, which ends the
// transfer instead of the program.
struct BodySink {
    std::vector<unsigned char>* body = nullptr;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    bool noMemory = false;
};

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const std::size_t n = size * count;
    if (sink->maxBytes > 0 && n > sink->maxBytes - std::min(sink->maxBytes, sink->body->size())) {
        sink->tooLarge = true;
        return 0; // a short count ends the transfer
    }
    try {
        sink->body->insert(sink->body->end(), data, data + n);
    } catch (const std::bad_alloc&) {
        sink->noMemory = true;
        return 0;
    }
    return n;
}

std::string ShortText(std::string text) {
    constexpr size_t kMax = 99;
    if (text.size() > kMax) {
        size_t cut = kMax;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut; // keep whole UTF-8 characters
        text.resize(cut);
    }
    return text;
}

// "host:port" of a URL, as the operator knows the server.
std::string AddressOf(const std::string& url) {
    std::string::size_type start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    return url.substr(start, url.find('/', start) - start);
}

// Gives up a transfer that has moved no byte, either way, for the read time-out, and a reply that,
// once begun, brings fewer than minBytesPerSec bytes a second over a whole read time-out.
struct StallWatch {
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastByte = Clock::now();
    curl_off_t lastTotal = 0;
    std::chrono::seconds limit{0};
    long minBytesPerSec = 0;
    bool receiving = false;
    Clock::time_point windowStart;
    curl_off_t windowBytes = 0;
    bool stalled = false;
    bool tooSlow = false;

    void Restart(Clock::time_point now) {
        lastByte = now;
        lastTotal = 0;
        receiving = false;
        windowBytes = 0;
        stalled = false;
        tooSlow = false;
    }
};

int WatchProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
    (void)dlTotal;
    (void)ulTotal;
    auto* watch = static_cast<StallWatch*>(user);
    auto now = std::chrono::steady_clock::now();
    if (dlNow + ulNow != watch->lastTotal) {
        watch->lastTotal = dlNow + ulNow;
        watch->lastByte = now;
    } else if (now - watch->lastByte >= watch->limit) {
        watch->stalled = true;
        return 1; // ends the transfer
    }
    // The speed counts from the first byte of the reply: the time the server takes to prepare its
    // answer is the read time-out's alone.
    if (watch->minBytesPerSec > 0 && dlNow > 0) {
        if (!watch->receiving) {
            watch->receiving = true;
            watch->windowStart = now;
            watch->windowBytes = dlNow;
        } else if (now - watch->windowStart >= watch->limit) {
            if (dlNow - watch->windowBytes < watch->minBytesPerSec * watch->limit.count()) {
                watch->tooSlow = true;
                return 1;
            }
            watch->windowStart = now;
            watch->windowBytes = dlNow;
        }
    }
    return 0;
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

bool IsUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

std::string HttpSession::MakeUrl(bool https, const std::string& host, int port, const std::string& target) {
    std::string url = https ? "https://" : "http://";
    if (host.find(':') != std::string::npos && host.front() != '[')
        url += "[" + host + "]";
    else
        url += host;
    url += ":" + std::to_string(port);
    if (target.empty() || target.front() != '/')
        url += '/';
    // Path separators and the parameter signs of a servlet path stay as they are; anything that
    // could end or split the request line (blanks, control bytes, '?', '#') is escaped.
    for (unsigned char c : target) {
        if (IsUnreserved(c) || c == '/' || c == ';' || c == '=' || c == ':' || c == '@' || c == '!' ||
            c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '+' || c == ',') {
            url += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            url += buf;
        }
    }
    return url;
}

bool HttpSession::Post(const std::string& url, const std::vector<std::string>& headers,
                       std::span<const unsigned char> body, const HttpOptions& options, HttpReply& reply,
                       std::string& error) {
    GlobalInit();
    reply = HttpReply{};
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        error = "无法建立网络会话";
        return false;
    }
    CURL* h = easy.get();

    curl_slist* raw = nullptr;
    for (const auto& line : headers)
        raw = curl_slist_append(raw, line.c_str());
    // No header beyond what the caller asked for: no "Expect: 100-continue", no "Accept".
    raw = curl_slist_append(raw, "Expect:");
    raw = curl_slist_append(raw, "Accept:");
    std::unique_ptr<curl_slist, ListDeleter> list(raw);

    static const char kEmpty[] = "";
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L); // worker threads call this too
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS,
                     body.empty() ? kEmpty : reinterpret_cast<const char*>(body.data()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, list.get());
    BodySink sink{&reply.body, options.maxReplyBytes};
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    if (options.maxReplyBytes > 0) // a declared length beyond the limit is refused before the body
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxReplyBytes));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    StallWatch watch;
    watch.limit = std::chrono::seconds(options.readTimeoutSec);
    watch.minBytesPerSec = options.minBytesPerSec;
    if (options.readTimeoutSec > 0) {
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, WatchProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &watch);
    }
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, options.caFile.c_str());

    CURLcode rc = CURLE_OK;
    bool noConnection = false;
    for (int attempt = 0; attempt <= options.connectRetries; ++attempt) {
        errbuf[0] = '\0';
        reply.body.clear();
        sink.tooLarge = sink.noMemory = false;
        watch.Restart(std::chrono::steady_clock::now());
        rc = curl_easy_perform(h);
        curl_off_t connected = 0;
        curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connected);
        // Only a connection that never came about is tried again; a request that reached the
        // server is never sent twice.
        noConnection = rc == CURLE_COULDNT_CONNECT || (rc == CURLE_OPERATION_TIMEDOUT && connected == 0);
        if (!noConnection)
            break;
    }
    if (rc != CURLE_OK) {
        reply.body.clear();
        reply.body.shrink_to_fit();
        if (watch.stalled)
            error = "服务器在" + std::to_string(options.readTimeoutSec) + "秒内没有应答";
        else if (watch.tooSlow)
            error = "服务器应答过慢:" + std::to_string(options.readTimeoutSec) + "秒内收到不足" +
                    std::to_string(options.minBytesPerSec * options.readTimeoutSec) + "字节";
        else if (sink.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
            error = "服务器应答超过" + std::to_string((options.maxReplyBytes + (1u << 20) - 1) >> 20) +
                    "MB的上限";
        else if (sink.noMemory)
            error = "内存不足,无法接收服务器应答";
        else if (noConnection || rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_RESOLVE_PROXY)
            error = ShortText("无法连接服务器:" + AddressOf(url) + " (" + curl_easy_strerror(rc) + ")");
        else
            error = ShortText(errbuf[0] ? errbuf : curl_easy_strerror(rc));
        return false;
    }
    if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status) != CURLE_OK) {
        error = "查询返回代码失败!";
        return false;
    }
    return true;
}
