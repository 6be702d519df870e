/*
 * Turns values into reply bytes and request bytes back into values through CHttpUtils. Reply's
 * field methods append to body and return the reply for chaining; FieldReader's methods move one
 * cursor forward, so reads must follow the order of the wire.
 */
#include "tests/peers/server/WireFields.h"

namespace peers {

Reply Reply::Status(int status) {
    Reply r;
    r.status = status;
    return r;
}

Reply& Reply::Text(std::string_view text) {
    if (!CHttpUtils::WriteStringField(text, body))
        throw std::length_error("reply text longer than a field can carry");
    return *this;
}

Reply& Reply::Int(int value) {
    CHttpUtils::WriteIntField(value, body);
    return *this;
}

Reply& Reply::File(const HttpBytes& bytes) {
    Int(static_cast<int>(bytes.size()));
    return Raw(bytes);
}

Reply& Reply::Raw(const HttpBytes& bytes) {
    body.insert(body.end(), bytes.begin(), bytes.end());
    return *this;
}

Reply& Reply::Cut(std::size_t count) {
    // Clamped at an empty body: 10 bytes cut by 4 leave 6, and cut by 12 leave 0 instead of
    // wrapping around.
    body.resize(body.size() > count ? body.size() - count : 0);
    return *this;
}

std::string FieldReader::Text() {
    std::string text;
    if (!CHttpUtils::ReadStringField(text, cursor_))
        throw TruncatedRequest();
    return text;
}

int FieldReader::Int() {
    int value = 0;
    if (!CHttpUtils::ReadIntField(value, cursor_))
        throw TruncatedRequest();
    return value;
}

HttpBytes FieldReader::Bytes(std::size_t count) {
    HttpBytes bytes;
    if (!CHttpUtils::ReadBytes(bytes, count, cursor_))
        throw TruncatedRequest();
    return bytes;
}

HttpBytes FieldReader::Rest() {
    return Bytes(cursor_.remaining());
}

std::vector<std::string> FieldReader::Texts() {
    std::vector<std::string> texts;
    // Ends only at a field boundary; a partial last field makes Text() throw TruncatedRequest.
    while (!AtEnd())
        texts.push_back(Text());
    return texts;
}

} // namespace peers
