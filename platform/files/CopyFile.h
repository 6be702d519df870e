// Copying a file without ever leaving a half-written one in its place.
#pragma once

#include <string>

// Copies the regular file from to target through the write-aside of replaceFile: a replaced
// target keeps its mode, a new one gets the mode of from. False when from is no regular file or
// the copy failed; target is then left as it was.
bool copyFile(const std::string& from, const std::string& target);
