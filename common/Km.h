// A subject.
#pragma once

#include <string>

class Km {
public:
    Km() = default;
    virtual ~Km() = default;
    Km(const Km&) = default;
    Km& operator=(const Km&) = default;

    int testh = 0;       // exam number
    std::string kmh;     // subject code
    std::string mc;      // subject name
    int spareInt1 = 0;   // not filled by the data layer
    int dtkface = 0;     // number of answer-card pages of the subject
    int barcodeFlag = 0; // 1 when the examinee number may be read from a barcode (second login flag)
    int loginFlag = 0;   // the first flag of the login reply
    std::string spare;   // not filled by the data layer
    int spareInt2 = 0;   // not filled by the data layer
};
