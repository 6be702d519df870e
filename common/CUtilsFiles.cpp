#include "common/CUtils.h"

#include "common/CParam.h"
#include "common/PathError.h"
#include "common/Sosfile.h"
#include "platform/files/ReadFile.h"
#include "platform/files/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace {

const char kSaveFailed[] = "保存文件失败,请重试!";

std::atomic<unsigned> g_tempCounter{0};

// A name beside target that no other file has: the target's folder, "." + its name + a unique tail.
std::string UniqueSibling(const std::string& target, const char* kind) {
    static std::random_device rd;
    fs::path p(target);
    return (p.parent_path() / fmt::format(".{}.{}-{}-{}-{}", p.filename().string(), kind, getpid(),
                                          g_tempCounter++, rd() % 100000))
        .string();
}

bool WriteAll(int fd, const char* p, std::size_t left) {
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Creates path (it must not exist) and writes the bytes; a half-written file is removed.
bool WriteNewFile(const std::string& path, const void* bytes, std::size_t count) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, static_cast<const char*>(bytes), count) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(path.c_str());
    return ok;
}

// A folder, pipe or device is no file to read: refused like a missing one, never waited on.
template <typename Byte>
void ReadWholeFileInto(std::string& error, const std::string& path, std::vector<Byte>& bytes) {
    std::string read;
    if (!readRegularFile(path, read)) {
        error = fmt::format("文件:{} 不存在!", path);
        return;
    }
    bytes.insert(bytes.end(), read.begin(), read.end());
}

bool EqualsNoCase(const std::string& a, const char* b) {
    return CUtils::ToUpperAscii(a) == CUtils::ToUpperAscii(b);
}

} // namespace

void CUtils::ReadWholeFile(std::string& error, const std::string& path, std::vector<char>& bytes) {
    ReadWholeFileInto(error, path, bytes);
}

void CUtils::ReadWholeFile(std::string& error, const std::string& path, std::vector<unsigned char>& bytes) {
    ReadWholeFileInto(error, path, bytes);
}

std::unique_ptr<char[]> CUtils::ReadFileBytes(std::string& error, const std::string& path,
                                              std::size_t& size) {
    std::string readError;
    std::vector<char> bytes;
    ReadWholeFile(readError, path, bytes);
    if (!readError.empty()) {
        error = readError;
        return nullptr;
    }
    auto block = std::make_unique<char[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), block.get());
    size = bytes.size();
    return block;
}

int CUtils::SaveBufferToFile(std::string& error, const std::string& path, const void* bytes,
                             std::size_t count) {
    if (!replaceFileBytes(path, bytes, count)) {
        error = kSaveFailed;
        return -12;
    }
    return 1;
}

int CUtils::DeleteFolder(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(path, ec)))
        return 0;
    fs::remove_all(path, ec);
    return fs::exists(fs::symlink_status(path, ec)) ? 0 : 1;
}

int CUtils::SaveServerFiles(std::string& error, int testh, const std::string& kmh,
                            std::vector<Sosfile> files) {
    if (files.empty() && CParam::usefdlfile == 1) {
        error = kmh + "的模板文件为空!请与管理员联系!";
        return -1;
    }
    bool reload = false;
    std::string examDir = CParam::GetAppDir() + "/" + IntToStr(testh);
    std::string target = examDir + "/" + kmh;
    std::string staging;
    try {
        CheckPathComponent(kmh, "科目号");
        for (const Sosfile& file : files)
            CheckPathComponent(file.fn, "模板文件名");
        EnsureFolder(examDir);
    } catch (const PathError& e) {
        error = e.what();
        return -12;
    }

    // The new files go into a fresh folder beside the template folder, which it replaces only when every
    // file has been written: a failure on the way keeps the templates of the last login.
    staging = UniqueSibling(target, "new");
    if (::mkdir(staging.c_str(), 0777) != 0) {
        error = kSaveFailed;
        return -12;
    }
    for (const Sosfile& file : files) {
        // The settings reader looks for "scan.ini"; a delivered settings file may come in any case.
        std::string name = file.fn;
        if (EqualsNoCase(name, "scan.ini")) {
            name = "scan.ini";
            reload = true;
        }
        std::string path = staging + "/" + name;
        ::unlink(path.c_str()); // a name that came twice: the later file wins
        if (!WriteNewFile(path, file.content.data(), file.content.size())) {
            DeleteFolder(staging);
            error = kSaveFailed;
            return -12;
        }
    }
    // Swap the two folders in one step; the old one then goes.
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        DeleteFolder(staging);
    } else if (errno != ENOENT || std::rename(staging.c_str(), target.c_str()) != 0) {
        DeleteFolder(staging);
        error = kSaveFailed;
        return -12;
    }

    if (reload)
        CParam::LoadConfig(target, false);
    return 1;
}
