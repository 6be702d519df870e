// Rules of the room selection dialogs that need no widget: the state texts of their room
// lists and whether the operator's account kind may take a room.
#pragma once

#include <string>
#include <vector>

std::string RoomScanStateText(int isscaned); // "扫描完成" / "未扫描"
std::string RoomBatchStateText(int status);  // the batch scan state of a room
std::string RoomLockText(int lockflag);      // "已被锁定" / "未锁定"
std::string RoomStashStateText(int status);  // the state of a stashed room

// The verdict on a chosen room: the texts to show in order (notices and the refusal), and
// whether the room is taken.
struct RoomChoice {
    bool accepted = true;
    std::vector<std::string> messages;
};

// Dialog "选择试室": a scanned room only for the rescan accounts (lb 2, 4, 9) unless big rooms
// are in use, an unscanned one not for them (lb 2, 4), and never a locked room.
RoomChoice CheckRoomChoice(int lb, bool scanned, bool locked, bool useBigRoom);
// Dialog "选择暂存试室": a scanned stashed room only for the rescan accounts (lb 2, 4, 9).
RoomChoice CheckStashedRoomChoice(int lb, bool scanned);
