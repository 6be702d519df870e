// Reader and writer of every INI-style file of the system (settings, single sign-on hand-over,
// scan batches, answer-card maps, upload tasks, error side files).
//
// This is deliberately not a general INI parser, and its matching rules are part of the file formats
// of all its callers:
//   - a section is found at the first line that contains its name anywhere;
//   - a key is looked for in every line after that, past the end of its section;
//   - lines holding "[" and lines without a key part are skipped;
//   - a line matches when the text before its first "=" contains the key anywhere;
//   - the value is the text after the first "=", trimmed of spaces.
// Each read starts again from the top of the file.
//
// Writing produces a whole new file in call order, with CR LF line ends. It goes to a temporary file in
// the same folder that Close() renames over the old one, so a failed write (a full disk, a read-only
// folder) leaves the old file intact; Close() reports it. Files are read as UTF-8, or as the Chinese
// code page when they are not valid UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CIniFile {
public:
    CIniFile() = default;
    virtual ~CIniFile();
    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

    void SetFolder(const std::string& folder);
    // Appends ".ini" unless the name already ends in exactly ".ini".
    void SetFileName(const std::string& name);
    const std::string& GetFolder() const { return m_folder; }
    const std::string& GetFileName() const { return m_fileName; }
    // folder + "/" + file name.
    std::string GetFullPath() const;
    // A file written while this is on gets mode 0600 (settings holding a password).
    void SetPrivate(bool on) { m_private = on; }

    // 1 when the file was read, 0 when it cannot be opened.
    int OpenRead();
    // Takes the given file content as if it had been read from the file; always 1.
    int OpenText(std::string_view content);
    // 1 when the temporary file for the new content was created, 0 otherwise.
    int OpenWrite();

    // Each write gives 0 for a closed file, a failed write, or a text holding CR or LF; the latter
    // two make Close() fail and leave the old file as it was.
    int WriteSection(const std::string& name);
    int WriteString(const std::string& key, const std::string& value);
    int WriteInt(const std::string& key, int value);
    int WriteFloat(const std::string& key, float value);

    // 1 and the target set when found; 0 and the target unchanged otherwise.
    int ReadString(const std::string& section, const std::string& key, std::string& target);
    int ReadInt(const std::string& section, const std::string& key, int& target);
    int ReadFloat(const std::string& section, const std::string& key, float& target);

    // Ends reading or writing. After writing, the new file replaces the old one; the result is 0 when
    // anything failed on the way (the old file is then untouched, errno tells why), 1 otherwise.
    virtual int Close();

    bool IsOpen() const { return m_reading || m_fd >= 0; }

private:
    bool SeekSection(const std::string& section, std::size_t& line) const;
    bool FindValue(const std::string& section, const std::string& key, std::string& value) const;
    int WriteLine(const std::string& line);
    void Discard();

    std::string m_folder;
    std::string m_fileName;
    bool m_private = false;

    bool m_reading = false;
    std::vector<std::string> m_lines;

    int m_fd = -1;
    bool m_writeFailed = false;
    std::string m_tempPath;
};
