/*
 * Puts a wrapper in front of five SANE functions; each looks up the library's function on its
 * first call and then forwards arguments and result unchanged. The listing wrapper raises a
 * running count around its call, and the other four read that count before they forward. The
 * counters are atomic because the calls may come from different threads.
 */
#include "tests/platform/dsm/SaneCallProbe.h"

#include <dlfcn.h>
#include <sane/sane.h>

#include <chrono>
#include <thread>

namespace saneprobe {

std::atomic<int> listings{0};
std::atomic<int> overlaps{0};
std::atomic<int> listingDelayMs{0};

namespace {

// Listings running now; a count, so with two at once it stays above 0 until both end.
std::atomic<int> listing{0};

// SANE's own function of that name, from its library (already loaded by the manager).
template <typename Fn> Fn Real(const char* name) {
    // Searching from the library's own handle keeps the lookup from finding the wrappers below,
    // which would then call themselves.
    static void* const library = dlopen("libsane.so.1", RTLD_NOW);
    return library != nullptr ? reinterpret_cast<Fn>(dlsym(library, name)) : nullptr;
}

// Looks only as the device call begins.
void DeviceCall() {
    if (listing.load() > 0)
        ++overlaps;
}

} // namespace

} // namespace saneprobe

using namespace saneprobe;

extern "C" {

SANE_Status sane_get_devices(const SANE_Device*** list, SANE_Bool localOnly) {
    static const auto real = Real<SANE_Status (*)(const SANE_Device***, SANE_Bool)>("sane_get_devices");
    ++listings;
    ++listing;
    // Sleeps with the count already raised, so a device call during the delay is an overlap.
    if (const int delay = listingDelayMs.load(); delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    const SANE_Status status = real(list, localOnly);
    --listing;
    return status;
}

SANE_Status sane_start(SANE_Handle handle) {
    static const auto real = Real<SANE_Status (*)(SANE_Handle)>("sane_start");
    DeviceCall();
    return real(handle);
}

SANE_Status sane_read(SANE_Handle handle, SANE_Byte* data, SANE_Int maxLength, SANE_Int* length) {
    static const auto real = Real<SANE_Status (*)(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int*)>("sane_read");
    DeviceCall();
    return real(handle, data, maxLength, length);
}

SANE_Status sane_control_option(SANE_Handle handle, SANE_Int option, SANE_Action action, void* value,
                                SANE_Int* info) {
    static const auto real =
        Real<SANE_Status (*)(SANE_Handle, SANE_Int, SANE_Action, void*, SANE_Int*)>("sane_control_option");
    DeviceCall();
    return real(handle, option, action, value, info);
}

void sane_close(SANE_Handle handle) {
    static const auto real = Real<void (*)(SANE_Handle)>("sane_close");
    DeviceCall();
    real(handle);
}

} // extern "C"
