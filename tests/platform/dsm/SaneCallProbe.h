// Watches the manager's calls into SANE: the test executable defines the SANE functions the
// manager calls, so the manager's calls reach these first, and they pass them on to SANE's own.
// A listing can be made slow, and a device call made while a listing runs is counted.
#pragma once

#include <atomic>

namespace saneprobe {

// Listings of the devices started so far.
extern std::atomic<int> listings;
// Device calls (start, read, close, options) made while a listing was under way.
extern std::atomic<int> overlaps;
// Milliseconds each listing takes at least; 0 leaves it as SANE takes it.
extern std::atomic<int> listingDelayMs;

} // namespace saneprobe
