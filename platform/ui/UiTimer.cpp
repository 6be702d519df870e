/*
 * Wraps QTimer for repeating and one-off callbacks; the start calls do nothing when the UI thread
 * check fails.
 */
#include "platform/ui/UiTimer.h"

#include "platform/ui/UiApp.h"

#include <QCoreApplication>
#include <QTimer>

namespace ui {

// Defined here, where QTimer is a complete type, because the unique_ptr must be able to delete it.
UiTimer::UiTimer() = default;
UiTimer::~UiTimer() = default;

void UiTimer::Start(int intervalMs, std::function<void()> tick) {
    if (!UiApp::CheckUiThread("UiTimer::Start"))
        return;
    // A restart replaces the old timer, which drops its connection, so the earlier tick no longer
    // runs.
    timer_ = std::make_unique<QTimer>();
    QObject::connect(timer_.get(), &QTimer::timeout, std::move(tick));
    timer_->start(intervalMs);
}

void UiTimer::Stop() {
    if (timer_)
        timer_->stop();
}

bool UiTimer::Active() const {
    return timer_ && timer_->isActive();
}

void UiTimer::SingleShot(int ms, std::function<void()> fn) {
    if (!UiApp::CheckUiThread("UiTimer::SingleShot"))
        return;
    // The application object as context makes fn run on its thread, and not at all once that
    // object is gone.
    QTimer::singleShot(ms, QCoreApplication::instance(), std::move(fn));
}

} // namespace ui
