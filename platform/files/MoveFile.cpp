/*
 * A rename is tried first; only EXDEV, meaning two file systems, leads to the copy, and only a
 * finished copy to the unlink.
 */
#include "platform/files/MoveFile.h"

#include "platform/files/CopyFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

bool moveFile(const std::string& from, const std::string& target) {
    if (std::rename(from.c_str(), target.c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    return copyFile(from, target) && ::unlink(from.c_str()) == 0;
}
