#include "common/DayClock.h"

#include <fmt/format.h>

#include <atomic>
#include <chrono>

namespace {

constexpr int kDayMillis = 86400000;

// The last stamp handed out by GetUniqueDayMillis; -1 before the first.
std::atomic<int> g_lastStamp{-1};

} // namespace

int DayMillisOf(int hours, int minutes, int seconds, int millis) {
    return (hours * 3600 + minutes * 60 + seconds) * 1000 + millis;
}

int GetDayMillis() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    int millis = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    if (millis < 0)
        millis += 1000;
    return DayMillisOf(local.tm_hour, local.tm_min, local.tm_sec, millis);
}

int GetUniqueDayMillis() {
    int now = GetDayMillis();
    int last = g_lastStamp.load();
    for (;;) {
        int stamp = now;
        // Within the same stretch of the day, move past the last stamp; a stamp far below it is a new day
        // (or a wall clock set back) and starts again from the clock.
        if (last >= 0 && now <= last && last - now < kDayMillis / 2)
            stamp = last + 1;
        if (g_lastStamp.compare_exchange_weak(last, stamp))
            return stamp;
    }
}

std::int64_t GetSteadyMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string FormatTimeText(const std::tm& local) {
    return fmt::format("{}:{}:{} {}-{}-{}", local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900,
                       local.tm_mon + 1, local.tm_mday);
}
