// The client of the marking system's servlet server: one function per servlet path, and typed
// queries over the remote query service "/squery".
//
// Every call takes its error or message text as the first out-parameter and returns 1 on success,
// -12 when the exchange failed (no connection, a status other than 200, a reply cut short, a text
// too long to send) with the transport's text, or the server's own result code with the server's
// text. Out-parameters are filled only from a whole reply whose result is 1; list outputs are
// appended to, never cleared. The calls run on the caller's thread, worker threads included.
//
// The implementation is split by topic: WSClientSession.cpp, WSClientQuery.cpp, WSClientCentre.cpp
// and so on.
#pragma once

#include "common/CClips.h"
#include "common/CScanLog.h"
#include "common/CScaner.h"
#include "common/CUser.h"
#include "common/CYxxCenter.h"
#include "common/KS.h"
#include "common/Kc.h"
#include "common/Km.h"
#include "common/QueryParam.h"
#include "common/SS.h"
#include "common/TT.h"
#include "data/CHttpUtils.h"
#include "data/COmrCheckEntity.h"
#include "data/OMRForm.h"
#include "data/Sosfile.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace WSClient {

// ---- Session ----------------------------------------------------------------------------------------
// The session id of the last login; sent with every call after it. Safe to read from any thread.
std::string GetSessionId();
void SetSessionId(const std::string& id);

// Logs in with a prepared body (one of the three forms below). On result 1 stores the new session
// id and fills the user's id, name, category, subject, scanner id and rights, the subject record,
// the template files and the field definitions (rows of one form in reply order).
int Login(std::string& error, const HttpBytes& body, CUser& user, Km& km, std::vector<Sosfile>& files,
          OMRFormMap& forms);
int LoginWithPassword(std::string& error, const std::string& userId, const std::string& password, CUser& user,
                      Km& km, std::vector<Sosfile>& files, OMRFormMap& forms);
int LoginWithSso(std::string& error, const std::string& ticket, CUser& user, Km& km,
                 std::vector<Sosfile>& files, OMRFormMap& forms);
// The certificate form: "security", then the certificate file's bytes to the end of the body.
// A file holding a private key is refused (-1): the key must never leave the workstation.
int MakeCertificateLoginBody(std::string& error, const std::string& certificatePath, HttpBytes& body);
int LoginWithCertificate(std::string& error, const std::string& certificatePath, CUser& user, Km& km,
                         std::vector<Sosfile>& files, OMRFormMap& forms);
// Ends the session on the server (failures are not reported) and forgets the session id.
void Logout();
int ChangePassword(std::string& error, const std::string& userId, const std::string& oldPassword,
                   const std::string& newPassword);
// The subject's template and cut-definition files.
int PullFiles(std::string& error, const std::string& scannerId, int testh, const std::string& kmh,
              std::vector<Sosfile>& files);

// ---- Remote queries -----------------------------------------------------------------------------------
// One result set per statement, each a flat list of cells, row after row.
using QuerySets = std::vector<std::vector<std::string>>;
int Query(std::string& error, const std::vector<QueryParam>& statements, QuerySets& sets);

int GetClipBlocks(std::string& error, int testh, const std::string& kmh, std::vector<CClips>& clips);
int GetScanners(std::string& error, std::vector<CScaner>& scanners);
int GetSubjects(std::string& error, int testh, std::vector<Km>& subjects);
int GetErrorTypeNames(std::string& error, std::vector<std::string>& names);
int GetSubjectClipBlocks(std::string& error, int testh, const std::string& kmh, std::vector<CClips>& clips,
                         std::vector<Km>& subjects);
int IsRoomScanned(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                  const std::string& ssh, int& scanned, int& sjnum0);

enum class ExamineeFilter { None, Scanned, NotScanned, AbsentScanned, NameContains };
// The examinees of a subject, of one site when kch > 0, of one room when ssh is neither empty nor
// "0", filtered; nameText is the text a NameContains filter looks for in the names.
int GetExamineeList(std::string& error, int testh, const std::string& kmh, int kch, const std::string& ssh,
                    ExamineeFilter filter, const std::string& nameText, std::vector<KS>& examinees);
int GetRoomExaminees(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                     std::vector<KS>& examinees);
int GetScannedExaminees(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                        std::vector<KS>& examinees);
int GetUnscannedExaminees(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                          std::vector<KS>& examinees);
int GetAbsentScannedExaminees(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                              std::vector<KS>& examinees);
int GetRoomExamineesBy(std::string& error, int testh, const std::string& kmh, const std::string& nameText,
                       std::vector<KS>& examinees);
// mode "scaned" lists the scanned rooms only, any other text all of the user's rooms.
int GetUserRooms(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                 std::vector<SS>& rooms, const std::string& mode);
int GetTempScanRooms(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                     std::vector<SS>& rooms);
// One examinee by seat number (when given) or else by ticket number, within a room when ssh is given
// and a site when kch is not 0.
int FindExaminee(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                 const std::string& ksh, const std::string& zwh, KS& examinee, int kch);

// Examinee number to stored result string; an examinee already in the map keeps its string.
using ResultMap = std::map<std::string, std::string>;
int GetTempScanData(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                    std::vector<KS>& examinees, std::vector<CScanLog>& logs, ResultMap& results);
int GetScanOmrStrings(std::string& error, int testh, const std::string& kmh, int ssh, ResultMap& results);
int GetScanOmrString(std::string& error, int testh, const std::string& kmh, const std::string& ksh,
                     std::string& omrstr);
int GetRoomOfExaminee(std::string& error, int testh, const std::string& kmh, const std::string& ksh,
                      SS& room);
int GetRoom(std::string& error, int testh, const std::string& kmh, int ssh, SS& room);
int GetSiteOfExaminee(std::string& error, int testh, const std::string& kmh, const std::string& ksh,
                      Kc& site);
int GetSiteOfSeat(std::string& error, int testh, const std::string& kmh, int ssh, int zwh, Kc& site);
// The sites with examinees of the subject, limited by the site code sxh (a code ending in "00"
// stands for its hundred codes) and the comma-separated site numbers kchs when given.
int GetSites(std::string& error, int testh, const std::string& kmh, const std::string& sxh,
             const std::string& kchs, std::vector<Kc>& sites);
// One row per room: room number, examinees, scanned, scanned absentees.
using RoomCount = std::array<std::string, 4>;
int GetScanCounts(std::string& error, int testh, const std::string& kmh, int kch, int& examinees,
                  int& scanned, std::vector<RoomCount>& rooms);
int GetClassRoster(std::string& error, int xxh, int xdh, int njh, int bjh, std::vector<KS>& students);
int GetHomeworkSets(std::string& error, int xxh, int xdh, int njh, int bjh, const std::string& kmh,
                    std::vector<TT>& sets);
// The server parameters of the confidential-number service and the image encryption. An output
// that no row sets keeps its value. The service's password is read past and not kept.
int GetSystemParams(std::string& error, int& useBmDb, std::string& bmHost, std::string& bmPath, int& bmPort,
                    std::string& bmUser, int& securityImage, std::string& securityKey);
int GetRoomStatus(std::string& error, int testh, const std::string& kmh, int ssh, int& scanned, int& status,
                  int& lockflag);
// With checkFlag 0 or more only the examinees with that check flag.
int GetCheckedExaminees(std::string& error, int testh, const std::string& kmh, int checkFlag,
                        std::vector<COmrCheckEntity>& examinees);
int GetSiteExamineeOmr(std::string& error, int testh, const std::string& kmh, int kch,
                       std::vector<KS>& examinees);
int GetExamShortName(std::string& error, int testh, std::string& jc);

// ---- Centre service ("/syxxcenter") ----------------------------------------------------------------------
int GetServiceCentre(std::string& error, int testh, CYxxCenter& centre);
int CentreBeginUpload(std::string& error, int testh, const std::string& kmh);
int CentreUploadFile(std::string& error, int testh, const std::string& kmh, const std::string& token,
                     const Sosfile& file);
// The stored page images of one examinee, in page order, as nameless entries.
int CentreDownloadPictures(std::string& error, int testh, const std::string& kmh, const std::string& ksh,
                           std::vector<Sosfile>& files);
int CentreSaveScanData(std::string& error, int testh, const std::string& kmh, int siteNo,
                       const std::string& batchNo, const std::vector<std::string>& imageNames,
                       std::string& token);

} // namespace WSClient
