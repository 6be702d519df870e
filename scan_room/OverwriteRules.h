// Decisions of the overwrite of a scanned page that need no widget: the text that names the page
// the examinee already has, and what the operator's corrections of one sheet in the overwrite
// confirmation make of it.
#pragma once

#include "common/OMR.h"
#include "review/SheetChecks.h"

#include <string>

namespace OverwriteRules {

// "考号 … 座位 … 姓名 … 页码 … 已扫描": the refusal of a page that is filed for later, and the
// heading of the confirmation.
std::string AlreadyScannedText(const OMR& record, const std::string& name);

// What the edits of one side of the confirmation (room, page, examinee number, seat, answers
// compared with the sheet) ask for:
//   None      nothing compared changed: nothing of the side is taken;
//   Answers   the sheet keeps its examinee and page, its room and answers may differ;
//   Identity  the sheet belongs elsewhere: to ksh and zwh below, on the edited page.
// A changed page keeps the edited number and seat; on the same page an edited number that differs
// wins over the seat, and without a number a changed seat decides.
enum class EditKind { None, Answers, Identity };
struct SideEdit {
    EditKind kind = EditKind::None;
    std::string ksh, zwh;
};
SideEdit ClassifyEdit(const OMR& sheet, const SheetTexts& edited);

} // namespace OverwriteRules
