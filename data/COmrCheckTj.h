// The recognition check statistics of a subject, as the check service counts them.
#pragma once

class COmrCheckTj {
public:
    COmrCheckTj() = default;
    virtual ~COmrCheckTj() = default;
    COmrCheckTj(const COmrCheckTj&) = default;
    COmrCheckTj& operator=(const COmrCheckTj&) = default;

    int examinees = 0;   // examinees of the subject
    int scanned = 0;     // of them scanned
    int unchecked = 0;   // not checked yet
    int checking = 0;    // being checked
    int noProblem = 0;   // checked without problem
    int withProblem = 0; // checked with a problem
    int modified = 0;    // results corrected
};
