// One student's homework card: its pages, kept in ascending byte order of zypno.
#pragma once

#include "common/OMR_ZY.h"

#include <vector>

class XS_ZYK {
public:
    XS_ZYK() = default;
    virtual ~XS_ZYK() = default;
    XS_ZYK(const XS_ZYK&) = default;
    XS_ZYK& operator=(const XS_ZYK&) = default;

    std::vector<OMR_ZY> pages;
};
