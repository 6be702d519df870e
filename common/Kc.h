// An exam site (a school).
#pragma once

#include <string>

class Kc {
public:
    Kc() = default;
    virtual ~Kc() = default;
    Kc(const Kc&) = default;
    Kc& operator=(const Kc&) = default;

    int xxh = 0;    // school number
    int sxh = 0;    // district code
    std::string mc; // name
    std::string jc; // short name
};
