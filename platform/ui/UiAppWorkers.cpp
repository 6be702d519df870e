#include "platform/ui/UiAppWorkers.h"

#include <map>
#include <memory>
#include <mutex>

namespace ui {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<UiWorker>> workers;
    void JoinAll() {
        std::map<std::string, std::unique_ptr<UiWorker>> ending;
        {
            std::lock_guard lock(mutex);
            ending.swap(workers);
        }
        // All are asked first so that they wind down together; the joins happen outside the lock,
        // since a worker may still look another one up while it ends.
        for (auto& [name, worker] : ending)
            worker->RequestStop();
        for (auto& [name, worker] : ending)
            worker->Join();
    }
    // The last chance at process exit for a program that never ran UiApp::Run.
    ~Registry() { JoinAll(); }
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

bool UiAppWorkers::Start(const std::string& name, std::function<void(UiWorker&)> work) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto& slot = r.workers[name];
    if (!slot)
        slot = std::make_unique<UiWorker>();
    return slot->Start(std::move(work));
}

UiWorker* UiAppWorkers::Find(const std::string& name) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.workers.find(name);
    return it == r.workers.end() ? nullptr : it->second.get();
}

void UiAppWorkers::JoinAll() {
    TheRegistry().JoinAll();
}

} // namespace ui
