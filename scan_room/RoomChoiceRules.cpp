/*
 * Maps room state codes to list texts and decides whether an account kind may take a room. A check
 * starts from an accepted choice, adds notices on the way and leaves early through Refuse, so a
 * refusal is the last message.
 */
#include "scan_room/RoomChoiceRules.h"

namespace {
bool MayRescan(int lb) {
    return lb == 2 || lb == 4 || lb == 9;
}
RoomChoice Refuse(RoomChoice choice, const char* text) {
    choice.accepted = false;
    choice.messages.emplace_back(text);
    return choice;
}
} // namespace

std::string RoomScanStateText(int isscaned) {
    return isscaned == 1 ? "扫描完成" : "未扫描";
}

std::string RoomBatchStateText(int status) {
    switch (status) {
    case 1:
        return "批扫完成";
    case 2:
        return "正在批识别";
    case 3:
        return "批识别完成,暂存";
    case 4:
        return "批识别完成,保存";
    default:
        return "未批扫";
    }
}

std::string RoomLockText(int lockflag) {
    return lockflag == 1 ? "已被锁定" : "未锁定";
}

std::string RoomStashStateText(int status) {
    switch (status) {
    case 0:
        return "未处理";
    case 1:
        return "已处理";
    case 9:
        return "处理中";
    default:
        return "未知";
    }
}

RoomChoice CheckRoomChoice(int lb, bool scanned, bool locked, bool useBigRoom) {
    RoomChoice choice;
    // With big rooms in use a scanned room passes without the rescan notice, whatever the account
    // kind.
    if (scanned && !useBigRoom) {
        if (!MayRescan(lb))
            return Refuse(choice, "试室已扫描,你无权扫描该试室\n请用重扫的帐号登录扫描");
        choice.messages.emplace_back("试室已扫描,现在是重扫试室");
    }
    // Kind 9 is left out here, so it may take scanned and unscanned rooms alike.
    if (!scanned && (lb == 2 || lb == 4))
        return Refuse(choice, "该试室还没扫描,你必须用扫描试室的帐号登录!");
    // Comes last, so a rescan account choosing a scanned, locked room gets the notice first, then
    // this refusal.
    if (locked)
        return Refuse(choice, "该试室已被锁定,不能识别!");
    return choice;
}

RoomChoice CheckStashedRoomChoice(int lb, bool scanned) {
    RoomChoice choice;
    if (scanned) {
        if (!MayRescan(lb))
            return Refuse(choice, "暂存的试室已扫描,你无权扫描该试室\n请用重扫的帐号登录扫描");
        choice.messages.emplace_back("暂存的试室已扫描,现在是重扫试室");
    }
    return choice;
}
