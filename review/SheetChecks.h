// The checks a review dialog runs through its owning screen before it accepts the typed values of
// one sheet: room (exam-room screen only), page, then examinee; the first refusal names the field
// whose edit gets the focus.
#pragma once

#include <string>

class CReviewOwner;

enum class SheetField { None, Room, Page, Seat };

struct SheetCheck {
    SheetField field = SheetField::None; // None: every check passed
    std::string message;
};

SheetCheck CheckSheetFields(const CReviewOwner& owner, const std::string& room, const std::string& page,
                            const std::string& examineeNo, const std::string& seat);
