/*
 * Opens the path, checks the open descriptor, then gathers the bytes in a local string that
 * reaches the caller only after end of file.
 */
#include "platform/files/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace {

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

bool readRegularFile(const std::string& path, std::string& bytes) {
    // Non-blocking open: opening a pipe for reading would otherwise wait for a writer.
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0)
        return false;
    struct stat st {};
    // Asking the descriptor rather than the path guarantees that the file checked is the file
    // read.
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    try {
        std::string read;
        // The size only saves reallocations; the loop reads until read returns 0, even if the file
        // has grown since.
        read.reserve(static_cast<std::size_t>(st.st_size));
        char chunk[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(file.fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                break;
            read.append(chunk, static_cast<std::size_t>(n));
        }
        bytes = std::move(read);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
