/*
 * Reads a whole settings file into memory as decoded lines and looks values up there, and writes
 * one through a temporary file that takes the target's place only when it is complete. An object
 * is either reading, writing or closed, and each open call first closes what was open. Writing
 * runs OpenWrite, then the Write calls, then Close. The result of Close tells whether the new file
 * is in place, since a single failed line makes it drop everything.
 */
#include "common/CIniFile.h"

#include "common/CUtils.h"
#include "platform/files/ReadFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>

namespace {

std::atomic<unsigned> g_tempCounter{0};

} // namespace

// A write still open is committed here as by an explicit Close, but its result is lost.
CIniFile::~CIniFile() {
    Close();
}

void CIniFile::SetFolder(const std::string& folder) {
    m_folder = folder;
}

void CIniFile::SetFileName(const std::string& name) {
    m_fileName = name;
    // The size test keeps the subtraction from wrapping below zero. The match is case-sensitive:
    // "set" becomes "set.ini", and "set.INI" becomes "set.INI.ini".
    if (m_fileName.size() < 4 || m_fileName.compare(m_fileName.size() - 4, 4, ".ini") != 0)
        m_fileName += ".ini";
}

std::string CIniFile::GetFullPath() const {
    return m_folder + "/" + m_fileName;
}

int CIniFile::OpenRead() {
    // A pending write is finished first, so the read below already sees its content.
    Close();
    std::string bytes;
    if (!readRegularFile(GetFullPath(), bytes))
        return 0;
    return OpenText(bytes);
}

int CIniFile::OpenText(std::string_view content) {
    Close();
    std::string text = CUtils::DecodeLegacyText(content);
    m_lines.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        // "a\r\n\r\nb" gives the lines "a", "" and "b". The length test keeps an empty first line
        // from reading before the text.
        std::size_t len = end - start;
        if (len > 0 && text[end - 1] == '\r')
            --len;
        m_lines.emplace_back(text, start, len);
        start = next;
    }
    m_reading = true;
    return 1;
}

int CIniFile::OpenWrite() {
    Close();
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = m_folder + "/." + m_fileName + "." + std::to_string(getpid()) + "-" +
                           std::to_string(g_tempCounter++) + "-" + std::to_string(rd() % 100000) + ".tmp";
        // The temporary file lies in the target's folder because a rename cannot cross file
        // systems. O_EXCL refuses a name that is already taken, and the loop then tries another.
        // The mode is fixed here, so m_private must be set before.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, m_private ? 0600 : 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_tempPath = path;
            m_writeFailed = false;
            return 1;
        }
        if (errno != EEXIST)
            return 0;
    }
    return 0;
}

int CIniFile::WriteLine(const std::string& line) {
    if (m_fd < 0)
        return 0;
    // A line break inside a value would write further lines, even sections and keys of their own
    // (a folder name could set the database password): the whole file is refused instead.
    if (line.find_first_of("\r\n") != std::string::npos) {
        // The flag lasts until the next OpenWrite, so Close discards the file even if later lines
        // succeed.
        m_writeFailed = true;
        return 0;
    }
    std::string data = line + "\r\n";
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(m_fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_writeFailed = true;
            return 0;
        }
        // A write may take only part of the data; the loop goes on with the rest.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return 1;
}

int CIniFile::WriteSection(const std::string& name) {
    return WriteLine("[" + name + "]");
}

int CIniFile::WriteString(const std::string& key, const std::string& value) {
    return WriteLine(key + "=" + value);
}

int CIniFile::WriteInt(const std::string& key, int value) {
    return WriteLine(key + "=" + CUtils::IntToStr(value));
}

int CIniFile::WriteFloat(const std::string& key, float value) {
    return WriteLine(key + "=" + CUtils::FloatToStr(value));
}

bool CIniFile::SeekSection(const std::string& section, std::size_t& line) const {
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].find(section) != std::string::npos) {
            line = i;
            return true;
        }
    }
    return false;
}

bool CIniFile::FindValue(const std::string& section, const std::string& key, std::string& value) const {
    if (!m_reading)
        return false;
    std::size_t start = 0;
    if (!SeekSection(section, start))
        return false;
    for (std::size_t i = start + 1; i < m_lines.size(); ++i) {
        const std::string& line = m_lines[i];
        if (line.find('[') != std::string::npos)
            continue;
        // The value starts after the first "=", so "k=a=b" yields "a=b" for "k". A line starting
        // with "=" has no key and is passed over.
        std::size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        if (std::string_view(line).substr(0, eq).find(key) == std::string_view::npos)
            continue;
        value = CUtils::TrimBlanks(std::string_view(line).substr(eq + 1));
        return true;
    }
    return false;
}

// Returns 0 and leaves the target untouched when nothing is found, so a default set by the caller
// survives. An empty value counts as found.
int CIniFile::ReadString(const std::string& section, const std::string& key, std::string& target) {
    std::string value;
    if (!FindValue(section, key, value))
        return 0;
    target = std::move(value);
    return 1;
}

int CIniFile::ReadInt(const std::string& section, const std::string& key, int& target) {
    std::string value;
    if (!FindValue(section, key, value))
        return 0;
    target = CUtils::ToInt(value);
    return 1;
}

int CIniFile::ReadFloat(const std::string& section, const std::string& key, float& target) {
    std::string value;
    if (!FindValue(section, key, value))
        return 0;
    target = static_cast<float>(CUtils::ToDouble(value));
    return 1;
}

void CIniFile::Discard() {
    // errno still tells why the write failed (a full disk, a folder that cannot be written).
    const int why = errno;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
    errno = why;
}

int CIniFile::Close() {
    if (m_reading) {
        m_reading = false;
        m_lines.clear();
        return 1;
    }
    if (m_fd < 0)
        return 1;
    // The new content must be on the disk before it replaces the old file.
    if (m_writeFailed || ::fsync(m_fd) != 0) {
        Discard();
        return 0;
    }
    int rc = ::close(m_fd);
    // Cleared before the result is checked, so that Discard does not close the descriptor a second
    // time.
    m_fd = -1;
    // The path is built again here, so folder and name must stay unchanged since OpenWrite.
    if (rc != 0 || std::rename(m_tempPath.c_str(), GetFullPath().c_str()) != 0) {
        Discard();
        return 0;
    }
    m_tempPath.clear();
    return 1;
}
