// Typed queries for stashed and stored scan data, rooms and sites of examinees, scan counts,
// homework rosters, the server parameters and the re-check lists.
#include "common/CUtils.h"
#include "data/WSClientDetail.h"

#include <fmt/format.h>

#include <charconv>
#include <iterator>

namespace WSClient {

using namespace detail;

namespace {

// Whether the number a cell begins with (as ToInt reads it) fits an int; a cell without a number
// does (it reads as 0).
bool NumberFitsInt(const std::string& cell) {
    // from_chars accepts neither leading blanks nor a plus sign, while atoi accepts both, so they
    // are skipped first to make the two read the same number.
    std::size_t i = 0;
    while (i < cell.size() && (cell[i] == ' ' || cell[i] == '\t'))
        ++i;
    if (i < cell.size() && cell[i] == '+')
        ++i;
    int value = 0;
    // Only the range error counts. "2147483647" and "12abc" fit and "2147483648" does not; an
    // empty cell gives a different error and passes.
    return std::from_chars(cell.data() + i, cell.data() + cell.size(), value).ec !=
           std::errc::result_out_of_range;
}

// The stash keeps the zkzh in its ksh column, hence the join on j.zkzh; the last column brings
// back the database's own ksh. testh and ssh are compared as text through to_char, and the seats
// are sorted as numbers.
constexpr const char* kTempScanExaminees =
    "select t.zwh,t.ksh,t.xm,t.ab,t.kgstr,t.qkflag,t.scanstatus,t.scanschedule,t.kgstr1248,t.msg,t.bh,j.ksh "
    "from TTmpScanData t, tkscj j, tkssj s "
    "where t.testh=to_char(s.testh) and t.kmh=s.kmh and t.ssh=to_char(s.ssh) and s.testh=j.testh and "
    "s.ksh=j.ksh "
    "and t.ksh=j.zkzh "
    "and t.testh=? and t.kmh=? and t.ssh=? order by to_number(t.zwh)";
// Binds testh, kmh and ssh like the statements before and after it, so GetTempScanData can use one
// value list for the three.
constexpr const char* kTempScanLogs = "select ksh,pageno,ty,note,fn,overfn from TTMPSCANABNORMITYLOG "
                                      "\t\twhere testh=? and kmh=? and ssh=?";
constexpr const char* kTempScanResults =
    "select ksh,omrstr from TTmpScanOmrData \t\twhere testh=? and kmh=? and ssh=?";
// The room is matched through tkssj, so a stored string without an examinee row there is not
// returned.
constexpr const char* kScanOmrStrings = "select s.ksh,s.omrstr from TScanOmrData s, tkssj k "
                                        "\t\twhere s.testh=k.testh and s.kmh=k.kmh and s.ksh=k.ksh and "
                                        "\t\tk.testh=? and k.kmh=? and k.ssh=?";
constexpr const char* kScanOmrString =
    "select s.omrstr from TScanOmrData s \t\twhere s.testh=? and s.kmh=? and s.ksh=?";
// The examinee is looked up by c.zkzh, so that is the number a caller has to hand in as ksh.
constexpr const char* kRoomOfExaminee =
    "select m.ssh,m.isscaned,m.sjnum0,x.mc from tsssm m, tkssj k, tkscj c, txx x "
    "\t\twhere m.testh=k.testh and m.kmh=k.kmh and m.ssh=k.ssh and k.xxh=x.xxh "
    "\t\tand k.testh=c.testh and k.ksh=c.ksh "
    "\t\tand m.testh=? and m.kmh=? and c.zkzh=?";
constexpr const char* kRoom = "select m.ssh,m.isscaned,m.sjnum0,x.mc from tsssm m, txx x "
                              "\t\twhere m.xxh=x.xxh and m.testh=? and m.kmh=? and m.ssh=?";
// The site is the txx row whose xxh equals the examinee's kch, whereas kSites below goes through
// s.xxh.
constexpr const char* kSiteOfExaminee = "select x.xxh,x.mc,x.jc,x.sxh from txx x,tkssj s, tkscj c "
                                        "\t\twhere s.testh=c.testh and s.ksh=c.ksh and s.kch=x.xxh "
                                        "\t\tand s.testh=? and s.kmh=? and c.zkzh=?";
constexpr const char* kSiteOfSeat = "select x.xxh,x.mc,x.jc,x.sxh from txx x,tkssj s "
                                    "\t\twhere s.kch=x.xxh and s.testh=? and s.kmh=? and s.ssh=? and s.zwh=?";
// The exists test lists a txx row once, however many examinees belong to it; a plain join would
// repeat it for each of them. GetSites appends its conditions and the order.
constexpr const char* kSites =
    "select x.xxh,x.mc,x.jc,x.sxh from txx x "
    "\t\t\t\t  where exists (select s.xxh from tkssj s where s.testh=? and s.kmh=? and "
    "s.xxh=x.xxh)";
// Without a group by this yields one row even when no examinee matches; the count is then 0 and
// the sum is null.
constexpr const char* kSiteCount =
    "select count(1) as ksnum, sum(case when s.scanflag=1 then 1 else 0 end) as "
    "scannum from tkssj s \t\t\t\t\twhere s.testh=? and s.kmh=? and s.kch=?";
// Grouping means that a room without examinees has no row at all. qknum counts absent examinees
// only if they are scanned too.
constexpr const char* kRoomCounts =
    "select s.ssh,count(1) as ksnum, "
    "\t\t\tsum(case when s.scanflag=1 then 1 else 0 end) as scannum, "
    "\t\t\tsum(case when s.scanflag=1 and s.qkflag=1 then 1 else 0 end) as qknum "
    "\t\t\tfrom tkssj s where s.testh=? and s.kmh=? and s.kch=? "
    "\t\t\tgroup by s.ssh \t\t\torder by s.ssh";
constexpr const char* kClassRoster = "select b.zwh,k.ksh,k.xm from tks k,tksbj b "
                                     "\t\twhere k.ksh=b.ksh and k.xxh=? and b.xdh=? and b.njh=? and b.bjh=? "
                                     "\t\torder by b.zwh,k.ksh";
constexpr const char* kHomeworkSets =
    "select tth,mc,sts,lb,smzt,smsj from zy_zytt where xxh=? and xdh=? and njh=? "
    "and bjh=? and kmh=? order by tth desc";
constexpr const char* kSystemParams =
    "select fitem,fvalue from tsysparam where fsysid='qy' and fsection='bm'";
// The left join with nvl makes a room that has no batch row read as status 0 and lockflag 0.
constexpr const char* kRoomStatus =
    "select s.isscaned,nvl(b.status,0) as status,nvl(b.lockflag,0) as lockflag "
    "\t\t\t\tfrom tsssm s left join tbatchscanss b on b.testh=s.testh and "
    "b.kmh=s.kmh and b.ssh=s.ssh \t\t\t\twhere s.testh=? and s.kmh=? and s.ssh=?";
// The inner join with KW_CJFC keeps only examinees who have a row there. The where clause is left
// open for the flag condition and the order of GetCheckedExaminees.
constexpr const char* kCheckedExaminees =
    "select s.ssh,s.zwh,nvl(c.zkzh,c.ksh) as "
    "zkzh,s.xm,s.scanflag,s.omrcheckflag,s.qkflag,s.abcard,s.kganswer,"
    "s.omrchecknote,s.ksh \t\t\t\t\tfrom tkssj s, tkscj c, KW_CJFC f  "
    "\t\t\t\t\twhere s.testh=c.testh and s.ksh=c.ksh and s.testh=f.testh and s.kmh=f.kmh and s.ksh=f.ksh "
    "\t\t\t\t\tand s.testh=? and s.kmh=?";
// An examinee without a tomrks row is still listed, with omrflag 0 and qkflag 1 standing in for
// the missing values.
constexpr const char* kSiteExamineeOmr =
    "select nvl(c.zkzh,c.ksh) as zkzh,s.xm,nvl(m.omrflag,0) as omrflag,nvl(m.qkflag,1) as "
    "qkflag,m.abcard,m.da0,"
    "m.da,c.ksh,m.omrstr,m.errmsg \t\t\t\t\tfrom tkscj c, "
    "\t\t\t\t\ttkssj s left join tomrks m on s.testh=m.testh and s.kmh=m.kmh and s.ksh=m.ksh "
    "\t\t\t\t\twhere c.testh=s.testh and c.ksh=s.ksh "
    "\t\t\t\t\tand s.testh=? and s.kmh=? and s.kch=? "
    "\t\t\t\t\torder by nvl(c.zkzh,c.ksh)";
constexpr const char* kExamShortName = "select jc from ttest where testh=?";

// Fits both kRoomOfExaminee and kRoom, whose select lists must stay alike because RoomLookup reads
// either by position.
const Cells kRoomColumns = {"ssh", "isscaned", "sjnum0", "mc"};
const Cells kSiteColumns = {"xxh", "mc", "jc", "sxh"};

Kc SiteFromRow(const std::string* r) {
    Kc k;
    k.xxh = ToInt(r[0]);
    k.mc = r[1];
    k.jc = r[2];
    k.sxh = ToInt(r[3]);
    return k;
}

// The room lookups fill four fields of the caller's record and leave the others as they were.
int RoomLookup(std::string& error, const char* sql, Cells values, SS& room, const std::string& missing) {
    QuerySets sets;
    int rc = RunStatements(error, {QueryParam(sql, std::move(values), kRoomColumns)}, sets);
    if (rc != 1)
        return rc;
    // Exactly one row is wanted. Four cells pass; none, or eight from two rows, return -1 with the
    // caller's text. The record is written only after this check.
    if (sets[0].size() != kRoomColumns.size()) {
        error = missing;
        return -1;
    }
    room.ssh = ToInt(sets[0][0]);
    room.isscaned = ToInt(sets[0][1]);
    room.sjnum0 = ToInt(sets[0][2]);
    room.xxmc = sets[0][3];
    return 1;
}

int SiteLookup(std::string& error, const char* sql, Cells values, Kc& site, const std::string& missing) {
    QuerySets sets;
    int rc = RunStatements(error, {QueryParam(sql, std::move(values), kSiteColumns)}, sets);
    if (rc != 1)
        return rc;
    if (sets[0].size() != kSiteColumns.size()) {
        error = missing;
        return -1;
    }
    // The whole record is replaced, unlike in RoomLookup, so nothing the caller had in site
    // survives a success.
    site = SiteFromRow(sets[0].data());
    return 1;
}

void InsertResults(const std::vector<std::string>& cells, ResultMap& results) {
    // emplace does not overwrite, so a ksh that was in the caller's map before the call keeps its
    // string as well.
    ForEachRow(cells, 2, [&](const std::string* r) { results.emplace(r[0], r[1]); }); // the first row wins
}

// Cuts blanks and line ends from the end only: " ab \r\n" becomes " ab", and a text of blanks
// alone becomes empty.
std::string TrimRight(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n' || text.back() == '\v' || text.back() == '\f'))
        text.pop_back();
    return text;
}

} // namespace

int GetTempScanData(std::string& error, int testh, const std::string& kmh, const std::string& ssh,
                    std::vector<KS>& examinees, std::vector<CScanLog>& logs, ResultMap& results) {
    const Cells examineeColumns = {"zwh",        "ksh",          "xm",        "ab",  "kgstr", "qkflag",
                                   "scanstatus", "scanschedule", "kgstr1248", "msg", "bh",    "ksh2"};
    const Cells logColumns = {"ksh", "pageno", "ty", "note", "fn", "overfn"};
    const Cells values = {Str(testh), kmh, ssh};
    QuerySets sets;
    // Rows, logs and results come from one request, so a failure of any of them leaves the three
    // output lists untouched. The sets are read below in the order given here.
    int rc = RunStatements(error,
                           {QueryParam(kTempScanExaminees, values, examineeColumns),
                            QueryParam(kTempScanLogs, values, logColumns),
                            QueryParam(kTempScanResults, values, {"ksh", "omrstr"})},
                           sets);
    if (rc != 1)
        return rc;
    ForEachRow(sets[0], examineeColumns.size(), [&](const std::string* r) {
        KS k;
        k.zwh = ToInt(r[0]);
        // ksh is the zkzh the room was stashed under and ksh2 the database's number, the same
        // split that ExamineeFromRow makes.
        k.ksh = r[1];
        k.xm = r[2];
        k.ab = r[3];
        k.kgstr = r[4];
        k.qkflag = r[5];
        k.scanstatus = r[6];
        k.scanschedule = r[7];
        k.kgstr1248 = r[8];
        k.msg = r[9];
        k.bh = ToInt(r[10]);
        k.ksh2 = r[11];
        examinees.push_back(std::move(k));
    });
    ForEachRow(sets[1], logColumns.size(), [&](const std::string* r) {
        CScanLog l;
        // The log statement does not select these three, as they are its own conditions; they are
        // filled in from the arguments.
        l.testh = testh;
        l.kmh = kmh;
        l.ssh = ssh;
        l.ksh = r[0];
        l.pageno = r[1];
        l.ty = r[2];
        l.note = r[3];
        l.fn = r[4];
        l.overfn = r[5];
        logs.push_back(std::move(l));
    });
    InsertResults(sets[2], results);
    return 1;
}

int GetScanOmrStrings(std::string& error, int testh, const std::string& kmh, int ssh, ResultMap& results) {
    QuerySets sets;
    int rc = RunStatements(
        error, {QueryParam(kScanOmrStrings, {Str(testh), kmh, Str(ssh)}, {"ksh", "omrstr"})}, sets);
    if (rc != 1)
        return rc;
    InsertResults(sets[0], results);
    return 1;
}

int GetScanOmrString(std::string& error, int testh, const std::string& kmh, const std::string& ksh,
                     std::string& omrstr) {
    QuerySets sets;
    int rc = RunStatements(error, {QueryParam(kScanOmrString, {Str(testh), kmh, ksh}, {"omrstr"})}, sets);
    if (rc != 1)
        return rc;
    if (sets[0].size() == 1)
        omrstr = sets[0][0];
    else
        error =
            "返回结果多于1"; // no single stored row: the caller keeps its text, and the call still succeeds
    return 1;
}

int GetRoomOfExaminee(std::string& error, int testh, const std::string& kmh, const std::string& ksh,
                      SS& room) {
    // The text after room is the error for a look-up without exactly one row; other failures keep
    // the text that RunStatements left.
    return RoomLookup(error, kRoomOfExaminee, {Str(testh), kmh, ksh}, room, "试室不存在，考生号为:" + ksh);
}

int GetRoom(std::string& error, int testh, const std::string& kmh, int ssh, SS& room) {
    return RoomLookup(error, kRoom, {Str(testh), kmh, Str(ssh)}, room,
                      fmt::format("试室不存在，试室为:{}", ssh));
}

int GetSiteOfExaminee(std::string& error, int testh, const std::string& kmh, const std::string& ksh,
                      Kc& site) {
    return SiteLookup(error, kSiteOfExaminee, {Str(testh), kmh, ksh}, site, "考场不存在，考生号为:" + ksh);
}

int GetSiteOfSeat(std::string& error, int testh, const std::string& kmh, int ssh, int zwh, Kc& site) {
    return SiteLookup(error, kSiteOfSeat, {Str(testh), kmh, Str(ssh), Str(zwh)}, site,
                      fmt::format("考场不存在，试室号为:{}, 座位号为:{}", ssh, zwh));
}

// Starts from all sites of the subject and narrows them by sxh and by the comma-separated kchs, if
// given. The values must be pushed in the order of the question marks: testh, kmh, sxh, then the
// list.
int GetSites(std::string& error, int testh, const std::string& kmh, const std::string& sxh,
             const std::string& kchs, std::vector<Kc>& sites) {
    std::string sql = kSites;
    Cells values = {Str(testh), kmh};
    // An sxh that is empty, "0" or not a number sets no condition.
    if (!sxh.empty() && CUtils::ToInt(sxh) > 0) {
        // A code ending in "00" stands for the hundred codes from it up.
        bool hundred = sxh.size() >= 2 && sxh.compare(sxh.size() - 2, 2, "00") == 0;
        // "1200" matches codes 1200 to 1299, since each of them rounds down to 1200; "1205"
        // matches that code alone.
        sql += hundred ? " and floor(x.sxh/100)*100=?" : " and x.sxh=?";
        values.push_back(sxh);
    }
    Cells listed;
    for (const auto& item : CUtils::SplitToList(kchs, ",")) {
        // Blank entries are dropped, so "3, ,7" leaves "3" and "7" and the condition becomes "in
        // (?,?)".
        std::string number = CUtils::TrimBlanks(item);
        if (!number.empty())
            listed.push_back(number);
    }
    if (!listed.empty()) {
        // The first marker is written here and the loop adds one for each further number. An empty
        // list must not get this far, because the marker would have no value.
        sql += " and x.xxh in (?";
        for (std::size_t i = 1; i < listed.size(); ++i)
            sql += ",?";
        sql += ")";
        values.insert(values.end(), listed.begin(), listed.end());
    }
    sql += " order by x.xxh";
    QuerySets sets;
    int rc = RunStatements(error, {QueryParam(sql, values, kSiteColumns)}, sets);
    if (rc != 1)
        return rc;
    ForEachRow(sets[0], kSiteColumns.size(), [&](const std::string* r) { sites.push_back(SiteFromRow(r)); });
    return 1;
}

int GetScanCounts(std::string& error, int testh, const std::string& kmh, int kch, int& examinees,
                  int& scanned, std::vector<RoomCount>& rooms) {
    // Both statements bind the same three values, so the totals and the counts per room speak of
    // the same site.
    const Cells values = {Str(testh), kmh, Str(kch)};
    const Cells roomColumns = {"ssh", "ksnum", "scannum", "qknum"};
    QuerySets sets;
    int rc = RunStatements(
        error,
        {QueryParam(kSiteCount, values, {"ksnum", "scannum"}), QueryParam(kRoomCounts, values, roomColumns)},
        sets);
    if (rc != 1)
        return rc;
    // An empty sum comes back as an empty cell, which counts as 0.
    bool counted = sets[0].size() == 2;
    // The totals are written even when the row is not there, so the caller does not go on with old
    // numbers.
    examinees = counted ? ToInt(sets[0][0]) : 0;
    scanned = counted ? ToInt(sets[0][1]) : 0;
    ForEachRow(sets[1], roomColumns.size(), [&](const std::string* r) {
        // The four cells stay text, in the order ssh, ksnum, scannum, qknum.
        rooms.push_back(RoomCount{r[0], r[1], r[2], r[3]});
    });
    return 1;
}

int GetClassRoster(std::string& error, int xxh, int xdh, int njh, int bjh, std::vector<KS>& students) {
    const Cells columns = {"zwh", "ksh", "xm"};
    QuerySets sets;
    int rc = RunStatements(
        error, {QueryParam(kClassRoster, {Str(xxh), Str(xdh), Str(njh), Str(bjh)}, columns)}, sets);
    if (rc != 1)
        return rc;
    // Students are gathered apart first: a single refused seat rejects the whole roster, and the
    // caller's list must then stay as it was.
    std::vector<KS> got;
    std::string refused;
    ForEachRow(sets[0], columns.size(), [&](const std::string* r) {
        // A seat the seat field cannot hold would be shown and matched as another number.
        if (!NumberFitsInt(r[0])) {
            // The first refused student is the one named in the error. The return below only ends
            // the work on this row; the loop goes on with the next.
            if (refused.empty())
                refused = fmt::format("学生{}的座位号{}超出范围", r[1], r[0]);
            return;
        }
        KS k;
        k.zwh = ToInt(r[0]);
        k.ksh = r[1];
        k.xm = r[2];
        got.push_back(std::move(k));
    });
    if (!refused.empty()) {
        error = refused;
        // The same code that RunStatements gives for data it cannot use, so callers see one kind
        // of failure.
        return -12;
    }
    students.insert(students.end(), std::make_move_iterator(got.begin()), std::make_move_iterator(got.end()));
    return 1;
}

int GetHomeworkSets(std::string& error, int xxh, int xdh, int njh, int bjh, const std::string& kmh,
                    std::vector<TT>& sets) {
    const Cells columns = {"tth", "mc", "sts", "lb", "smzt", "smsj"};
    // The result sets are called got here because sets is the caller's list of homework sets.
    QuerySets got;
    int rc = RunStatements(
        error, {QueryParam(kHomeworkSets, {Str(xxh), Str(xdh), Str(njh), Str(bjh), kmh}, columns)}, got);
    if (rc != 1)
        return rc;
    ForEachRow(got[0], columns.size(), [&](const std::string* r) {
        TT t;
        t.tth = r[0];
        t.mc = r[1];
        t.sts = ToInt(r[2]);
        t.lb = ToInt(r[3]);
        t.smzt = ToInt(r[4]);
        t.smsj = r[5];
        sets.push_back(std::move(t));
    });
    return 1;
}

// Each row sets the output its item stands for. An item that does not appear leaves its argument
// as the caller set it, so defaults belong there before the call.
int GetSystemParams(std::string& error, int& useBmDb, std::string& bmHost, std::string& bmPath, int& bmPort,
                    std::string& bmUser, int& securityImage, std::string& securityKey) {
    QuerySets sets;
    int rc = RunStatements(error, {QueryParam(kSystemParams, {}, {"fitem", "fvalue"})}, sets);
    if (rc != 1)
        return rc;
    ForEachRow(sets[0], 2, [&](const std::string* r) {
        const std::string& item = r[0];
        const std::string& value = r[1];
        if (item == "bmURL") {
            // Searching backwards from position 0 tests the beginning only, so the prefix further
            // inside the value does not count.
            if (value.rfind("http://", 0) != 0) {
                bmPath = value; // an application name alone, or another kind of address
                return;
            }
            std::string rest = value.substr(7);
            std::size_t slash = rest.find('/');
            // Without a slash, or with nothing before it, the value is ignored and host, port and
            // path keep what they had.
            if (slash == std::string::npos || slash == 0)
                return;
            std::string path = rest.substr(slash + 1);
            if (std::size_t next = path.find('/'); next != std::string::npos && next != 0)
                path.resize(next); // the first path segment alone
            std::string hostPort = rest.substr(0, slash);
            std::size_t colon = hostPort.find(':');
            // A colon needs a host in front of it. Otherwise the whole piece becomes the host,
            // with the usual HTTP port 80.
            if (colon != std::string::npos && colon != 0) {
                bmPort = CUtils::ToInt(hostPort.substr(colon + 1));
                bmHost = hostPort.substr(0, colon);
            } else {
                bmPort = 80;
                bmHost = hostPort;
            }
            bmPath = path;
        } else if (item == "bmUser") {
            bmUser = value;
        } else if (item == "useBmDb") {
            // Only the exact text "1" switches this on; "true" or "1 " gives 0.
            useBmDb = value == "1" ? 1 : 0;
        } else if (item == "securityImage") {
            securityImage = value == "1" ? 1 : 0;
        } else if (item == "securityKey") {
            // Only the end is trimmed, so blanks at the front remain part of the key.
            securityKey = TrimRight(value);
        }
        // "bmPwd" belongs to a service this program never calls: it is not kept anywhere.
    });
    return 1;
}

int GetRoomStatus(std::string& error, int testh, const std::string& kmh, int ssh, int& scanned, int& status,
                  int& lockflag) {
    QuerySets sets;
    int rc = RunStatements(
        error, {QueryParam(kRoomStatus, {Str(testh), kmh, Str(ssh)}, {"isscaned", "status", "lockflag"})},
        sets);
    if (rc != 1)
        return rc;
    // One row of three cells is required. Otherwise the three outputs keep their values and the
    // call returns -1.
    if (sets[0].size() != 3) {
        error = "试室不存在";
        return -1;
    }
    scanned = ToInt(sets[0][0]);
    status = ToInt(sets[0][1]);
    lockflag = ToInt(sets[0][2]);
    return 1;
}

int GetCheckedExaminees(std::string& error, int testh, const std::string& kmh, int checkFlag,
                        std::vector<COmrCheckEntity>& examinees) {
    const Cells columns = {"ssh",    "zwh",    "zkzh",     "xm",           "scanflag", "omrcheckflag",
                           "qkflag", "abcard", "kganswer", "omrchecknote", "ksh"};
    std::string sql = kCheckedExaminees;
    Cells values = {Str(testh), kmh};
    // A negative checkFlag lists every check state, while 0 is a real condition and returns the
    // rows whose flag is 0.
    if (checkFlag >= 0) {
        sql += " and s.omrcheckflag=?";
        values.push_back(Str(checkFlag));
    }
    sql += " order by s.ssh,s.zwh";
    QuerySets sets;
    int rc = RunStatements(error, {QueryParam(sql, values, columns)}, sets);
    if (rc != 1)
        return rc;
    ForEachRow(sets[0], columns.size(), [&](const std::string* r) {
        COmrCheckEntity e;
        // Nothing is converted here: seat, room and flags keep the text the server sent, so an
        // empty cell remains different from "0".
        e.ssh = r[0];
        e.zwh = r[1];
        e.zkzh = r[2];
        e.xm = r[3];
        e.scanflag = r[4];
        e.omrcheckflag = r[5];
        e.qkflag = r[6];
        e.abcard = r[7];
        e.kganswer = r[8];
        e.omrchecknote = r[9];
        e.ksh = r[10];
        examinees.push_back(std::move(e));
    });
    return 1;
}

int GetSiteExamineeOmr(std::string& error, int testh, const std::string& kmh, int kch,
                       std::vector<KS>& examinees) {
    const Cells columns = {"zkzh", "xm", "omrflag", "qkflag", "abcard",
                           "da0",  "da", "ksh",     "omrstr", "errmsg"};
    QuerySets sets;
    int rc = RunStatements(error, {QueryParam(kSiteExamineeOmr, {Str(testh), kmh, Str(kch)}, columns)}, sets);
    if (rc != 1)
        return rc;
    ForEachRow(sets[0], columns.size(), [&](const std::string* r) {
        KS k;
        // Again ksh takes the zkzh, or the database's number if there is none, and ksh2 takes the
        // database's number from the eighth cell.
        k.ksh = r[0];
        k.xm = r[1];
        // scanstatus carries omrflag in this list, where ExamineeFromRow fills it from scanflag.
        k.scanstatus = r[2];
        k.qkflag = r[3];
        k.ab = r[4];
        // The two answer texts come from da0 and da, in that order; swapping the columns would
        // swap them without an error.
        k.kgstr = r[5];
        k.kgstr1248 = r[6];
        k.ksh2 = r[7];
        k.omrstr = r[8];
        k.msg = r[9];
        examinees.push_back(std::move(k));
    });
    return 1;
}

int GetExamShortName(std::string& error, int testh, std::string& jc) {
    QuerySets sets;
    int rc = RunStatements(error, {QueryParam(kExamShortName, {Str(testh)}, {"jc"})}, sets);
    if (rc != 1)
        return rc;
    // One column means that one cell is one row. Without a row for testh the call returns -1 and
    // jc keeps its old text.
    if (sets[0].size() != 1) {
        error = "没有相应的考试数据";
        return -1;
    }
    jc = sets[0][0];
    return 1;
}

} // namespace WSClient
