/*
 * Both entry points run through replaceFile: a sibling file is created, filled by the callback,
 * flushed to disk and renamed over the target. The sibling shares the target's folder because
 * rename cannot cross file systems.
 */
#include "platform/files/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <random>

namespace {

std::atomic<unsigned> g_counter{0};

// Creates a file beside target that no other file has: the target's folder,
// "." + its name + a unique tail. -1 when none can be created.
int createSibling(const std::string& target, std::string& name) {
    static std::random_device rd;
    const std::filesystem::path p(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        // For target d/a.txt, process 12, counter 0 and random 7 the name is d/.a.txt.new-12-0-7.
        // A taken name gets another try, up to 16; other errors end the search.
        name = (p.parent_path() / ("." + p.filename().string() + ".new-" + std::to_string(getpid()) + "-" +
                                   std::to_string(g_counter++) + "-" + std::to_string(rd() % 100000)))
                   .string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

bool replaceFile(const std::string& target, const std::function<bool(std::FILE*)>& write, int newMode) {
    std::string temp;
    const int fd = createSibling(target, temp);
    if (fd < 0)
        return false;
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    // A file that is replaced keeps its permissions.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    else if (newMode >= 0)
        ::fchmod(fd, static_cast<mode_t>(newMode) & 07777);
    // fflush must come before fsync, which sees only what has left the stdio buffer.
    bool ok = write(f) && std::fflush(f) == 0 && ::fsync(fd) == 0;
    // fclose stands first so that it runs even after a failed write; it also closes fd.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool replaceFileBytes(const std::string& target, const void* data, std::size_t size) {
    // The data is written as one item, so 1 means complete; fwrite would return 0 for size 0.
    return replaceFile(target, [&](std::FILE* f) { return size == 0 || std::fwrite(data, size, 1, f) == 1; });
}
