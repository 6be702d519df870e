// One examinee row of the recognition check, as the check servlets and the re-check list give it.
#pragma once

#include <string>

class COmrCheckEntity {
public:
    COmrCheckEntity() = default;
    virtual ~COmrCheckEntity() = default;
    COmrCheckEntity(const COmrCheckEntity&) = default;
    COmrCheckEntity& operator=(const COmrCheckEntity&) = default;

    std::string ssh;
    std::string zwh;
    std::string zkzh;
    std::string xm;
    std::string scanflag;
    std::string abcard;
    std::string qkflag;
    std::string kganswer;
    std::string omrcheckflag;
    std::string omrchecknote;
    std::string ksh;
};
