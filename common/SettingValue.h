// One process-wide setting that the UI thread may change while worker threads read it.
// Every access takes the value's own lock, so a reader gets either the old or the new value,
// never a torn one; readers always receive a copy.
#pragma once

#include <fmt/format.h>

#include <mutex>
#include <utility>

template <typename T> class SettingValue {
public:
    SettingValue() = default;
    SettingValue(T value) : m_value(std::move(value)) {}
    SettingValue(const SettingValue&) = delete;
    SettingValue& operator=(const SettingValue&) = delete;

    T get() const {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    void set(T value) {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }
    operator T() const { return get(); }
    SettingValue& operator=(T value) {
        set(std::move(value));
        return *this;
    }

    // Runs f on the value under the lock; for reading a part of a large value without copying it all.
    template <typename F> auto read(F&& f) const {
        std::lock_guard lock(m_mutex);
        return f(std::as_const(m_value));
    }
    // Runs f on the value under the lock; f may change it.
    template <typename F> auto update(F&& f) {
        std::lock_guard lock(m_mutex);
        return f(m_value);
    }

    friend bool operator==(const SettingValue& a, const T& b) { return a.get() == b; }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};

template <typename T> struct fmt::formatter<SettingValue<T>> : fmt::formatter<T> {
    template <typename Ctx> auto format(const SettingValue<T>& v, Ctx& ctx) const {
        return fmt::formatter<T>::format(v.get(), ctx);
    }
};
