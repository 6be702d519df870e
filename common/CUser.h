// The operator who logged in: identity, subject, category, rights and service-centre record.
// The application keeps one for the whole run; dialogs and screens copy it by value.
//
// Rights string: right n (counted from 1) is granted when character n is "1". An empty or blank
// string grants no right at all.
#pragma once

#include "common/CYxxCenter.h"
#include "common/Km.h"

#include <string>

// Parameters that a single sign-on start-up takes from the rights text.
struct CUserParam {
    std::string mk;   // start mode: the text that chooses the first screen
    std::string sxh;  // district code that limits the exam sites offered
    std::string kchs; // school numbers, comma separated, that limit the exam sites offered
    std::string qx;   // the rights string as the parameters gave it
};

class CUser {
public:
    CUser() = default;
    virtual ~CUser() = default;
    CUser(const CUser&) = default;
    CUser& operator=(const CUser&) = default;

    bool HasRight(int n) const;

    bool CanUploadConfig() const { return HasRight(1); }
    bool CanUploadDeskewImage() const { return HasRight(2); }
    bool CanUploadTemplate() const { return HasRight(2); }
    bool CanUploadCutFile() const { return HasRight(2); }
    bool CanLoadTemplate() const { return HasRight(2); }
    bool CanLoadCutFile() const { return HasRight(2); }
    bool CanUploadCardImage() const { return HasRight(3); }
    bool CanBatchScanRooms() const { return HasRight(4); }
    bool CanScanAnswerKey() const { return HasRight(5); }
    bool CanBatchRecognize() const { return HasRight(6); }
    bool CanUnlockRoom() const { return HasRight(7); }
    bool CanRunRoomFunctions() const { return HasRight(8); }
    bool CanModifyResults() const { return HasRight(9); }
    bool CanCheck() const { return HasRight(10); }

    // Categories 2, 3 and 4 may scan a room again.
    bool IsRescanRole() const { return lb == 2 || lb == 3 || lb == 4; }

    // After a single sign-on login the server's rights text may carry the start parameters:
    // "rights:mode" or "rights:{qx=...;mk=...;sxh=...;kchs=...}". Splits rights accordingly;
    // a text without ":" after its first character is left as it is.
    void ApplySsoRights();

    std::string userid;
    std::string pwd;    // stored password value for the direct-database check; empty after a server login
    std::string xm;     // name
    std::string mbname; // template name of the subject, which is also the user's scanner id
    Km km;              // the subject
    std::string kmh;    // subject code chosen at login
    int lb = 0;         // user category
    std::string rights;
    CYxxCenter center;
    CUserParam param;
};
