#include "platform/ui/UiWorker.h"

#include "platform/ui/UiApp.h"

namespace ui {

UiWorker::~UiWorker() {
    RequestStop();
    Join();
}

bool UiWorker::Start(std::function<void(UiWorker&)> work) {
    if (running_)
        return false;
    Join();
    stop_ = false;
    running_ = true;
    thread_ = std::thread([this, work = std::move(work)] {
        work(*this);
        running_ = false;
    });
    return true;
}

void UiWorker::Join() {
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id())
        return;
    // The worker may be waiting in SendToUi for this very thread: keep running its calls until
    // its work has returned, or the join would wait for ever.
    if (UiApp::IsUiThread())
        UiApp::PumpUntil([this] { return !running_.load(); }, -1);
    thread_.join();
}

} // namespace ui
