// One scan abnormality entry, sent to the server with every save.
#pragma once

#include <string>

class CScanLog {
public:
    CScanLog() = default;
    virtual ~CScanLog() = default;
    CScanLog(const CScanLog&) = default;
    CScanLog& operator=(const CScanLog&) = default;

    int testh = 0;      // exam number
    std::string kmh;    // subject code
    std::string ssh;    // room
    std::string ksh;    // examinee number
    std::string ty;     // kind of abnormality, for example "缺考"
    std::string pageno; // page number, "0" for the whole examinee
    std::string note;   // description
    std::string fn;     // image file name
    std::string overfn; // file name of the image it replaced
};
