// Our HTTP client for the servlet server: one POST per call, a fresh connection each time,
// the whole reply read into memory. Plain http or https; for https the server's certificate
// and host name are always checked.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

struct HttpOptions {
    long connectTimeoutMs = 3000; // per connection attempt
    int connectRetries = 1;       // further attempts when no connection could be made
    // A reply that stalls (no byte received) this long is given up, so a server that accepts
    // and never answers cannot hold the caller forever. 0 waits without limit.
    long readTimeoutSec = 300;
    // Once a reply has begun, fewer bytes than this per second over readTimeoutSec seconds give it up
    // too, so a server that trickles a byte now and then cannot hold the caller either. 0: no check.
    long minBytesPerSec = 100;
    // A reply body longer than this is refused (the transfer stops there); 0 takes any size.
    std::size_t maxReplyBytes = std::size_t{256} << 20;
    std::string caFile; // PEM file of trusted authorities for https; empty: the system's store
};

struct HttpReply {
    long status = 0;
    std::vector<unsigned char> body;
};

class HttpSession {
public:
    // POSTs the body to url ("http://host:port/target" or "https://..."), with the given header
    // lines ("Name: value") and no others besides Host and Content-Length. True when a reply,
    // of any status, was read whole; false with a short description of the failure (at most
    // 99 bytes) otherwise.
    static bool Post(const std::string& url, const std::vector<std::string>& headers,
                     std::span<const unsigned char> body, const HttpOptions& options, HttpReply& reply,
                     std::string& error);

    // "scheme://host:port" + target; an IPv6 address is put in brackets, and bytes of the
    // target that cannot stand in a request line are percent-encoded.
    static std::string MakeUrl(bool https, const std::string& host, int port, const std::string& target);
};
