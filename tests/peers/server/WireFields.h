// Field-level helpers for the marking-server double: building reply bodies and reading request
// bodies in the servlet wire format (the codec of data/CHttpUtils).
#pragma once

#include "data/CHttpUtils.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace peers {

// A reply body built field by field, with the HTTP status it is sent with.
class Reply {
public:
    Reply() = default;
    // An empty reply with another status (404, 500, ...).
    static Reply Status(int status);

    Reply& Text(std::string_view text);
    Reply& Int(int value);
    Reply& Flag(bool value) { return Text(value ? "1" : "0"); }
    // An integer byte count followed by the raw bytes.
    Reply& File(const HttpBytes& bytes);
    Reply& Raw(const HttpBytes& bytes);
    // Drops the last count bytes: a reply cut short in transit.
    Reply& Cut(std::size_t count);

    int status = 200;
    HttpBytes body;
};

// Thrown when a request body ends inside a field the double expected.
struct TruncatedRequest : std::runtime_error {
    TruncatedRequest() : std::runtime_error("request body ends inside a field") {}
};

// Reads a request body field by field.
class FieldReader {
public:
    explicit FieldReader(const HttpBytes& body) : body_(body), cursor_(body_) {}
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;
    std::string Text();
    int Int();
    HttpBytes Bytes(std::size_t count);
    HttpBytes File() { return Bytes(static_cast<std::size_t>(Int())); }
    // Everything not read yet.
    HttpBytes Rest();
    // All remaining fields as texts.
    std::vector<std::string> Texts();
    bool AtEnd() const { return cursor_.atEnd(); }

private:
    HttpBytes body_;
    HttpCursor cursor_;
};

} // namespace peers
