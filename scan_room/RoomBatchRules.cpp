/*
 * Works out page turns and scan speed, and reads image names and recognised fields for a batch
 * run. No state is shared; TakeAnswer alone changes an argument, handling one answer per call.
 */
#include "scan_room/RoomBatchRules.h"

#include "common/CUtils.h"

#include <algorithm>

namespace RoomBatchRules {

std::vector<double> PageTurns(const TurnSettings& s, int runCounter) {
    const bool back = runCounter % 2 == 0;
    if (!s.needRotate)
        return s.backUpsideDown && back ? std::vector<double>{180} : std::vector<double>{};
    if (s.twoSided && back) {
        // A back turns the opposite way: a rotateValue of 90 gives -90, then 180 if backs are
        // upside down.
        std::vector<double> turns{-s.rotateValue};
        if (s.backUpsideDown)
            turns.push_back(180);
        return turns;
    }
    return {s.rotateValue};
}

int PagesPerMinute(int pages, std::int64_t elapsedMillis) {
    if (elapsedMillis <= 0)
        return 0;
    // Widened first, as pages * 60000 would overflow a 32-bit int from 35792 pages on. 30 pages in
    // 90000 ms give 20.
    return static_cast<int>(static_cast<std::int64_t>(pages) * 60000 / elapsedMillis);
}

int RoomCounterOf(const std::string& name) {
    const auto cut = name.find('_');
    if (cut == std::string::npos || cut == 0)
        return 0;
    return CUtils::ToInt(name.substr(0, cut));
}

bool SameSubjectCode(const std::string& a, const std::string& b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

void TakeAnswer(OMR& record, const OMRAnswerEntry& answer) {
    // -2222 is the one negative status whose answer is still taken. On other failures the record's
    // number fields keep their earlier values.
    if (answer.status < 0 && answer.status != -2222) {
        record.msg += "识别" + answer.key + "失败:" + answer.message;
        record.status = 5;
        return;
    }
    // A number field left unmarked reads as blanks: that is no number.
    const bool blank = answer.answer.find_first_not_of(' ') == std::string::npos;
    const std::string number = blank ? std::string() : answer.answer;
    switch (answer.omrType) {
    case 2:
        record.ksh = number;
        break;
    case 3:
        record.ssh = number;
        break;
    case 9:
        // The subject is stored as read, blanks included.
        record.kmh = answer.answer;
        break;
    default:
        break;
    }
}

} // namespace RoomBatchRules
