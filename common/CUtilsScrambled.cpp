#include "common/CUtils.h"

#include "common/CParam.h"

#include <stdlib.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstring>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

const char kMagic[] = "[qv]";
constexpr std::size_t kHeadSize = 5; // magic and the length byte

// The plain copies for viewing live in a folder of their own that only this user can enter; the folder
// goes when the program ends, the copy of the last call before that.
class PlainCopyFolder {
public:
    ~PlainCopyFolder() {
        std::lock_guard lock(mutex);
        if (!folder.empty()) {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    }
    std::mutex mutex;
    std::string folder;
    std::string lastCopy;
};

PlainCopyFolder& Copies() {
    static PlainCopyFolder copies;
    return copies;
}

} // namespace

std::string CUtils::MakeScrambleKey(const std::string& name) {
    return CParam::ImageKeyHead.get() + name + CParam::ImageKeyTail.get();
}

std::vector<unsigned char> CUtils::XorBuffer(const unsigned char* bytes, std::size_t end, std::size_t start,
                                             std::string_view key) {
    if (start >= end)
        return {};
    std::vector<unsigned char> out(bytes + start, bytes + end);
    if (key.empty())
        return out;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] ^= static_cast<unsigned char>(key[i % key.size()]);
    return out;
}

int CUtils::ReadScrambledBytes(std::string& error, const std::string& path, const std::string& name,
                               std::vector<unsigned char>& plain) {
    std::string readError;
    std::vector<unsigned char> data;
    ReadWholeFile(readError, path, data);
    if (!readError.empty()) {
        error = readError;
        return -12;
    }
    if (data.size() < kHeadSize) {
        error = "内容小于5个字节";
        return -12;
    }
    if (std::memcmp(data.data(), kMagic, 4) != 0) {
        error = "非法加密文件";
        return -12;
    }
    // The length byte is read unsigned: a byte of 128 or more is a long name, never a negative one.
    const std::size_t stored = data[4];
    if (data.size() < kHeadSize + stored) {
        error = fmt::format("内容小于{}", kHeadSize + stored);
        return -12;
    }
    // The stored name must be the expected one, length included; the comparison never reads past the
    // stored name.
    const std::size_t longer = std::max(stored, name.size());
    for (std::size_t i = 0; i < longer; ++i) {
        if (i >= stored || i >= name.size() || data[kHeadSize + i] != static_cast<unsigned char>(name[i])) {
            error = fmt::format("第{}字符不对:", i);
            return -12;
        }
    }
    plain = XorBuffer(data.data(), data.size(), kHeadSize + stored, MakeScrambleKey(name));
    return 1;
}

int CUtils::ReadScrambledFile(std::string& error, const std::string& path, const std::string& name,
                              std::string& plainPath) {
    std::vector<unsigned char> plain;
    int rc = ReadScrambledBytes(error, path, name, plain);
    if (rc != 1)
        return rc;
    std::string fileName = "securitytemp" + CParam::TYPE.get();
    if (!IsSafePathComponent(fileName)) {
        error = "保存文件失败,请重试!";
        return -12;
    }

    PlainCopyFolder& copies = Copies();
    std::lock_guard lock(copies.mutex);
    if (!copies.lastCopy.empty()) {
        ::unlink(copies.lastCopy.c_str());
        copies.lastCopy.clear();
    }
    if (copies.folder.empty()) {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "tessal-view-XXXXXX").string();
        if (ec || ::mkdtemp(pattern.data()) == nullptr) {
            error = "保存文件失败,请重试!";
            return -12;
        }
        copies.folder = pattern;
    }
    std::string copy = copies.folder + "/" + fileName;
    rc = SaveBufferToFile(error, copy, plain.data(), plain.size());
    if (rc != 1)
        return rc;
    copies.lastCopy = copy;
    plainPath = copy;
    return 1;
}

void CUtils::RemoveScrambledCopy() {
    PlainCopyFolder& copies = Copies();
    std::lock_guard lock(copies.mutex);
    if (!copies.lastCopy.empty())
        ::unlink(copies.lastCopy.c_str());
    copies.lastCopy.clear();
}
