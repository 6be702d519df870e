/*
 * Streams replies of a configured length without holding them in memory. The POST handler only
 * installs a content provider, which httplib then calls with the growing offset, and Impl::Write
 * makes one piece per call. The constructor returns once the listening loop runs on its own thread
 * or has already ended; the destructor raises stopping to end the providers, then stops the loop
 * and joins.
 */
#include "tests/peers/server/StreamingServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

namespace peers {

struct StreamingServer::Impl {
    StreamOptions options;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<bool> ended{false};
    std::atomic<std::uint64_t> sent{0};

    // Writes the piece that starts at offset; false ends the reply (the client went, or we stop).
    bool Write(std::uint64_t offset, httplib::DataSink& sink) {
        // The first piece goes out at once. Later pauses are slept in 10 ms steps so that a stop
        // is noticed early; 25 ms becomes three steps, about 30 ms.
        if (offset > 0 && options.pause.count() > 0) {
            for (auto waited = std::chrono::milliseconds(0); waited < options.pause && !stopping;
                 waited += std::chrono::milliseconds(10))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (stopping)
            return false;
        // The last piece may be shorter: 2500 bytes in pieces of 1000 go out as 1000, 1000 and
        // 500. offset must not exceed bytes, or the unsigned difference wraps.
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(options.piece, options.bytes - offset));
        const std::string piece(n, 'r');
        if (!sink.write(piece.data(), piece.size()))
            return false;
        sent += n;
        return true;
    }
};

StreamingServer::StreamingServer(StreamOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
    Impl* impl = impl_.get();
    impl->server.Post(".*", [impl](const httplib::Request&, httplib::Response& out) {
        if (impl->options.declareLength) {
            out.set_content_provider(static_cast<std::size_t>(impl->options.bytes),
                                     "application/octet-stream",
                                     [impl](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         return impl->Write(offset, sink);
                                     });
        } else {
            out.set_chunked_content_provider("application/octet-stream",
                                             [impl](std::size_t offset, httplib::DataSink& sink) {
                                                 // Without a declared length it is done() that
                                                 // completes the body, by sending the closing chunk.
                                                 if (offset >= impl->options.bytes) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 return impl->Write(offset, sink);
                                             });
        }
    });
    // Binding before the thread starts makes the port known here, and a failed bind throws while
    // there is no thread to join.
    impl->port = impl->server.bind_to_any_port("127.0.0.1");
    if (impl->port <= 0)
        throw std::runtime_error("the streaming server could not bind a port on 127.0.0.1");
    impl->thread = std::thread([impl] {
        impl->server.listen_after_bind();
        impl->ended = true;
    });
    // stop() does nothing before the loop runs, so the destructor must not come earlier.
    while (!impl->server.is_running() && !impl->ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

StreamingServer::~StreamingServer() {
    // Set before stop() and join(), since a reply still streaming would otherwise hold up the
    // join.
    impl_->stopping = true;
    impl_->server.stop();
    if (impl_->thread.joinable())
        impl_->thread.join();
}

int StreamingServer::port() const {
    return impl_->port;
}

std::uint64_t StreamingServer::sent() const {
    return impl_->sent;
}

} // namespace peers
