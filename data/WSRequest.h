// A servlet request body built field by field. A text too long for its field marks the body as
// unsendable instead of being cut, so the call fails before anything leaves the workstation.
#pragma once

#include "data/CHttpUtils.h"

#include <span>
#include <string_view>

class WSRequest {
public:
    WSRequest& Text(std::string_view text);
    WSRequest& Int(int value);
    // A file field: the byte count, then the bytes.
    WSRequest& File(std::span<const unsigned char> bytes);
    // Bytes with no framing.
    WSRequest& Raw(std::span<const unsigned char> bytes);

    bool fits() const { return fits_; }
    const HttpBytes& bytes() const { return body_; }

private:
    HttpBytes body_;
    bool fits_ = true;
};
