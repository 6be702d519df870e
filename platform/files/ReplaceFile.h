// Replacing a file without ever leaving a half-written one in its place.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

// Writes a new file beside target (a hidden name of its own, created exclusively)
// through write, puts it on the disk and renames it over target. A file that is
// replaced keeps its permissions; a new file gets newMode when it is given, else
// 0666 less the umask. write returns false when it failed. On any failure the
// temporary is removed, target is left as it was and the result is false.
bool replaceFile(const std::string& target, const std::function<bool(std::FILE*)>& write, int newMode = -1);
// The same with the file's bytes: data[0 .. size), nothing when size is 0.
bool replaceFileBytes(const std::string& target, const void* data, std::size_t size);
