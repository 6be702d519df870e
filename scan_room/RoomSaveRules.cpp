/*
 * Converts a screen row's column texts into the KS records of a save or a stash, and decides which
 * rows are sent, when a room is complete and which refusal applies. Row columns are read through
 * At with the enum's indices, so those must follow the screen's column order. The two refusal
 * checks return an empty text when nothing stands in the way.
 */
#include "scan_room/RoomSaveRules.h"

#include "scan_room/RoomBatchRules.h"
#include "scan_room/ScanSetupRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

namespace RoomSaveRules {

namespace {

// Column positions in RowTexts. Column 11 is not read here, so kStorage needs its explicit 12.
enum : std::size_t {
    kSeat = 0,
    kShown = 1,
    kName = 2,
    kState = 3,
    kProgress = 4,
    kAb = 5,
    kAbsent = 6,
    kAnswers = 7,
    kCodes = 8,
    kMessage = 9,
    kRoom = 10,
    kStorage = 12,
};

// A short row (never made by the screen) reads as empty texts rather than out of bounds.
const std::string& At(const RowTexts& row, std::size_t column) {
    // Static because a reference is returned; a local string would be gone before the caller reads
    // it.
    static const std::string empty;
    return column < row.size() ? row[column] : empty;
}

} // namespace

std::string SubjectKeyOf(const std::string& subjectText) {
    // "12.AB" gives "12"; only the first dot counts.
    const auto dot = subjectText.find('.');
    return dot == std::string::npos ? std::string() : subjectText.substr(0, dot);
}

bool NoAnswerCodes(const std::string& codes) {
    return codes.empty() || codes == " ";
}

std::string RefusedText(int code, const std::string& text) {
    return fmt::format("返回代码: {} \n信息: {}", code, text);
}

KS SaveRow(const RowTexts& row, bool absentRule, bool shownNumber) {
    KS k;
    // atoi turns a text without a leading number into 0.
    k.zwh = std::atoi(At(row, kSeat).c_str());
    k.ksh = At(row, shownNumber ? kShown : kStorage);
    k.ab = At(row, kAb);
    k.qkflag = At(row, kAbsent);
    k.msg = At(row, kMessage);
    k.bh = std::atoi(At(row, kRoom).c_str());
    k.kgstr1248 = At(row, kCodes);
    // Only an absent row's single blank is cleared; a present row's blank is sent as it stands.
    if (absentRule && k.qkflag == "1" && k.kgstr1248 == " ")
        k.kgstr1248.clear();
    k.scanschedule = At(row, kProgress);
    return k;
}

bool SentUnderKind9(const RowTexts& row) {
    const std::string& codes = At(row, kCodes);
    // Progress "10" is sent whatever its codes, while "01" needs codes. Two blanks also count as
    // no codes here, unlike in NoAnswerCodes.
    return At(row, kProgress).starts_with("1") || !(codes.empty() || codes == " " || codes == "  ");
}

int PresentCount(const std::vector<KS>& rows) {
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [](const KS& k) { return k.qkflag == "0"; }));
}

KS StashRow(const RowTexts& row, bool withStorage, const std::string& recognition) {
    KS k;
    k.zwh = std::atoi(At(row, kSeat).c_str());
    k.ksh = At(row, kShown);
    k.xm = At(row, kName);
    k.scanstatus = At(row, kState);
    k.scanschedule = At(row, kProgress);
    k.ab = At(row, kAb);
    k.qkflag = At(row, kAbsent);
    k.kgstr = At(row, kAnswers);
    k.kgstr1248 = At(row, kCodes);
    k.msg = At(row, kMessage);
    k.bh = std::atoi(At(row, kRoom).c_str());
    // Without storage, recognition is ignored and both fields keep their defaults.
    if (withStorage) {
        k.ksh2 = At(row, kStorage);
        k.omrstr = recognition;
    }
    return k;
}

bool F4SavesAsRescan(int lb, bool bigRoomOrDemo) {
    return bigRoomOrDemo || lb == 5 || lb == 9;
}

bool SaveResultsAsRescan(int lb) {
    return lb == 9;
}

bool IsRoomComplete(const std::vector<RowTexts>& rows, bool hasObjectiveGroups) {
    std::size_t absent = 0;
    for (const RowTexts& row : rows) {
        const std::string& mark = At(row, kAbsent);
        // A mark other than "0" or "1" neither blocks completion nor counts as absent.
        if (mark == "0" && At(row, kState) != "已完成")
            return false;
        if (mark == "1")
            ++absent;
        if (hasObjectiveGroups && mark == "0" && NoAnswerCodes(At(row, kCodes)))
            return false;
    }
    // A room with every row absent is not complete, nor is an empty list, where 0 equals 0.
    return absent != rows.size();
}

std::string RoomStateRefusal(int isscaned, int lb) {
    // Narrower than MayRescan in RoomChoiceRules: kind 9 is refused a scanned room here.
    const bool rescanKind = lb == 2 || lb == 4;
    if (isscaned == 1 && !rescanKind)
        return "试室已扫描,你无权扫描该试室\n请用重扫的帐号登录扫描";
    if (isscaned == 0 && rescanKind)
        return "该试室还没扫描,你必须用扫描试室的帐号登录!";
    return {};
}

std::string CardSubjectRefusal(const std::string& subjectText, const std::string& cardSubject) {
    // Tested first, so an unread subject is reported as such and not as a mismatch.
    if (cardSubject.empty())
        return "科目各别失败";
    if (!RoomBatchRules::SameSubjectCode(cardSubject, ScanSetupRules::SubjectCode(subjectText)))
        return "科目识别错误,操作员负责的科目是:" + subjectText + "\n识别出来的科目是:" + cardSubject;
    return {};
}

} // namespace RoomSaveRules
