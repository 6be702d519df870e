#include "platform/ui/UiWorker.h"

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
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

} // namespace ui
