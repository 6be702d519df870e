// One page of a homework card: the sheet result plus up to eleven score boxes.
#pragma once

#include "common/OMR.h"
#include "common/ZY_ST.h"
#include "common/ZY_ScoreItem.h"

#include <array>
#include <string>
#include <vector>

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

    // 10 score boxes when face is "1", else 11.
    int GetItemCount() const;
    // The printed place of box i, in page image pixels, used for boxes without a stored rectangle.
    void GetDefaultItemRect(int i, int& left, int& top, int& right, int& bottom) const;
    // Box n (0 to 10) takes the item's value, trailing blanks removed, and its rectangle. A box number
    // outside that range is ignored (false).
    bool SetItem(int n, const ZY_ScoreItem& item);
    // One question per filled box, in box order, numbered from startNo, each with the rectangle of its
    // image: from its own box down into the next filled one, the last down to the page's last box.
    std::vector<ZY_ST> GetQuestions() const;
    // Sets the box values from a score text of items "k=v" joined by ",": box k (below the box count)
    // gets v, or nothing when the text has no item for it. changed becomes 1 when a box that held a value
    // receives one; countChanged becomes 1 when the number of items differs from the number of questions
    // the page had (then changed too). Both are only ever set, never cleared, except that countChanged
    // is cleared when the counts agree.
    void ApplyScoreText(const std::string& text, int& changed, int& countChanged);

    std::string face = "1";                     // card face; "1" has 10 score boxes, any other text 11
    std::string zypno;                          // homework page key
    std::array<ZY_ScoreItem, kItemCount> items; // box n-1 holds the template's score field "F#n"
    int startNo = 1;                            // number of the page's first question within the whole card
};
