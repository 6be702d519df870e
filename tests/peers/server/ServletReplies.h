// Ready-made replies of the double for the servlets most tests need.
#pragma once

#include "data/OMRForm.h"
#include "tests/peers/server/WireFields.h"

#include <string>
#include <utility>
#include <vector>

namespace peers {

// What a successful "/slogin" hands back.
struct LoginData {
    std::string sessionId = "S1";
    std::string userid = "u1";
    std::string xm = "张三";
    int lb = 1;
    int testh = 2026;
    std::string kmh = "01";
    std::string scannerId = "SC01";
    std::string rights = "1111111111";
    int subjectTesth = 2026;
    std::string subjectKmh = "01";
    std::string subjectName = "语文";
    int dtkface = 2;
    std::string flag1 = "0";
    std::string flag2 = "0";
    std::vector<std::pair<std::string, HttpBytes>> files; // name, bytes
    std::vector<OMRForm> forms;
};

Reply MakeLoginReply(const LoginData& data);
// A refusal: the code and the server's text.
Reply MakeFailure(int code, const std::string& text);

} // namespace peers
