// The colours of an examinee row of the scanning screens, by the row's state and absent mark.
#pragma once

#include "platform/ui/UiIds.h"

#include <optional>
#include <string>

namespace RowColours {

constexpr ui::UiColor kText = ui::UiRgb(0x25, 0x28, 0x17);
constexpr ui::UiColor kCompletedBack = ui::UiRgb(0xC5, 0xFE, 0xBA);
constexpr ui::UiColor kScanningBack = ui::UiRgb(0xCA, 0xEC, 0xEE);
constexpr ui::UiColor kAbsentBack = ui::UiRgb(0xEB, 0xE3, 0x83);
// A row put back to unscanned by the operator is white, unlike a row never scanned.
constexpr ui::UiColor kResetBack = ui::UiRgb(0xFF, 0xFF, 0xFF);
// An error-list row that needs a look: no readable side file, or an odd first page number.
constexpr ui::UiColor kAlarmBack = ui::UiRgb(255, 0, 0);

// The background of a row in state ("已完成", "正在扫描") or absent; none for an unscanned row
// that is present.
inline std::optional<ui::UiColor> BackOf(const std::string& state, bool absent) {
    if (absent)
        return kAbsentBack;
    if (state == "已完成")
        return kCompletedBack;
    if (state == "正在扫描")
        return kScanningBack;
    return std::nullopt;
}

} // namespace RowColours
