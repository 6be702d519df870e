/*
 * Checks the typed values of one sheet in a fixed order and stops at the first refusal. The owner
 * judges room, page and examinee; only when these pass does the answer rule run, since it looks up
 * groups by the page number. The caller gets the field to focus and the text to show.
 */
#include "review/SheetChecks.h"

#include "review/CReviewOwner.h"
#include "review/PageRows.h"

SheetCheck CheckSheetFields(const CReviewOwner& owner, const std::string& room, const std::string& page,
                            const std::string& examineeNo, const std::string& seat) {
    if (owner.IsRoomScreen()) {
        if (std::string m = owner.ValidateRoomNo(room); !m.empty())
            return {SheetField::Room, m};
    }
    if (std::string m = owner.ValidatePageNo(page); !m.empty())
        return {SheetField::Page, m};
    // Examinee number and seat are checked together, and a refusal of either sends the focus to
    // the seat.
    if (std::string m = owner.ValidateExaminee(examineeNo, seat); !m.empty())
        return {SheetField::Seat, m};
    return {};
}

SideCheck CheckSide(const CReviewOwner& owner, const PageGroupNames& groups, const SheetTexts& sheet,
                    const std::string& prefix, const std::function<bool(const std::string&)>& ask) {
    SheetCheck fields = CheckSheetFields(owner, sheet.room, sheet.page, sheet.examineeNo, sheet.seat);
    if (fields.field != SheetField::None)
        return {false, fields.field, prefix + fields.message};
    switch (CheckAnswerPresence(groups, sheet.page, sheet.answers)) {
    case AnswerPresence::Accept:
        return {};
    case AnswerPresence::AskNoAnswers:
        if (ask(prefix + kAskNoAnswers))
            return {};
        // The operator has just answered No, so there is no message to show and no field to focus.
        return {false, SheetField::None, {}};
    case AnswerPresence::Refuse:
        break;
    }
    return {false, SheetField::None, prefix + kRefuseAnswers};
}
