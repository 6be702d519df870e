// One homework question taken out of a card page.
#pragma once

#include <string>
#include <vector>

class ZY_ST {
public:
    ZY_ST() = default;
    virtual ~ZY_ST() = default;
    ZY_ST(const ZY_ST&) = default;
    ZY_ST& operator=(const ZY_ST&) = default;

    // The last value, empty when there is none.
    std::string GetLastValue() const;
    // "=" value "," "1" "," mark: mark "2" for the values "0" and "1", "1" for "2", "0" otherwise.
    std::string FormatScore() const;
    static std::string BlankScore() { return "=0,0,0"; }
    // Valid scores are "0" to "5", blanks around them allowed.
    bool IsInvalidScore() const;
    void AddValue(const std::string& value) { values.push_back(value); }

    int index = 0; // box number (0 to 10) on its card page
    std::string spare1;
    std::string number; // question number within the card, decimal text
    std::string spare2;
    std::string spare3;
    std::vector<std::string> values; // recognised values, oldest first; the last one counts
    int cropLeft = 0;                // the question's image cut from the card, image pixels
    int cropTop = 0;
    int cropRight = 0;
    int cropBottom = 0;
    int spareInt = 0;
};
