// A term, from the teacher's context lists of homework scanning.
#pragma once

#include <string>

class XQ {
public:
    XQ() = default;
    virtual ~XQ() = default;
    XQ(const XQ&) = default;
    XQ& operator=(const XQ&) = default;

    int int1 = 0;
    std::string text1;
    std::string text2;
};
