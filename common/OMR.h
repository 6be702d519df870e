// The result of one scanned sheet: which page it is, whose it is, what was marked and what went wrong.
// A plain value record, copied into the screens' lists, the page map and the save calls.
#pragma once

#include <string>
#include <vector>

// One entry of a recognised page's answer map, as the sheet result needs it.
struct OMRAnswerEntry {
    std::string key; // group name, such as "S#1-5" or "2.考号"
    int omrType = 0; // kind of the group: 2 examinee number, 3 room, 4 seat, 7 absent, 8 AB card,
                     // 9 subject; 5, 6 and above 9 are questions
    int status = 0;  // 0 or more read; -2222 read as well (a group that is not read, or a single
                     // choice marked in two places); anything else failed
    std::string answer;
    std::string message; // the failure text
};

class OMR {
public:
    OMR() = default;
    virtual ~OMR() = default;
    OMR(const OMR&) = default;
    OMR& operator=(const OMR&) = default;

    std::string page;         // page of the paper ("1" for the first), or the page the page map gives
    std::string ksh;          // examinee number (information field 2, or a barcode)
    std::string ksh2;         // second examinee number, set when the sheet is matched to a row
    std::string zwh;          // seat number (field 4)
    std::string kmh;          // subject number as recognised (field 9)
    std::string ssh;          // room number (field 3)
    std::string qkflag = "0"; // absent flag (field 7); "0" when that answer is one blank
    std::string ab = "A";     // AB card (field 8)
    std::string kgstr;        // objective answer definition of the page, groups in question order
    std::string msg;          // recognition error text, empty when none
    std::string extra;        // carried along, set by no recogniser
    std::string note;         // abnormal-sheet note; empty or "不是异常卷" means not abnormal
    int status = 0;           // 0 recognised, 5 failed
    std::string omrstr;       // the stored result string of the page
    int dx = 0;               // page shift found by the recognition
    int dy = 0;

    // The result of a recognised page: pageIndex is the engine's 0-based page index, answers the page's
    // answer map in key order, resultString the page's stored result string.
    static OMR FromPageAnswers(int pageIndex, int dx, int dy, const std::vector<OMRAnswerEntry>& answers,
                               const std::string& resultString);

    // Whether note marks the sheet as abnormal.
    bool IsAbnormal() const { return !note.empty() && note != "不是异常卷"; }
};
