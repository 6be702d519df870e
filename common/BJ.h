// A class, from the teacher's context lists of homework scanning.
#pragma once

#include <string>

class BJ {
public:
    BJ() = default;
    virtual ~BJ() = default;
    BJ(const BJ&) = default;
    BJ& operator=(const BJ&) = default;

    int int1 = 0; // filled by the teacher-information reply
    int int2 = 0; // not filled there
    int int3 = 0;
    int int4 = 0;
    std::string text1;
    std::string text2;
};
