// What the overwrite confirmation and the failed-page completion dialogs use of the scanning screen
// that opens them. The exam-room and exam-site screens implement it; a dialog holds a pointer to its
// owner for the time it is open and never releases it.
#pragma once

#include "common/CUser.h"

#include <string>

class CReviewOwner {
public:
    // Columns of the owner's examinee grid.
    enum GridColumn { kSeat = 0, kExamineeNo = 1, kName = 2, kState = 3, kProgress = 4 };
    static constexpr const char* kComplete = "已完成"; // state of an examinee with every page
    static constexpr int kNoSite = -9999;              // GetSelectedSiteNo without a chosen site

    virtual ~CReviewOwner() = default;

    // true for the exam-room screen, false for the exam-site screen.
    virtual bool IsRoomScreen() const = 0;

    // Checks of typed values: the empty text accepts, any other text is the operator's message.
    // ValidateRoomNo is asked of the exam-room screen only.
    virtual std::string ValidateRoomNo(const std::string& room) const = 0;
    virtual std::string ValidatePageNo(const std::string& page) const = 0;
    virtual std::string ValidateExaminee(const std::string& examineeNo, const std::string& seat) const = 0;

    // The examinee grid, columns as in GridColumn.
    virtual int GetGridRowCount() const = 0;
    virtual std::string GetGridText(int row, int column) const = 0;

    // The room being scanned (exam-room screen) or the chosen site (exam-site screen; kNoSite
    // when none is chosen).
    virtual std::string GetRoomNoText() const = 0;
    virtual int GetSelectedSiteNo() const = 0;

    // Set when the failed-page completion leaves the page turned by 180 degrees.
    virtual int GetTurnedPage() const = 0;
    virtual void SetTurnedPage(int turned) = 0;

    // The screen's copy of the logged-in user: rights, exam number and subject.
    virtual const CUser& GetUser() const = 0;
};
