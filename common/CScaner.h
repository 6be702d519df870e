// One scanner of the server's scanner list.
#pragma once

#include <string>

class CScaner {
public:
    CScaner() = default;
    virtual ~CScaner() = default;
    CScaner(const CScaner&) = default;
    CScaner& operator=(const CScaner&) = default;

    std::string scanerid; // scanner id
    std::string xh;       // sequence number
    std::string mc;       // name
    std::string cj;       // maker
};
