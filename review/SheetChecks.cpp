#include "review/SheetChecks.h"

#include "review/CReviewOwner.h"

SheetCheck CheckSheetFields(const CReviewOwner& owner, const std::string& room, const std::string& page,
                            const std::string& examineeNo, const std::string& seat) {
    if (owner.IsRoomScreen()) {
        if (std::string m = owner.ValidateRoomNo(room); !m.empty())
            return {SheetField::Room, m};
    }
    if (std::string m = owner.ValidatePageNo(page); !m.empty())
        return {SheetField::Page, m};
    if (std::string m = owner.ValidateExaminee(examineeNo, seat); !m.empty())
        return {SheetField::Seat, m};
    return {};
}
