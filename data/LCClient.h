// The direct-database client: the twin of the servlet client for login, template files, field
// definitions, cut blocks, subjects, rooms, examinees, stashed scan data and the saves, reading and
// writing the marking system's database itself when the setting usehttp is off.
//
// Every operation opens its own connection with the [DB] settings, runs constant statements whose
// values are all bound parameters, and closes the connection before it returns. Results: 1 success;
// -1 a refusal or a missing row; -12 the connection is not open after connecting; -20 the database
// could not be connected or failed ("发生异常:\n" and the database's text). The error text is set
// only on failure (the stash also reports its success there). Lists are appended to, never cleared.
#pragma once

#include "common/CClips.h"
#include "common/CUser.h"
#include "common/KS.h"
#include "common/Km.h"
#include "data/OMRForm.h"
#include "data/Sosfile.h"

#include <string>
#include <vector>

class LCClient {
public:
    LCClient() = delete;

    // Checks user id and password against the user table and reads the user's subject, its template
    // files and its field definitions. The password is only compared, never kept: the user record
    // carries no password afterwards.
    static int Login(const std::string& userid, const std::string& password, std::string& error, CUser& user,
                     Km& km, std::vector<Sosfile>& files, OMRFormMap& forms);
    // -1 (and no -20) for every failure: no files when usefdlfile is on, or a database error.
    static int GetTemplateFiles(std::string& error, int testh, const std::string& kmh,
                                std::vector<Sosfile>& files);
    static int GetOmrForms(std::string& error, int testh, const std::string& kmh, OMRFormMap& forms);
    // Ordered by page number, then by block number.
    static int GetClipBlocks(std::string& error, int testh, const std::string& kmh,
                             std::vector<CClips>& clips);
    static int GetSubjects(std::string& error, int testh, std::vector<Km>& subjects);
    static int GetSubjectClipBlocks(std::string& error, int testh, const std::string& kmh,
                                    std::vector<CClips>& clips, std::vector<Km>& subjects);
    // 1 with the room's isscaned; -1 when the room does not exist.
    static int IsRoomScanned(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                             int& isscaned);
    // Ordered by seat.
    static int GetRoomExaminees(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                                std::vector<KS>& examinees);
    // By seat number when one is given, else by examinee number; -1 when neither or no row.
    static int FindExaminee(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                            const std::string& ksh, const std::string& zwh, KS& examinee);
    // Ordered by examinee number.
    static int GetTempScanData(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                               std::vector<KS>& examinees);

    // Final save of a room: one call of qy.f_scan_ks_of_b per row, all in one transaction. A row
    // that the procedure refuses rolls back every row and is reported by its position counted
    // from 1 with the procedure's code.
    static int SaveScanBatch(std::string& error, CUser user, int presentCount, const std::string& roomNo,
                             std::vector<KS> examinees);
    // Save of re-scanned examinees: qy.f_rescan_one_ks per row, each with the row's own room number.
    static int SaveRescan(std::string& error, CUser user, const std::string& roomNo,
                          std::vector<KS> examinees);
    // Replaces the room's stashed rows by the given rows in one transaction; on any failure the
    // earlier stash stays as it was. Success sets "暂存扫描数据成功!".
    static int SaveTempScanData(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                                std::vector<KS> examinees);
};
