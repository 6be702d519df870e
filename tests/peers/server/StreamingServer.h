// A server on 127.0.0.1 for the transport's limits: it answers every POST with status 200 and a body
// made on the fly, so that a reply of gigabytes, or one that trickles, costs the test no memory.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace peers {

struct StreamOptions {
    std::uint64_t bytes = 0;            // length of the body
    std::size_t piece = 1 << 20;        // bytes sent at a time
    std::chrono::milliseconds pause{0}; // between pieces
    bool declareLength = false;         // Content-Length given; otherwise the body is chunked
};

class StreamingServer {
public:
    explicit StreamingServer(StreamOptions options);
    ~StreamingServer(); // stops listening, ends the replies still running and waits for them
    StreamingServer(const StreamingServer&) = delete;
    StreamingServer& operator=(const StreamingServer&) = delete;

    int port() const;
    // Bytes handed to the connection so far, over all replies.
    std::uint64_t sent() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace peers
