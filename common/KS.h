// An examinee of a room (or a student of a class in homework scanning).
#pragma once

#include <string>

class KS {
public:
    KS() = default;
    virtual ~KS() = default;
    KS(const KS&) = default;
    KS& operator=(const KS&) = default;

    int zwh = 0;              // seat number
    std::string ksh;          // number as the lists show it: the admission ticket number when there is one
    std::string xm;           // name
    std::string ab;           // AB-card mark of the sheet
    std::string kgstr;        // recognised objective answers
    std::string qkflag;       // absent flag
    std::string scanstatus;   // scan status
    std::string scanschedule; // scan progress
    std::string msg;          // scan note
    int bh = 0;               // room number
    std::string kgstr1248;    // answer code string
    std::string ksh2;         // the examinee number itself
    std::string omrstr;       // stored result string of the examinee's sheet
    std::string bmKey;        // the examinee's key in the confidential-mode service
};
