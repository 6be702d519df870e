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

#include "common/BJ.h"
#include "common/CClips.h"
#include "common/CScanLog.h"
#include "common/CScaner.h"
#include "common/CUser.h"
#include "common/CYxxCenter.h"
#include "common/KS.h"
#include "common/Kc.h"
#include "common/Km.h"
#include "common/NJ.h"
#include "common/QueryParam.h"
#include "common/SS.h"
#include "common/Sosfile.h"
#include "common/TT.h"
#include "common/XQ.h"
#include "data/CHttpUtils.h"
#include "data/COmrCheckEntity.h"
#include "data/COmrCheckTj.h"
#include "data/OMRForm.h"

#include <array>
#include <map>
#include <span>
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

// Absent: marked absent, whether scanned or not.
enum class ExamineeFilter { None, Scanned, NotScanned, AbsentScanned, NameContains, Absent };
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

// ---- Room batch and room status ------------------------------------------------------------------
// The room state the server keeps besides the results: batch scan and lock, stash, check. The
// three calls that hand out a room write it only on result 1.
int SaveBatchScanRoom(std::string& error, int testh, const std::string& kmh, int room,
                      const std::string& templateName, int imageCount, const std::string& note,
                      const std::string& userid);
int BatchGetRoom(std::string& error, const std::string& userid, int testh, const std::string& kmh, int& room);
int BatchUnlockRoom(std::string& error, int testh, const std::string& kmh, int room);
// finished: 1 after the room's results were saved, 0 after they were stashed.
int BatchFinishRoom(std::string& error, int testh, const std::string& kmh, const std::string& room,
                    int finished);
int GetTempScanRoom(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                    int& room);
int ResetTempScanRoom(std::string& error, int testh, const std::string& kmh, int room);
int GetCheckRoom(std::string& error, const std::string& userid, int testh, const std::string& kmh, int& room);
int SaveCheckRoom(std::string& error, int testh, const std::string& kmh, int room);

// The note of "/batchScanSS": the batch room screen sends its image count, the exam-room screen
// kBatchScanAndRecognise with the count 0.
std::string BatchScanNote(int imageCount);
inline constexpr const char* kBatchScanAndRecognise = "批扫并识别";

// What a call that hands out a room answered. A dead server or a refused request is Failed, never
// Empty: a caller that waits for rooms must not mistake an outage for an empty queue.
enum class RoomHandOut { Room, Empty, Failed };
// "/sgettmpscanss": -101, or result 1 with no room, means no stashed room is left.
RoomHandOut TempScanRoomAnswer(int code, int room);
// "/sbatchgetss": result 1 with no room means none is waiting.
RoomHandOut BatchRoomAnswer(int code, int room);
// "/sgetcheckss": the server says "none left" with a code of its own, so every code but 1 and
// -12 is read as empty; result 1 with no room as well.
RoomHandOut CheckRoomAnswer(int code, int room);
inline constexpr int kNoTempScanRoomCode = -101;
inline constexpr const char* kNoTempScanRoom = "已没有暂存的试室!";
inline constexpr const char* kTempScanRoomFailed = "获取随机暂存试室失败!\n";
inline constexpr const char* kNoCheckRoom = "您已没有未检查的试室";

// ---- Result saves --------------------------------------------------------------------------------
// Each sends the examinee rows, the scan anomaly entries and the result strings (in key order) of
// a room as they are handed in; nothing the caller holds is changed but the out-parameters.
// The final save of a room; presentCount is the number of rows whose qkflag is "0".
int SaveScanBatch(std::string& error, const CUser& user, int presentCount, const std::string& roomNo,
                  const std::vector<KS>& examinees, const std::vector<CScanLog>& logs,
                  const ResultMap& results);
// The save of re-scanned examinees. Every row carries its own room number; roomNo is what the
// database form of this save binds, the request does not carry it.
int SaveRescan(std::string& error, const CUser& user, const std::string& roomNo,
               const std::vector<KS>& examinees, const std::vector<CScanLog>& logs, const ResultMap& results);
// The save of an exam-site scan batch; extra is the server's number after result 1.
int SaveSiteScan(std::string& error, int& extra, const CUser& user, const std::vector<KS>& examinees,
                 const std::vector<CScanLog>& logs, const ResultMap& results);
// The stash of a room that is not finished.
int SaveTempScanData(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                     const std::string& roomNo, const std::vector<KS>& examinees,
                     const std::vector<CScanLog>& logs, const ResultMap& results);

// ---- Uploads and homework ------------------------------------------------------------------------
// A configuration, template, cut-definition or deskew file of the subject ("/supload") and a blank
// answer-card image ("/suploaddtk"). The server's text is read only with a refusal.
int UploadImage(std::string& error, const std::string& templateName, int testh, const std::string& kmh,
                const std::string& fileName, std::span<const unsigned char> bytes);
int UploadAnswerCardImage(std::string& error, const std::string& templateName, int testh,
                          const std::string& kmh, const std::string& fileName,
                          std::span<const unsigned char> bytes);
// The page images of one examinee, each with its name.
int UploadExamineeImages(std::string& error, int testh, const std::string& kmh, const std::string& ksh,
                         const std::vector<Sosfile>& files);
// Asks the server to queue the images of these examinees for the image upload system.
int UploadExamineePicture(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                          const std::vector<std::string>& kshs);
// Examinee rows of a screen's list, demonstration mode only: ksh, zwh, bh of each.
int SaveExamineeSheets(std::string& error, int testh, const std::string& kmh, const std::vector<KS>& rows);
// A class's homework results: per student ksh, scanschedule, scanstatus, kgstr, msg, kgstr1248, omrstr.
int SaveHomework(std::string& error, const std::string& userid, int xxh, int xdh, int njh, int bjh,
                 const std::string& kmh, const std::string& tth, const std::vector<KS>& rows);
// One student's homework card images; names carry the kind of image as a prefix.
int UploadHomework(std::string& error, int sxh, int xxh, int xdh, int njh, int bjh, const std::string& kmh,
                   const std::string& tth, const std::string& ksh, const std::vector<Sosfile>& files);
inline constexpr const char* kHomeworkCardPrefix = "zyk:"; // the whole card
inline constexpr const char* kHomeworkCropPrefix = "cqk:"; // one question cut from it
// The teacher's context: sxh, xxh, kmh, njh, bjh and tth of the question set, then the subjects,
// terms, grades and classes the teacher may choose from (appended).
int GetTeacherInfo(std::string& error, const std::string& userid, TT& questionSet, std::vector<Km>& subjects,
                   std::vector<XQ>& terms, std::vector<NJ>& grades, std::vector<BJ>& classes);

// ---- Check and answer keys -----------------------------------------------------------------------
// Check state codes of omrcheckflag and the check-state filter; -1 in a filter means any.
inline constexpr int kCheckAny = -1;
inline constexpr int kCheckNone = 0;
inline constexpr int kCheckBusy = 9;
inline constexpr int kCheckNoProblem = 11;
inline constexpr int kCheckProblem = 12;
inline constexpr int kCheckModified = 19;

// The examinees matching the check screen's filters (-1 for any in scanned, checkState, absent).
int QueryCheckExaminees(std::string& error, int testh, const std::string& kmh, int room, int scanned,
                        int checkState, int absent, bool withBlanks, bool multipleInSingle, int maximum,
                        std::vector<COmrCheckEntity>& rows);
// The next batch to check; each row's extra text goes into texts under its ksh (the first kept).
int GetCheckBatch(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                  int batchSize, std::vector<COmrCheckEntity>& rows,
                  std::map<std::string, std::string>& texts);
// Marks an examinee checked. outcome 1 means the mark was stored; another outcome with result 1
// is a refusal of the mark itself.
int SetOmrCheckResult(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                      const std::string& ksh, bool withoutProblem, const std::string& note, int& outcome);
// Stores a corrected result; card is "A", "B", "AB" or empty (see CheckCardText).
int UpdateOmrResult(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                    const std::string& ksh, int absent, const std::string& card, const std::string& answers,
                    double& first, double& second);
// The card text of the check screen's card choice: entries 0, 1, 2 are "A", "B", "AB"; any other
// entry, or none (-1), is the empty text.
std::string CheckCardText(int entry);
// A statistics reply with the count 0 leaves stats as it was.
int GetCheckStatistics(std::string& error, int testh, const std::string& kmh, COmrCheckTj& stats);
// answers: the sheet's objective answers in question order joined by "," (CUtils::JoinGroupAnswers).
int SaveObjectiveAnswers(std::string& error, int testh, const std::string& kmh, const std::string& card,
                         const std::string& answers);
int CalcObjectiveScores(std::string& error, std::string& score, int testh, const std::string& kmh,
                        const std::string& card, const std::string& answers);
// The batch recognition panel's rows: ksh2, scanstatus, qkflag, ab, msg, kgstr, kgstr1248, omrstr.
int SaveExamineeOmr(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                    const std::vector<KS>& rows);

} // namespace WSClient
