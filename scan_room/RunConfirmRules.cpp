/*
 * Maps function keys to dialog commands and derives the save question, first focus and run mark
 * from image counts.
 */
#include "scan_room/RunConfirmRules.h"

#include "platform/ui/UiIds.h"

#include <fmt/format.h>

int RunDialogKeyCommand(const RunDialogKeys& keys, int vk) {
    switch (vk) {
    case ui::VK_F2:
        return keys.f2;
    case ui::VK_F3:
        return keys.f3;
    case ui::VK_F4:
        return keys.f4;
    case ui::VK_F8:
        return keys.f8;
    default:
        return 0;
    }
}

bool RunSaveNeedsQuestion(int errorImages, int missingImages) {
    return errorImages != missingImages;
}

std::string RunSaveQuestion(int errorImages, int missingImages) {
    // 2 error images and 5 missing give an estimate of 3 unscanned.
    return fmt::format(
        "  识别错误的图片数:{},\r\n识别完成缺的图片数:{},\r\n估计缺扫描的图片数:{},\r\n\r\n确实要保存吗？",
        errorImages, missingImages, missingImages - errorImages);
}

int RunDialogFocusId(int unrecognised, int errorImages) {
    // 3 unrecognised with 3 error images starts on 1024, with 1 error image on 1002.
    return unrecognised != 0 && unrecognised != errorImages ? 1002 : 1024;
}

std::string BatchRunMark(int totalScanned, int roomImages) {
    // Extra scans still give "OK".
    return totalScanned >= roomImages ? "OK" : "";
}
