// Moving a file without ever losing it.
#pragma once

#include <string>

// Moves from to target: a rename when both lie on one file system; across file systems the bytes
// are copied beside target and renamed over it, the same write-aside as replaceFile, with the
// mode of from (or, when target exists, the mode target had), and only then is from removed.
// An existing target is replaced either way. False when the move did not happen: target is left
// as it was and from stays. When only the removal of from fails, target is complete and from
// stays too: the result is false, and nothing is lost.
bool moveFile(const std::string& from, const std::string& target);
