// Feeds arbitrary bytes as the server's reply to every WSClient call: the HTTP layer is replaced by
// the fuzz data (this target defines HttpSession itself, so the real one is not linked). The first
// byte picks the call, the rest is the reply body, given with status 200 to every request the call
// makes. Whatever the server sends, a call must give a result and never crash, hang or allocate
// for sizes the reply merely declares.
#include "data/WSClient.h"
#include "platform/http/HttpSession.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

// A view into the fuzzer's own buffer, not a copy: it is valid only while LLVMFuzzerTestOneInput
// runs and must be set there before a call is made, because Post reads it.
std::span<const unsigned char> g_reply;

} // namespace

// Looks at none of the request and always succeeds, so the error text stays untouched and the
// failure paths of the transport are not exercised here. A call that posts several times gets the
// same bytes from the start each time.
bool HttpSession::Post(const std::string&, const std::vector<std::string>&, std::span<const unsigned char>,
                       const HttpOptions&, HttpReply& reply, std::string&) {
    reply.status = 200;
    // Copies the bytes, replacing any earlier body, so the caller owns its reply and may change it
    // without touching the fuzzer's input, which must stay constant.
    reply.body.assign(g_reply.begin(), g_reply.end());
    return true;
}

// Needed because the real HttpSession is not linked. The bool is ignored and the scheme is fixed,
// which is harmless here: Post opens no connection.
std::string HttpSession::MakeUrl(bool, const std::string& host, int port, const std::string& target) {
    return "http://" + host + ":" + std::to_string(port) + target;
}

namespace {

using namespace WSClient;

// Typical arguments; what is sent does not matter to the reply readers.
const std::string kUser = "u1";
// These constants have static storage, so the lambdas below can use them without capturing
// anything.
const std::string kKmh = "01";
const std::string kSsh = "101";
const std::string kKsh = "20123456789";

// One row with only ksh filled in and the other fields as KS constructs them. It gives the saving
// calls a list that is not empty, under the same number the single-examinee calls use.
std::vector<KS> SomeExaminees() {
    KS a;
    a.ksh = kKsh;
    return {a};
}

using Calls = std::vector<std::function<void(std::string&)>>;

// The position in this list is what the first input byte selects, so inserting, removing or
// reordering entries makes saved inputs reach other calls. Even appending changes the modulo for
// larger bytes. More than 256 entries could not all be reached by one byte.
Calls MakeCalls() {
    return {
        [](std::string& e) {
            // As in the other entries, the outputs are locals made anew for each run, so nothing
            // read from one input is still in them for the next.
            CUser user;
            Km km;
            std::vector<Sosfile> files;
            OMRFormMap forms;
            LoginWithPassword(e, kUser, "pw", user, km, files, forms);
        },
        [](std::string& e) {
            CUser user;
            Km km;
            std::vector<Sosfile> files;
            OMRFormMap forms;
            LoginWithSso(e, "ticket", user, km, files, forms);
        },
        [](std::string&) { Logout(); },
        [](std::string& e) { ChangePassword(e, kUser, "a", "b"); },
        [](std::string& e) {
            std::vector<Sosfile> files;
            PullFiles(e, "s1", 1, kKmh, files);
        },
        [](std::string& e) {
            QuerySets sets;
            // One default QueryParam, so that the list of queries is not empty.
            Query(e, {QueryParam()}, sets);
        },
        [](std::string& e) {
            std::vector<CClips> clips;
            GetClipBlocks(e, 1, kKmh, clips);
        },
        [](std::string& e) {
            std::vector<CScaner> scanners;
            GetScanners(e, scanners);
        },
        [](std::string& e) {
            std::vector<Km> subjects;
            GetSubjects(e, 1, subjects);
        },
        [](std::string& e) {
            std::vector<std::string> names;
            GetErrorTypeNames(e, names);
        },
        [](std::string& e) {
            std::vector<CClips> clips;
            std::vector<Km> subjects;
            GetSubjectClipBlocks(e, 1, kKmh, clips, subjects);
        },
        [](std::string& e) {
            // Set to 0 so that the values are defined even if the call returns without storing
            // them.
            int scanned = 0, count = 0;
            IsRoomScanned(e, kUser, 1, kKmh, kSsh, scanned, count);
        },
        [](std::string& e) {
            std::vector<KS> rows;
            // The search text is deliberately outside ASCII, unlike most arguments here, so the
            // request side also handles a multi-byte character.
            GetExamineeList(e, 1, kKmh, 3, kSsh, ExamineeFilter::NameContains, "王", rows);
        },
        [](std::string& e) {
            std::vector<KS> rows;
            GetRoomExaminees(e, 1, kKmh, kSsh, rows);
        },
        [](std::string& e) {
            std::vector<KS> rows;
            GetScannedExaminees(e, 1, kKmh, kSsh, rows);
        },
        [](std::string& e) {
            std::vector<KS> rows;
            GetUnscannedExaminees(e, 1, kKmh, kSsh, rows);
        },
        [](std::string& e) {
            std::vector<KS> rows;
            GetAbsentScannedExaminees(e, 1, kKmh, kSsh, rows);
        },
        [](std::string& e) {
            std::vector<KS> rows;
            GetRoomExamineesBy(e, 1, kKmh, "王", rows);
        },
        [](std::string& e) {
            std::vector<SS> rooms;
            GetUserRooms(e, kUser, 1, kKmh, rooms, "scaned");
        },
        [](std::string& e) {
            std::vector<SS> rooms;
            GetTempScanRooms(e, kUser, 1, kKmh, rooms);
        },
        [](std::string& e) {
            KS row;
            FindExaminee(e, 1, kKmh, kSsh, kKsh, "", row, 0);
        },
        [](std::string& e) {
            std::vector<KS> rows;
            std::vector<CScanLog> logs;
            ResultMap results;
            GetTempScanData(e, 1, kKmh, kSsh, rows, logs, results);
        },
        [](std::string& e) {
            ResultMap results;
            GetScanOmrStrings(e, 1, kKmh, 101, results);
        },
        [](std::string& e) {
            std::string omr;
            GetScanOmrString(e, 1, kKmh, kKsh, omr);
        },
        [](std::string& e) {
            SS room;
            GetRoomOfExaminee(e, 1, kKmh, kKsh, room);
        },
        [](std::string& e) {
            SS room;
            GetRoom(e, 1, kKmh, 101, room);
        },
        [](std::string& e) {
            Kc site;
            GetSiteOfExaminee(e, 1, kKmh, kKsh, site);
        },
        [](std::string& e) {
            Kc site;
            GetSiteOfSeat(e, 1, kKmh, 101, 1, site);
        },
        [](std::string& e) {
            std::vector<Kc> sites;
            GetSites(e, 1, kKmh, "0100", "1,2", sites);
        },
        [](std::string& e) {
            int examinees = 0, scanned = 0;
            std::vector<RoomCount> rooms;
            GetScanCounts(e, 1, kKmh, 1, examinees, scanned, rooms);
        },
        [](std::string& e) {
            std::vector<KS> rows;
            GetClassRoster(e, 1, 2, 3, 4, rows);
        },
        [](std::string& e) {
            std::vector<TT> sets;
            GetHomeworkSets(e, 1, 2, 3, 4, kKmh, sets);
        },
        [](std::string& e) {
            int useBmDb = 0, bmPort = 0, securityImage = 0;
            std::string host, path, user, key;
            GetSystemParams(e, useBmDb, host, path, bmPort, user, securityImage, key);
        },
        [](std::string& e) {
            int scanned = 0, status = 0, lock = 0;
            GetRoomStatus(e, 1, kKmh, 101, scanned, status, lock);
        },
        [](std::string& e) {
            std::vector<COmrCheckEntity> rows;
            GetCheckedExaminees(e, 1, kKmh, 0, rows);
        },
        [](std::string& e) {
            std::vector<KS> rows;
            GetSiteExamineeOmr(e, 1, kKmh, 1, rows);
        },
        [](std::string& e) {
            std::string jc;
            GetExamShortName(e, 1, jc);
        },
        [](std::string& e) {
            CYxxCenter centre;
            GetServiceCentre(e, 1, centre);
        },
        [](std::string& e) { CentreBeginUpload(e, 1, kKmh); },
        [](std::string& e) { CentreUploadFile(e, 1, kKmh, "t", Sosfile()); },
        [](std::string& e) {
            std::vector<Sosfile> files;
            CentreDownloadPictures(e, 1, kKmh, kKsh, files);
        },
        [](std::string& e) {
            std::string token;
            CentreSaveScanData(e, 1, kKmh, 1, "b1", {"a.jpg"}, token);
        },
        [](std::string& e) { SaveBatchScanRoom(e, 1, kKmh, 101, "t", 2, BatchScanNote(2), kUser); },
        [](std::string& e) {
            int room = 0;
            BatchGetRoom(e, kUser, 1, kKmh, room);
        },
        [](std::string& e) { BatchUnlockRoom(e, 1, kKmh, 101); },
        [](std::string& e) { BatchFinishRoom(e, 1, kKmh, kSsh, 1); },
        [](std::string& e) {
            int room = 0;
            GetTempScanRoom(e, kUser, 1, kKmh, room);
        },
        [](std::string& e) { ResetTempScanRoom(e, 1, kKmh, 101); },
        [](std::string& e) {
            int room = 0;
            GetCheckRoom(e, kUser, 1, kKmh, room);
        },
        [](std::string& e) { SaveCheckRoom(e, 1, kKmh, 101); },
        [](std::string& e) {
            // The last argument holds one entry under the same number as the only row. SaveRescan
            // below passes empty braces in that place, so a filled and an empty argument are both
            // tried.
            SaveScanBatch(e, CUser(), 1, kSsh, SomeExaminees(), {}, {{kKsh, "r"}});
        },
        [](std::string& e) { SaveRescan(e, CUser(), kSsh, SomeExaminees(), {}, {}); },
        [](std::string& e) {
            int extra = 0;
            SaveSiteScan(e, extra, CUser(), SomeExaminees(), {}, {});
        },
        [](std::string& e) { SaveTempScanData(e, kUser, 1, kKmh, kSsh, SomeExaminees(), {}, {}); },
        [](std::string& e) {
            // The array must outlive the call, which takes the bytes as a view; as a local of the
            // lambda it does.
            const unsigned char bytes[] = {1, 2, 3};
            UploadImage(e, "t", 1, kKmh, "a.xml", bytes);
        },
        [](std::string& e) {
            const unsigned char bytes[] = {1, 2, 3};
            UploadAnswerCardImage(e, "t", 1, kKmh, "a.jpg", bytes);
        },
        [](std::string& e) { UploadExamineeImages(e, 1, kKmh, kKsh, {Sosfile()}); },
        [](std::string& e) { UploadExamineePicture(e, kUser, 1, kKmh, {kKsh}); },
        [](std::string& e) { SaveExamineeSheets(e, 1, kKmh, SomeExaminees()); },
        [](std::string& e) { SaveHomework(e, kUser, 1, 2, 3, 4, kKmh, "t1", SomeExaminees()); },
        [](std::string& e) { UploadHomework(e, 1, 2, 3, 4, 5, kKmh, "t1", kKsh, {Sosfile()}); },
        [](std::string& e) {
            TT set;
            std::vector<Km> subjects;
            std::vector<XQ> terms;
            std::vector<NJ> grades;
            std::vector<BJ> classes;
            GetTeacherInfo(e, kUser, set, subjects, terms, grades, classes);
        },
        [](std::string& e) {
            std::vector<COmrCheckEntity> rows;
            QueryCheckExaminees(e, 1, kKmh, 101, -1, -1, -1, true, true, 100, rows);
        },
        [](std::string& e) {
            std::vector<COmrCheckEntity> rows;
            std::map<std::string, std::string> texts;
            GetCheckBatch(e, kUser, 1, kKmh, 10, rows, texts);
        },
        [](std::string& e) {
            int outcome = 0;
            SetOmrCheckResult(e, kUser, 1, kKmh, kKsh, true, "", outcome);
        },
        [](std::string& e) {
            double first = 0, second = 0;
            UpdateOmrResult(e, kUser, 1, kKmh, kKsh, 0, "A", "A,B", first, second);
        },
        [](std::string& e) {
            COmrCheckTj stats;
            GetCheckStatistics(e, 1, kKmh, stats);
        },
        [](std::string& e) { SaveObjectiveAnswers(e, 1, kKmh, "A", "A,B"); },
        [](std::string& e) {
            std::string score;
            // As with SaveSiteScan, the output comes right after the error text, before the
            // inputs.
            CalcObjectiveScores(e, score, 1, kKmh, "A", "A,B");
        },
        [](std::string& e) { SaveExamineeOmr(e, kUser, 1, kKmh, SomeExaminees()); },
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first input only and then reused. This is sound because the entries capture
    // nothing and keep no state between runs.
    static const Calls calls = MakeCalls();
    // An empty input has no byte to pick a call with, and size - 1 below would wrap round to a
    // huge length.
    if (size < 1)
        return 0;
    // An input of one byte is valid and gives an empty reply body.
    g_reply = std::span<const unsigned char>(data + 1, size - 1);
    std::string error;
    // With the 70 entries above, byte 72 gives 72 % 70 = 2, the Logout entry, and bytes 0, 70, 140
    // and 210 all give the first login. The call's own result is dropped, since success and
    // refusal are both acceptable. Nothing is caught here, so an exception leaving a call ends the
    // process and is reported as a crash.
    calls[data[0] % calls.size()](error);
    // The session id is kept by WSClient outside any single call. Clearing it after each input
    // stops one a login may have stored from reaching the next input, so that a finding can be
    // reproduced from its own bytes alone.
    WSClient::SetSessionId("");
    return 0;
}
