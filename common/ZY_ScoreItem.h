// One score box of a homework card page.
#pragma once

#include <string>

class ZY_ScoreItem {
public:
    ZY_ScoreItem() = default;
    explicit ZY_ScoreItem(int i) : index(i) {}
    virtual ~ZY_ScoreItem() = default;
    ZY_ScoreItem(const ZY_ScoreItem&) = default;
    ZY_ScoreItem& operator=(const ZY_ScoreItem&) = default;

    int index = 0;     // box number, 0 to 10
    std::string value; // recognised score, blanks trimmed
    // Box rectangle in image pixels; a left of 0 means none is stored and the default geometry applies.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
