// A homework question set.
#pragma once

#include <string>

class TT {
public:
    TT() = default;
    virtual ~TT() = default;
    TT(const TT&) = default;
    TT& operator=(const TT&) = default;

    std::string spare; // not filled by the question-set query
    int xdh = 0;       // stage number
    int sxh = 0;       // district code
    int xxh = 0;       // school number
    int njh = 0;       // grade number
    int bjh = 0;       // class number
    std::string kmh;   // subject code
    std::string tth;   // question set number
    int sts = 0;       // number of questions
    std::string mc;    // name
    int lb = 0;        // kind
    int smzt = 0;      // scan state
    std::string smsj;  // scan time
};
