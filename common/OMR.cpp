/*
 * Builds one OMR record from the recognised entries of a page. Each entry goes by its omrType into
 * a field of its own or into a joined answer text, which is sorted into kgstr after the loop.
 */
#include "common/OMR.h"

#include "common/CUtils.h"

OMR OMR::FromPageAnswers(int pageIndex, int dx, int dy, const std::vector<OMRAnswerEntry>& answers,
                         const std::string& resultString) {
    OMR r;
    // Page text counts from 1: index 0 gives "1", index 1 gives "2".
    r.page = pageIndex < 1 ? "1" : CUtils::IntToStr(pageIndex + 1);
    r.dx = dx;
    r.dy = dy;
    std::string definition;
    for (const OMRAnswerEntry& e : answers) {
        // Status -2222 is negative but still handled as an answer; other negative ones add to msg,
        // set status 5 and store no answer.
        if (e.status < 0 && e.status != -2222) {
            r.msg += "识别" + e.key + "失败:" + e.message;
            r.status = 5;
            continue;
        }
        switch (e.omrType) {
        case 2:
            r.ksh = e.answer;
            break;
        case 3:
            r.ssh = e.answer;
            break;
        case 4:
            r.zwh = e.answer;
            break;
        case 9:
            r.kmh = e.answer;
            break;
        case 7:
            r.qkflag = e.answer == " " ? "0" : e.answer;
            break;
        case 8:
            r.ab = e.answer;
            break;
        default:
            if (e.omrType == 5 || e.omrType == 6 || e.omrType > 9)
                definition += e.key + ":" + e.answer + "|";
            break;
        }
    }
    if (!definition.empty()) {
        std::vector<std::string> groups;
        r.kgstr = CUtils::SortAnswerDefinition(definition, groups);
    }
    r.omrstr = resultString;
    return r;
}
