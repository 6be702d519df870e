/*
 * Words the already-scanned text and classifies an operator's edits by comparing them with the
 * sheet field by field.
 */
#include "scan_room/OverwriteRules.h"

namespace OverwriteRules {

std::string AlreadyScannedText(const OMR& record, const std::string& name) {
    return "考号 " + record.ksh + "  座位 " + record.zwh + "  姓名 " + name + "  页码 " + record.page +
           " 已扫描";
}

SideEdit ClassifyEdit(const OMR& sheet, const SheetTexts& edited) {
    SideEdit edit;
    if (edited.room == sheet.ssh && edited.page == sheet.page && edited.examineeNo == sheet.ksh &&
        edited.seat == sheet.zwh && edited.answers == sheet.kgstr)
        return edit;
    // Something differs, so Identity is assumed; two branches below lower it to Answers.
    edit.kind = EditKind::Identity;
    if (edited.page != sheet.page) {
        edit.ksh = edited.examineeNo;
        edit.zwh = edited.seat;
    } else if (edited.examineeNo.empty()) {
        // With the number cleared only the seat can point elsewhere; ksh stays empty.
        if (edited.seat == sheet.zwh)
            edit.kind = EditKind::Answers;
        else
            edit.zwh = edited.seat;
    } else if (edited.examineeNo == sheet.ksh) {
        // A changed seat is ignored while the number still matches.
        edit.kind = EditKind::Answers;
    } else {
        edit.ksh = edited.examineeNo;
    }
    return edit;
}

} // namespace OverwriteRules
