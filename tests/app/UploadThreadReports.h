// Runs a background upload thread (QueueUploadThread) of the tests until it has reported its counts
// a number of times, then stops it; the reports as the button shows them, "[waiting, failed]".
#pragma once

#include "app/QueueUploadThread.h"
#include "platform/ui/UiApp.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// start(status) starts the thread with that status and returns it.
template <class Start> std::vector<std::string> RunUntilReports(Start start, std::size_t count) {
    auto statuses = std::make_shared<std::vector<std::string>>();
    auto mutex = std::make_shared<std::mutex>();
    auto thread = start([statuses, mutex](int waiting, int failed) {
        std::lock_guard lock(*mutex);
        statuses->push_back(fmt::format("[{}, {}]", waiting, failed));
    });
    EXPECT_NE(thread, nullptr);
    if (!thread)
        return {};
    EXPECT_TRUE(ui::UiApp::PumpUntil(
        [&] {
            std::lock_guard lock(*mutex);
            return statuses->size() >= count;
        },
        20000));
    auto* raw = thread.get();
    raw->RequestStop();
    EXPECT_TRUE(ui::UiApp::PumpUntil([&] { return raw->Done(); }, 10000));
    std::lock_guard lock(*mutex);
    return *statuses;
}
