// A repeating timer on the UI thread.
#pragma once

#include <functional>
#include <memory>

class QTimer;

namespace ui {

class UiTimer {
public:
    UiTimer();
    ~UiTimer();
    void Start(int intervalMs, std::function<void()> tick);
    void Stop();
    bool Active() const;
    // Runs fn once after ms on the UI thread.
    static void SingleShot(int ms, std::function<void()> fn);

private:
    std::unique_ptr<QTimer> timer_;
};

} // namespace ui
