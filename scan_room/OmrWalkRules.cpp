/*
 * Decides whether a back page is looked for and words the walk's status lines. Each function works
 * on its arguments alone, so the caller supplies the counts, room lists and error texts.
 */
#include "scan_room/OmrWalkRules.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <charconv>
#include <cstdlib>

namespace OmrWalkRules {

bool WantsBackPage(int twoSided, const std::string& frontPageNo, int pageCount) {
    if (!twoSided)
        return false;
    // atoi gives 0 for an empty or non-numeric text, and 0 is even, so such a page asks for no
    // back. With a pageCount of 4, page 3 wants one; with a pageCount of 3 it does not.
    const int page = std::atoi(frontPageNo.c_str());
    return page != pageCount && page % 2 != 0;
}

std::string NoRoomText(int seconds, const std::string& callError) {
    if (callError.empty())
        return fmt::format("没有要识别的试室,暂停{}秒", seconds);
    return fmt::format("获取试室失败:{},暂停{}秒", callError, seconds);
}

std::string StoreFailedText(int room, int result, const std::string& error) {
    std::string text = fmt::format("暂存试室{}失败，返回值:{}", room, result);
    if (!error.empty())
        text += " " + error;
    return text;
}

std::string UnloadedRoomsText(const std::vector<int>& rooms, bool mayUnlock,
                              const std::vector<int>& stillLocked, const std::string& firstError) {
    std::string text = fmt::format("试室{}的考生资料获取失败,未识别,图片仍在scan", fmt::join(rooms, ","));
    // Tested first: without the right, stillLocked and firstError are ignored.
    if (!mayUnlock)
        return text + ";没有解锁权限,请在试室选择中解锁";
    if (stillLocked.empty())
        return text + ";已解锁";
    text += fmt::format(";试室{}解锁失败", fmt::join(stillLocked, ","));
    if (!firstError.empty())
        text += ":" + firstError;
    return text;
}

std::string WalkDoneText(int failedMoves, const std::string& firstFailed) {
    if (failedMoves <= 0)
        return "处理完成!";
    return fmt::format("处理完成!有{}张图片未能移到备份,仍在原文件夹:{}", failedMoves, firstFailed);
}

} // namespace OmrWalkRules
