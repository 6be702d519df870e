// Requests that the marking-server double holds open until the test lets them go, while it answers
// others (it serves requests on a pool). Whatever is still held is let go when this ends, so a
// failing test never keeps the double from stopping.
//
//   peers::HeldReplies held;
//   server.Script("/suploadksdtk", held.Hold(peers::Reply().Int(1).Text("")));
//   ASSERT_TRUE(held.WaitArrived(1, 10000));
//   ...
//   held.Release();
#pragma once

#include "tests/peers/server/MarkingServer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace peers {

class HeldReplies {
public:
    HeldReplies() = default;
    ~HeldReplies() { Release(); }
    HeldReplies(const HeldReplies&) = delete;
    HeldReplies& operator=(const HeldReplies&) = delete;

    // A handler that holds each request until Release, then answers it with reply. The handler
    // refers to this object: it must outlive the requests (declare it after the double).
    MarkingServer::Handler Hold(Reply reply) {
        return [this, reply](const Request&) {
            std::unique_lock lock(mutex_);
            ++arrived_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
            return reply;
        };
    }
    // True once count requests have arrived, false after timeoutMs.
    bool WaitArrived(int count, int timeoutMs) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return arrived_ >= count; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    bool released_ = false;
};

} // namespace peers
