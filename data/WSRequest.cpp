/*
 * Appends fields to one body in call order and returns the request for chaining. A refused field
 * only clears fits_, which stays false, so test fits() before using bytes().
 */
#include "data/WSRequest.h"

#include <climits>

WSRequest& WSRequest::Text(std::string_view text) {
    if (!CHttpUtils::WriteStringField(text, body_))
        fits_ = false;
    return *this;
}

WSRequest& WSRequest::Int(int value) {
    CHttpUtils::WriteIntField(value, body_);
    return *this;
}

WSRequest& WSRequest::File(std::span<const unsigned char> bytes) {
    // The count travels as a 32-bit integer text.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        // Neither the count nor the bytes are appended.
        fits_ = false;
        return *this;
    }
    Int(static_cast<int>(bytes.size()));
    return Raw(bytes);
}

WSRequest& WSRequest::Raw(std::span<const unsigned char> bytes) {
    CHttpUtils::WriteBytes(bytes.data(), bytes.size(), body_);
    return *this;
}
