// The decisions of the batch recognition walk that need no window: when a back page is looked for, and the
// texts the progress dialog shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace OmrWalkRules {

// A back page is looked for only in two-sided scanning, after a front page whose page number
// (as the owner keeps it for pairing) is odd and not the paper's last page.
bool WantsBackPage(int twoSided, const std::string& frontPageNo, int pageCount);

// The room line while no room is waiting, before the pause of that many seconds; a failed
// request says why instead of claiming that there is no room.
std::string NoRoomText(int seconds, const std::string& callError);

// The status line after storing a room failed: the result and the call's own error text.
std::string StoreFailedText(int room, int result, const std::string& error);

// The status line at the end of a batch run that met rooms whose examinees could not be had:
// the rooms, and whether their locks were released (all, none for want of the right, or all but
// the rooms in stillLocked, the first failure's text after them).
std::string UnloadedRoomsText(const std::vector<int>& rooms, bool mayUnlock,
                              const std::vector<int>& stillLocked, const std::string& firstError);

// The status line at the end of a walk that was not stopped: "处理完成!", followed by the
// images that could not be moved to the backup folder and so still wait where they were.
std::string WalkDoneText(int failedMoves, const std::string& firstFailed);

} // namespace OmrWalkRules
