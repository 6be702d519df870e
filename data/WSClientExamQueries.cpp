// Typed queries for subjects, cut blocks, scanners, rooms and examinees.
#include "common/CUtils.h"
#include "data/WSClientDetail.h"

namespace WSClient {

using namespace detail;

namespace {

// The names go out with the statement, and their number is the row width that RunStatements checks
// and ForEachRow steps by. ClipFromRow reads the cells by position, so a column added or moved
// here must change in both clip statements and in ClipFromRow too. With nine names, 18 cells make
// two rows.
const Cells kClipColumns = {"k.dth", "k.kno", "k.pageno", "k.x1",    "k.y1",
                            "k.x2",  "k.y2",  "k.xlen",   "k.fntype"};

// Blocks count only when their tkmzgcq row has cqtype 0 or 4. dth is sorted as a number, so 10
// comes after 9; pageno is sorted as the column stores it.
constexpr const char* kClipBlocks = "select k.dth, k.kno, k.pageno, k.x1, k.y1, k.x2, k.y2, k.xlen, k.fntype "
                                    "from tkmzgcqk k, tkmzgcq d "
                                    "where k.testh=d.testh and k.kmh=d.kmh and k.dth=d.dth "
                                    "and d.cqtype in (0,4) "
                                    "and k.testh=? and k.kmh=? order by to_number(k.dth), k.pageno, k.kno";
// Same columns and filter as kClipBlocks, so ClipFromRow serves both. The order differs: pageno is
// turned into a number, which puts page 10 after page 2 even if the column holds text.
constexpr const char* kSubjectClipBlocks =
    "select k.dth, k.kno, k.pageno, k.x1, k.y1, k.x2, k.y2, k.xlen,k.fntype "
    "from tkmzgcqk k, tkmzgcq d "
    "where k.testh=d.testh and k.kmh=d.kmh and k.dth=d.dth "
    "and d.cqtype in (0,4) "
    "and k.testh=? and k.kmh=? order by to_number(k.dth), "
    "to_number(k.pageno), k.kno";
constexpr const char* kScanners = "select scanerid, xh, mc, cj from TScaner order by scanerid";
// Without an order by, the row order is left to the database; kSubjectsByCode is the same query
// sorted by kmh.
constexpr const char* kSubjects = "select kmh, mc, dtkface from tkm where testh=?";
constexpr const char* kSubjectsByCode = "select kmh, mc, dtkface from tkm where testh=? order by kmh";
constexpr const char* kErrorTypes = "select tyname from tsmsbcwty";
constexpr const char* kRoomScanned =
    "select isscaned,sjnum0 from VScanRange where userid=? and testh=? and kmh=? "
    "and ssh=?";
// The where clause is left open and ends in a space, so that GetExamineeList can append its
// conditions and the order. The fifth column falls back to j.ksh when the examinee has no zkzh.
constexpr const char* kExamineeList = "select k.zwh, k.ksh, k.xm, k.abcard,nvl(j.zkzh,j.ksh), "
                                      "k.scanflag,k.qkflag,k.kganswer,k.ssh from TKssj k,tkscj j "
                                      "where k.testh=j.testh and k.ksh=j.ksh and k.testh=? and k.kmh=? ";
// This is only the front half of a statement: one of the two tails below must follow and brings
// the bind markers and the order. The left join keeps rooms without a tbatchscanss row; their
// status and lockflag are then null.
constexpr const char* kUserRooms =
    "select s.kch,s.ssh,s.xxh,x.mc as xxmc,s.sjnum0,s.isscaned,"
    "s.ssmc,s.sswz,s.scantime,b.status,b.lockflag from vscanrange s left join "
    "tbatchscanss b on "
    "b.testh=s.testh and b.kmh=s.kmh and b.ssh=s.ssh, txx x where s.XXH=x.xxh ";
// Both tails bind userid, testh and kmh in the same order, so GetUserRooms can pass one value list
// whichever it picks.
constexpr const char* kUserRoomsScanned = "and s.userid=? and s.testh=? and s.kmh=? and s.isscaned=1 "
                                          "order by s.isscaned,s.ssh,b.status,b.lockflag,s.kch,s.xxh";
constexpr const char* kUserRoomsAll = "and s.userid=? and s.testh=? and s.kmh=? "
                                      "order by s.isscaned,s.ssh,b.status,b.lockflag,s.kch,s.xxh";
// The first six columns are those of kUserRooms, which lets RoomFromRow read both; from the
// seventh on they differ. The join with vscanrange limits the rooms to those of the bound user.
constexpr const char* kTempScanRooms =
    "select t.kch,t.ssh,t.xxh,t.xxmc,t.sjnum0,t.isscaned,t.savetime,t.ssmc,t.sswz,t.status from "
    "(select s.testh,s.kmh,s.kch,t.ssh,s.xxh,x.mc as "
    "xxmc,s.sjnum0,s.isscaned,t.savetime,s.ssmc,s.sswz,t.status "
    "from ttmpscanss t,tsssm s,txx x "
    "where t.testh=s.testh and t.kmh=s.kmh and t.ssh=s.ssh and s.xxh=x.xxh "
    ") t, vscanrange r "
    "where t.testh=r.testh and t.kmh=r.kmh and t.ssh=r.ssh "
    "and r.userid=? and t.testh=? and t.kmh=? "
    "order by t.isscaned,t.xxh,t.ssh";
// The left join keeps an examinee who has no tscanomrdata row. The first nine columns follow
// kExamineeColumns and omrstr is the tenth. The text ends without a space, so each condition
// appended to it has to begin with one.
constexpr const char* kFindExaminee =
    "select k.zwh, k.ksh, k.xm, k.abcard, nvl(j.zkzh,j.ksh), k.scanflag,k.qkflag,k.kganswer,k.ssh,m.omrstr "
    "from TKssj k left join tscanomrdata m on k.testh=m.testh and k.kmh=m.kmh and k.ksh=m.ksh,tkscj j "
    "where k.testh=j.testh and k.ksh=j.ksh and k.testh=? and k.kmh=?";

// testh and kmh are not selected, so they come from the caller's arguments. r must point to nine
// readable cells, which ForEachRow grants by passing whole rows only.
CClips ClipFromRow(const std::string* r, int testh, const std::string& kmh) {
    CClips c;
    c.testh = testh;
    c.kmh = kmh;
    c.dth = r[0];
    c.kno = ToInt(r[1]);
    c.pageno = ToInt(r[2]);
    c.x1 = ToInt(r[3]);
    c.y1 = ToInt(r[4]);
    c.x2 = ToInt(r[5]);
    c.y2 = ToInt(r[6]);
    c.xlen = ToInt(r[7]);
    // The dot is put in front whatever the cell holds: "jpg" becomes ".jpg", and an empty cell
    // becomes a lone ".".
    c.fntype = "." + r[8];
    return c;
}

Km SubjectFromRow(const std::string* r, int testh) {
    Km k;
    k.testh = testh;
    k.kmh = r[0];
    k.mc = r[1];
    k.dtkface = ToInt(r[2]);
    return k;
}

const Cells kSubjectColumns = {"kmh", "mc", "dtkface"};

// The examinee row shared by the room lists and the single look-up: zwh, ksh, xm, abcard, zkzh,
// scanflag, qkflag, kganswer, ssh.
KS ExamineeFromRow(const std::string* r) {
    KS k;
    k.zwh = ToInt(r[0]);
    // The two numbers cross over: the database's k.ksh goes to ksh2, while ksh takes the fifth
    // cell, zkzh or its fallback. A row with ksh "1001" and zkzh "A77" gives ksh2 "1001" and ksh
    // "A77"; without a zkzh both are "1001".
    k.ksh2 = r[1];
    k.xm = r[2];
    k.ab = r[3];
    k.ksh = r[4];
    k.scanstatus = r[5];
    k.qkflag = r[6];
    k.kgstr1248 = r[7];
    // bh receives k.ssh, the room of the examinee.
    k.bh = ToInt(r[8]);
    return k;
}

// The order must stay that of ExamineeFromRow. FindExaminee copies this list and adds a tenth
// name, so a column inserted here also shifts the index it reads omrstr from.
const Cells kExamineeColumns = {"zwh",      "ksh",    "xm",       "abcard", "zkzh",
                                "scanflag", "qkflag", "kganswer", "ssh"};

// Reads the six leading cells that kUserRooms and kTempScanRooms have in common. The callers fill
// in the rest, because the seventh cell is ssmc in one and savetime in the other.
SS RoomFromRow(const std::string* r, int testh, const std::string& kmh) {
    SS s;
    s.testh = testh;
    s.kmh = kmh;
    s.kch = ToInt(r[0]);
    s.ssh = ToInt(r[1]);
    s.xxh = ToInt(r[2]);
    s.xxmc = r[3];
    s.sjnum0 = ToInt(r[4]);
    s.isscaned = ToInt(r[5]);
    return s;
}

} // namespace

// Rows are appended after a result of 1, so a failed call leaves clips as it was. An empty set
// also returns 1 and adds nothing.
int GetClipBlocks(std::string& error, int testh, const std::string& kmh, std::vector<CClips>& clips) {
    QuerySets sets;
    int rc = RunStatements(error, {QueryParam(kClipBlocks, {Str(testh), kmh}, kClipColumns)}, sets);
    if (rc != 1)
        return rc;
    // Indexing sets[0] needs no check: RunStatements returns 1 only when there is one set per
    // statement and each holds whole rows.
    ForEachRow(sets[0], kClipColumns.size(),
               [&](const std::string* r) { clips.push_back(ClipFromRow(r, testh, kmh)); });
    return 1;
}

int GetScanners(std::string& error, std::vector<CScaner>& scanners) {
    // One list gives both the names sent and the step through the cells, so the two cannot drift
    // apart.
    const Cells columns = {"scanerid", "xh", "mc", "cj"};
    QuerySets sets;
    int rc = RunStatements(error, {QueryParam(kScanners, {}, columns)}, sets);
    if (rc != 1)
        return rc;
    ForEachRow(sets[0], columns.size(), [&](const std::string* r) {
        CScaner s;
        s.scanerid = r[0];
        s.xh = r[1];
        s.mc = r[2];
        s.cj = r[3];
        scanners.push_back(std::move(s));
    });
    return 1;
}

int GetSubjects(std::string& error, int testh, std::vector<Km>& subjects) {
    QuerySets sets;
    int rc = RunStatements(error, {QueryParam(kSubjects, {Str(testh)}, kSubjectColumns)}, sets);
    if (rc != 1)
        return rc;
    ForEachRow(sets[0], kSubjectColumns.size(),
               [&](const std::string* r) { subjects.push_back(SubjectFromRow(r, testh)); });
    return 1;
}

int GetErrorTypeNames(std::string& error, std::vector<std::string>& names) {
    QuerySets sets;
    int rc = RunStatements(error, {QueryParam(kErrorTypes, {}, {"tyname"})}, sets);
    if (rc != 1)
        return rc;
    // With a single column each cell is a whole row, so the set can be appended as it stands.
    names.insert(names.end(), sets[0].begin(), sets[0].end());
    return 1;
}

int GetSubjectClipBlocks(std::string& error, int testh, const std::string& kmh, std::vector<CClips>& clips,
                         std::vector<Km>& subjects) {
    QuerySets sets;
    // Both statements travel in one request and their sets come back in the same order: sets[0]
    // holds the subjects of the whole testh, sets[1] the blocks of kmh alone. Swapping the
    // statements means swapping the readers below. If either set is malformed, neither list grows.
    int rc = RunStatements(error,
                           {QueryParam(kSubjectsByCode, {Str(testh)}, kSubjectColumns),
                            QueryParam(kSubjectClipBlocks, {Str(testh), kmh}, kClipColumns)},
                           sets);
    if (rc != 1)
        return rc;
    ForEachRow(sets[0], kSubjectColumns.size(),
               [&](const std::string* r) { subjects.push_back(SubjectFromRow(r, testh)); });
    ForEachRow(sets[1], kClipColumns.size(),
               [&](const std::string* r) { clips.push_back(ClipFromRow(r, testh, kmh)); });
    return 1;
}

int IsRoomScanned(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                  const std::string& ssh, int& scanned, int& sjnum0) {
    QuerySets sets;
    int rc = RunStatements(
        error, {QueryParam(kRoomScanned, {userid, Str(testh), kmh, ssh}, {"isscaned", "sjnum0"})}, sets);
    if (rc != 1)
        return rc;
    // Two cells are exactly one row. No row, or two rows with four cells, ends in -1 with scanned
    // and sjnum0 untouched.
    if (sets[0].size() != 2) {
        error = "试室" + ssh + " 不存在!";
        return -1;
    }
    scanned = ToInt(sets[0][0]);
    sjnum0 = ToInt(sets[0][1]);
    return 1;
}

// Builds the statement piece by piece for the shorter list calls below. Values are bound by
// position, so each piece with a "?" pushes its value at the same moment, and a new condition must
// do likewise.
int GetExamineeList(std::string& error, int testh, const std::string& kmh, int kch, const std::string& ssh,
                    ExamineeFilter filter, const std::string& nameText, std::vector<KS>& examinees) {
    std::string sql = kExamineeList;
    Cells values = {Str(testh), kmh};
    // A kch of 0 or less means no restriction, which is what the calls below pass.
    if (kch > 0) {
        sql += "and k.kch=? ";
        values.push_back(Str(kch));
    }
    // Both an empty ssh and "0" stand for every room.
    if (!ssh.empty() && ssh != "0") {
        sql += "and k.ssh=? ";
        values.push_back(ssh);
    }
    switch (filter) {
    case ExamineeFilter::None:
        break;
    case ExamineeFilter::Scanned:
        sql += " and k.scanflag=1";
        break;
    case ExamineeFilter::NotScanned:
        sql += " and k.scanflag=0";
        break;
    // Needs both flags, while Absent below looks at qkflag alone and so includes examinees who
    // were not scanned.
    case ExamineeFilter::AbsentScanned:
        sql += " and k.scanflag=1 and k.qkflag=1";
        break;
    case ExamineeFilter::Absent:
        sql += " and k.qkflag=1";
        break;
    case ExamineeFilter::NameContains:
        sql += " and k.xm like ?";
        // The percent signs are part of the bound value, so the text may stand anywhere in the
        // name. An empty nameText gives "%%", which matches every name that is not null.
        values.push_back("%" + nameText + "%");
        break;
    }
    // The order has to come after the last condition. With kch 0, ssh "12" and Scanned, the added
    // text asks for k.ssh=? and k.scanflag=1, and the values are testh, kmh and "12".
    sql += " order by k.zwh";
    QuerySets sets;
    int rc = RunStatements(error, {QueryParam(sql, values, kExamineeColumns)}, sets);
    if (rc != 1)
        return rc;
    ForEachRow(sets[0], kExamineeColumns.size(),
               [&](const std::string* r) { examinees.push_back(ExamineeFromRow(r)); });
    return 1;
}

int GetRoomExaminees(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                     std::vector<KS>& examinees) {
    return GetExamineeList(error, testh, kmh, 0, ssh, ExamineeFilter::None, "", examinees);
}

int GetScannedExaminees(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                        std::vector<KS>& examinees) {
    return GetExamineeList(error, testh, kmh, 0, ssh, ExamineeFilter::Scanned, "", examinees);
}

int GetUnscannedExaminees(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                          std::vector<KS>& examinees) {
    return GetExamineeList(error, testh, kmh, 0, ssh, ExamineeFilter::NotScanned, "", examinees);
}

int GetAbsentScannedExaminees(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                              std::vector<KS>& examinees) {
    return GetExamineeList(error, testh, kmh, 0, ssh, ExamineeFilter::AbsentScanned, "", examinees);
}

int GetRoomExamineesBy(std::string& error, int testh, const std::string& kmh, const std::string& nameText,
                       std::vector<KS>& examinees) {
    // The empty ssh makes the name search run over all rooms of the subject.
    return GetExamineeList(error, testh, kmh, 0, "", ExamineeFilter::NameContains, nameText, examinees);
}

int GetUserRooms(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                 std::vector<SS>& rooms, const std::string& mode) {
    const Cells columns = {"kch",  "ssh",  "xxh",      "xxmc",   "sjnum0",  "isscaned",
                           "ssmc", "sswz", "scantime", "status", "lockflag"};
    // Only the exact text "scaned" picks the scanned rooms; another mode, the empty one included,
    // lists them all.
    std::string sql = std::string(kUserRooms) + (mode == "scaned" ? kUserRoomsScanned : kUserRoomsAll);
    QuerySets sets;
    int rc = RunStatements(error, {QueryParam(sql, {userid, Str(testh), kmh}, columns)}, sets);
    if (rc != 1)
        return rc;
    ForEachRow(sets[0], columns.size(), [&](const std::string* r) {
        SS s = RoomFromRow(r, testh, kmh);
        s.ssmc = r[6];
        s.sswz = r[7];
        s.scantime = r[8];
        // A room without a batch row has nothing in these two columns, and an empty cell reads as
        // 0, the same as a stored 0.
        s.status = ToInt(r[9]);
        s.lockflag = ToInt(r[10]);
        rooms.push_back(std::move(s));
    });
    return 1;
}

int GetTempScanRooms(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                     std::vector<SS>& rooms) {
    const Cells columns = {"kch",      "ssh",      "xxh",  "xxmc", "sjnum0",
                           "isscaned", "savetime", "ssmc", "sswz", "status"};
    QuerySets sets;
    int rc = RunStatements(error, {QueryParam(kTempScanRooms, {userid, Str(testh), kmh}, columns)}, sets);
    if (rc != 1)
        return rc;
    ForEachRow(sets[0], columns.size(), [&](const std::string* r) {
        SS s = RoomFromRow(r, testh, kmh);
        // scantime holds the time the stash was saved here, not the scan time that GetUserRooms
        // puts there. This statement has no lockflag, so that field is not filled.
        s.scantime = r[6];
        s.ssmc = r[7];
        s.sswz = r[8];
        s.tmpStatus = ToInt(r[9]); // the stash status, not the batch status
        rooms.push_back(std::move(s));
    });
    return 1;
}

int FindExaminee(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                 const std::string& ksh, const std::string& zwh, KS& examinee, int kch) {
    if (zwh.empty() && ksh.empty()) {
        error = "考生号和座位号都为空!";
        return -1;
    }
    std::string sql = kFindExaminee;
    Cells values = {Str(testh), kmh};
    if (!ssh.empty()) {
        sql += " and k.ssh=?";
        values.push_back(ssh);
    }
    // The seat number wins when both are given; ksh is then used for the error text alone. A ksh
    // is compared with j.zkzh, not with k.ksh.
    if (!zwh.empty()) {
        sql += " and k.zwh=?";
        values.push_back(zwh);
    } else {
        sql += " and j.zkzh=?";
        values.push_back(ksh);
    }
    if (kch != 0) {
        sql += " and k.kch=?";
        values.push_back(Str(kch));
    }
    // The shared list is copied because omrstr is selected by this look-up only.
    Cells columns = kExamineeColumns;
    columns.push_back("omrstr");
    QuerySets sets;
    int rc = RunStatements(error, {QueryParam(sql, values, columns)}, sets);
    if (rc != 1)
        return rc;
    // Ten cells are the one examinee wanted. No cells give the "不存在" text, and 20 cells, two
    // examinees, give the one about several records.
    if (sets[0].size() != columns.size()) {
        error = "考生资料 " + kmh + " " + ssh + " " + (ksh.empty() ? zwh : ksh) +
                (sets[0].size() > columns.size() ? " 返回多个考生记录(相同准考证号)!" : " 不存在!");
        return -1;
    }
    KS found = ExamineeFromRow(sets[0].data());
    found.omrstr = sets[0][9];
    // The caller's record is written last, so a look-up that fails leaves it unchanged.
    examinee = std::move(found);
    return 1;
}

} // namespace WSClient
