/*
 * Streams a regular file in 64 KiB pieces into the writer that replaceFile calls, handing over the
 * source's permission bits as the mode.
 */
#include "platform/files/CopyFile.h"

#include "platform/files/ReplaceFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

bool copyFile(const std::string& from, const std::string& target) {
    struct stat source {};
    if (::stat(from.c_str(), &source) != 0 || !S_ISREG(source.st_mode))
        return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(from.c_str(), "rb"), &std::fclose);
    if (!in)
        return false;
    return replaceFile(
        target,
        [&](std::FILE* out) {
            char buffer[1 << 16];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0)
                if (std::fwrite(buffer, 1, n, out) != n)
                    return false;
            // fread returns 0 both at the end and on an error; without this check a failed read
            // would pass as a complete copy.
            return std::ferror(in.get()) == 0;
        },
        static_cast<int>(source.st_mode & 07777));
}
