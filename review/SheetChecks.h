// The checks a review dialog runs through its owning screen before it accepts the typed values of
// one sheet: room (exam-room screen only), page, then examinee; the first refusal names the field
// whose edit gets the focus.
#pragma once

#include "common/PageGroupNames.h"

#include <functional>
#include <string>

class CReviewOwner;

enum class SheetField { None, Room, Page, Seat };

struct SheetCheck {
    SheetField field = SheetField::None; // None: every check passed
    std::string message;
};

SheetCheck CheckSheetFields(const CReviewOwner& owner, const std::string& room, const std::string& page,
                            const std::string& examineeNo, const std::string& seat);

// The typed values of one sheet.
struct SheetTexts {
    std::string room, page, examineeNo, seat, answers, ab, kind;
};

struct SideCheck {
    bool accepted = true;
    SheetField field = SheetField::None; // the edit to focus, None for none
    std::string message;                 // shown when not empty
};
// The checks of one side before acceptance: room, page and examinee through the owner, then the
// answer-presence rule. prefix goes in front of every text; ask puts a Yes/No question and says Yes.
SideCheck CheckSide(const CReviewOwner& owner, const PageGroupNames& groups, const SheetTexts& sheet,
                    const std::string& prefix, const std::function<bool(const std::string&)>& ask);
