// Reading a whole file without blocking on, or throwing at, what is not a plain file.
#pragma once

#include <string>

// Reads the whole of a regular file into bytes. False, with bytes untouched, when path names no
// regular file (a folder, a pipe, a device) or cannot be opened or read. Never throws.
bool readRegularFile(const std::string& path, std::string& bytes);
