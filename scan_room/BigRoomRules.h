// Decisions of the exam-room screen's big-room lists and room checking that need no widget:
// which examinees a list mode fetches, which fetched record is a scanned one, and what the
// server's answer to "next room to check" means.
#pragma once

#include "common/KS.h"

#include <map>
#include <string>
#include <vector>

namespace BigRoomRules {

// The list modes of the big-room listing.
inline constexpr const char* kAll = "all";
inline constexpr const char* kNotScanned = "notscaned";
inline constexpr const char* kAbsent = "qk";
inline constexpr const char* kScanned = "scaned";

// Fetches the examinees of a room for one list mode into examinees; for "scaned" with at least one
// examinee also the room's stored recognition strings into strings. The servlet result, or -1
// with a text for a mode that is none of the four.
int FetchRoomList(std::string& error, const std::string& mode, int testh, const std::string& kmh,
                  const std::string& room, std::vector<KS>& examinees,
                  std::map<std::string, std::string>& strings);

// The server lists carry the scan flag in scanstatus: "0" is not scanned.
bool IsScannedRecord(const KS& ks);

// What the screen does with the answer of "/sgetcheckss".
enum class CheckRoomStep {
    Load,     // a room was handed out
    NoneLeft, // "您已没有未检查的试室"
    Failed,   // the call failed: its own error text
};
CheckRoomStep NextCheckRoomStep(int result, int room);

} // namespace BigRoomRules
