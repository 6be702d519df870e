// An extra region record of a recognised page, carried through the result string;
// recognition itself never makes one.
#pragma once

#include <string>

struct TPaperItem {
    std::string name;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int multOption = 0;
    int omrType = 0;
    int extra1 = 0;
    int extra2 = 0;
    std::string extraText;
};
