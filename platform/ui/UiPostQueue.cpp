#include "platform/ui/UiPostQueue.h"

#include <QCoreApplication>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace ui {

namespace {

struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> calls;
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

// Wakes the sender of a call when the call is gone from the queue, whether it ran or not.
struct SendDone {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
};

struct ReleaseOnDrop {
    explicit ReleaseOnDrop(std::shared_ptr<SendDone> s) : state(std::move(s)) {}
    ReleaseOnDrop(const ReleaseOnDrop&) = delete;
    ReleaseOnDrop& operator=(const ReleaseOnDrop&) = delete;
    std::shared_ptr<SendDone> state;
    ~ReleaseOnDrop() {
        {
            std::lock_guard lock(state->mutex);
            state->done = true;
        }
        state->cv.notify_all();
    }
};

} // namespace

void UiPostQueue::Post(std::function<void()> fn) {
    auto* app = QCoreApplication::instance();
    if (app == nullptr)
        return;
    Queue& q = TheQueue();
    // The wake-up is posted under the lock as well: Qt hands its event to the UI thread through
    // locks of its own that the thread checker cannot see, and RunNext taking this lock is what
    // orders everything the posting thread did before it.
    std::lock_guard lock(q.mutex);
    q.calls.push_back(std::move(fn));
    QMetaObject::invokeMethod(
        app, [] { RunNext(); }, Qt::QueuedConnection);
}

void UiPostQueue::Send(std::function<void()> fn) {
    auto state = std::make_shared<SendDone>();
    {
        auto release = std::make_shared<ReleaseOnDrop>(state);
        Post([fn = std::move(fn), release] { fn(); });
    }
    std::unique_lock lock(state->mutex);
    state->cv.wait(lock, [&] { return state->done; });
}

void UiPostQueue::RunNext() {
    std::function<void()> fn;
    {
        Queue& q = TheQueue();
        std::lock_guard lock(q.mutex);
        if (q.calls.empty())
            return;
        fn = std::move(q.calls.front());
        q.calls.pop_front();
    }
    fn();
}

} // namespace ui
