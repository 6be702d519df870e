// A grade, from the teacher's context lists of homework scanning.
#pragma once

#include <string>

class NJ {
public:
    NJ() = default;
    virtual ~NJ() = default;
    NJ(const NJ&) = default;
    NJ& operator=(const NJ&) = default;

    int int1 = 0; // filled by the teacher-information reply
    int int2 = 0; // not filled there
    int int3 = 0;
    std::string text1;
    std::string text2;
};
