// Copying a file over another without ever leaving a half-written one in its place.
#pragma once

#include <string>

// Copies the regular file from to target through a file written beside target and renamed over
// it (replaceFile), with the mode of from. An existing target is replaced. False when the copy
// did not happen: target is left as it was.
bool copyFile(const std::string& from, const std::string& target);
