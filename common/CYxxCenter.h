// The remote service-centre record of the logged-in user, as the server's centre service returns it.
// The meaning of the five texts is the server's; the program only stores and copies them.
#pragma once

#include <string>

class CYxxCenter {
public:
    CYxxCenter() = default;
    virtual ~CYxxCenter() = default;
    CYxxCenter(const CYxxCenter&) = default;
    CYxxCenter& operator=(const CYxxCenter&) = default;

    int flag = 0; // 1 when the exam is linked to a remote service centre
    std::string centre1;
    std::string centre2;
    std::string centre3;
    std::string centre4;
    std::string centre5;
};
