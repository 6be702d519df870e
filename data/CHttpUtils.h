// The servlet wire format and its transport. Request and reply bodies are plain sequences of
// fields written and read strictly in order:
//   text     2-byte big-endian byte count, then that many bytes of UTF-8 (each UTF-16 unit on
//            its own, so a character beyond the basic plane is two 3-byte groups);
//   integer  its decimal text as a text field; flag: a text field, true for "1" or "true";
//   file     an integer field with the byte count, then the raw bytes.
// Every read checks that the whole field lies inside the reply; a read that would run past the
// end fails, leaves its output as it was and does not move the cursor.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using HttpBytes = std::vector<unsigned char>;

// Read position in a whole reply. The reply must outlive the cursor.
class HttpCursor {
public:
    explicit HttpCursor(std::span<const unsigned char> reply) : data_(reply) {}
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ == data_.size(); }
    // The next count bytes, moving past them; false (cursor unmoved) when fewer remain.
    bool take(std::size_t count, std::span<const unsigned char>& out);

private:
    std::span<const unsigned char> data_;
    std::size_t pos_ = 0;
};

class CHttpUtils {
public:
    static constexpr std::size_t kMaxFieldBytes = 65535;

    // (count / 256, count mod 256); count must lie within 0..65535.
    static std::pair<unsigned char, unsigned char> LengthToBytes(int count);
    static int BytesToLength(unsigned char high, unsigned char low);

    // Appends the wire form of a UTF-8 text (no count). Bytes that are not UTF-8 become U+FFFD.
    static void AnsiToUtf8Bytes(std::string_view text, HttpBytes& body);
    // Decodes wire bytes into UTF-8; surrogate pairs written unit by unit are joined again, and
    // malformed bytes become U+FFFD.
    static void Utf8BytesToAnsi(std::span<const unsigned char> bytes, std::string& text);

    // Appends one text field. False, with nothing appended, when the text needs more than
    // 65535 bytes on the wire: such a request must not be sent.
    static bool WriteStringField(std::string_view text, HttpBytes& body);
    static void WriteIntField(int value, HttpBytes& body);
    static void WriteBytes(const void* bytes, std::size_t count, HttpBytes& body);

    static bool ReadStringField(std::string& text, HttpCursor& cursor);
    // The text as the C library's atoi reads it: leading blanks, a sign, digits; 0 when there
    // are none (a value out of range is clamped).
    static bool ReadIntField(int& value, HttpCursor& cursor);
    static bool ReadDoubleField(double& value, HttpCursor& cursor);
    // True exactly for "1" and "true".
    static bool ReadBoolField(bool& value, HttpCursor& cursor);
    // Copies count raw bytes into buffer (replacing what it held).
    static bool ReadBytes(HttpBytes& buffer, std::size_t count, HttpCursor& cursor);

    // POSTs body to "/" + objectPath on the server, adding ";jsessionid=" with sessionId, or with
    // the held session id when sessionId is empty and one is held. With a version text the
    // request carries the version header (only the login sends one). Returns 1 when the server
    // answered with status 200 and the reply was read whole; 0 with the error text otherwise.
    static int PostBytes(const std::string& sessionId, std::string& error, const std::string& serverName,
                         int port, const std::string& objectPath, std::span<const unsigned char> body,
                         HttpBytes& reply, const std::string& version);
    static int Post(const std::string& sessionId, std::string& error, const std::string& serverName, int port,
                    const std::string& objectPath, std::span<const unsigned char> body, HttpBytes& reply);

    // Called on the calling thread with true before and false after every request, so that the
    // window layer can show that the program waits (set once at start-up; null for none).
    using RequestHook = void (*)(bool started);
    static void SetRequestHook(RequestHook hook);
};
