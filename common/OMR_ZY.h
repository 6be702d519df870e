// One page of a homework card: the sheet result plus up to eleven score boxes.
#pragma once

#include "common/OMR.h"
#include "common/ZY_ScoreItem.h"

#include <array>
#include <string>

class OMR_ZY : public OMR {
public:
    static constexpr int kItemCount = 11;

    OMR_ZY() {
        for (int i = 0; i < kItemCount; ++i)
            items[i].index = i;
    }
    ~OMR_ZY() override = default;
    OMR_ZY(const OMR_ZY&) = default;
    OMR_ZY& operator=(const OMR_ZY&) = default;

    std::string face = "1";                     // card face; "1" has 10 score boxes, any other text 11
    std::string zypno;                          // homework page key
    std::array<ZY_ScoreItem, kItemCount> items; // box n-1 holds the template's score field "F#n"
    int startNo = 1;                            // number of the page's first question within the whole card
};
