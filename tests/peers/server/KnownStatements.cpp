/*
 * Holds the statement texts the double accepts and decides whether a given text is one of them.
 * The comparison is exact, so letter case, spaces and tabs count. Texts without variable parts
 * stand in one list, and the others are put together from optional clauses by the builders in
 * known. IsKnownStatement searches the fixed list, then the builder results made once, and last
 * tries the site statement, whose length varies. No SQL is executed here.
 */
#include "tests/peers/server/KnownStatements.h"

#include <algorithm>

namespace peers {

namespace known {

// Values follow the order of the clauses: testh, kmh, kch when withSite, ssh when withRoom, and
// last the name pattern for NameLike, the one filter with a placeholder. That makes two values at
// least and five at most.
std::string ExamineeList(bool withSite, bool withRoom, ExamineeFilter filter) {
    std::string s =
        "select k.zwh, k.ksh, k.xm, k.abcard,nvl(j.zkzh,j.ksh), k.scanflag,k.qkflag,k.kganswer,k.ssh "
        "from TKssj k,tkscj j "
        "where k.testh=j.testh and k.ksh=j.ksh and k.testh=? and k.kmh=? ";
    if (withSite)
        s += "and k.kch=? ";
    if (withRoom)
        s += "and k.ssh=? ";
    // The filter clauses start with a space although the text before them already ends in one. The
    // double space is part of the text, and dropping it would make the statement unknown.
    switch (filter) {
    case ExamineeFilter::None:
        break;
    case ExamineeFilter::Scanned:
        s += " and k.scanflag=1";
        break;
    case ExamineeFilter::Unscanned:
        s += " and k.scanflag=0";
        break;
    case ExamineeFilter::AbsentScanned:
        s += " and k.scanflag=1 and k.qkflag=1";
        break;
    case ExamineeFilter::NameLike:
        s += " and k.xm like ?";
        break;
    case ExamineeFilter::Absent:
        s += " and k.qkflag=1";
        break;
    }
    // Without a filter this also leaves two spaces before "order by".
    return s + " order by k.zwh";
}

// The base ends without a space, so each clause brings its own. The site comes last here, unlike
// in ExamineeList: with all three flags set the values are testh, kmh, ssh, zwh, kch.
std::string FindExaminee(bool withRoom, bool bySeat, bool withSite) {
    std::string s =
        "select k.zwh, k.ksh, k.xm, k.abcard, nvl(j.zkzh,j.ksh), "
        "k.scanflag,k.qkflag,k.kganswer,k.ssh,m.omrstr "
        "from TKssj k left join tscanomrdata m on k.testh=m.testh and k.kmh=m.kmh and k.ksh=m.ksh,tkscj j "
        "where k.testh=j.testh and k.ksh=j.ksh and k.testh=? and k.kmh=?";
    if (withRoom)
        s += " and k.ssh=?";
    // One of the two keys is always present, so the statement takes at least three values.
    s += bySeat ? " and k.zwh=?" : " and j.zkzh=?";
    if (withSite)
        s += " and k.kch=?";
    return s;
}

// The runs of tabs inside the literal belong to the text and must stay for the comparison to
// succeed.
std::string CheckedExaminees(bool withFlag) {
    std::string s =
        "select s.ssh,s.zwh,nvl(c.zkzh,c.ksh) as zkzh,s.xm,s.scanflag,s.omrcheckflag,s.qkflag,s.abcard,"
        "s.kganswer,s.omrchecknote,s.ksh \t\t\t\t\tfrom tkssj s, tkscj c, KW_CJFC f  \t\t\t\t\twhere "
        "s.testh=c.testh and s.ksh=c.ksh and s.testh=f.testh and s.kmh=f.kmh and s.ksh=f.ksh "
        "\t\t\t\t\tand s.testh=? and s.kmh=?";
    if (withFlag)
        s += " and s.omrcheckflag=?";
    return s + " order by s.ssh,s.zwh";
}

// Both forms take userid, testh and kmh in that order, because the scanned form writes isscaned=1
// into the text instead of adding a placeholder.
std::string UserRooms(bool scannedOnly) {
    std::string s =
        "select s.kch,s.ssh,s.xxh,x.mc as xxmc,s.sjnum0,s.isscaned,"
        "s.ssmc,s.sswz,s.scantime,b.status,b.lockflag from vscanrange s left join tbatchscanss b on "
        "b.testh=s.testh and b.kmh=s.kmh and b.ssh=s.ssh, txx x where s.XXH=x.xxh ";
    if (scannedOnly)
        return s + "and s.userid=? and s.testh=? and s.kmh=? and s.isscaned=1 "
                   "order by s.isscaned,s.ssh,b.status,b.lockflag,s.kch,s.xxh";
    return s + "and s.userid=? and s.testh=? and s.kmh=? order by "
               "s.isscaned,s.ssh,b.status,b.lockflag,s.kch,s.xxh";
}

// Values are testh, kmh, the code if one is used, then the listed sites: Sites(SiteCode::Hundred,
// 3) takes 2 + 1 + 3 = 6.
std::string Sites(SiteCode code, int listCount) {
    std::string s =
        "select x.xxh,x.mc,x.jc,x.sxh from txx x \t\t\t\t  where exists (select s.xxh from tkssj s where "
        "s.testh=? and s.kmh=? and s.xxh=x.xxh)";
    // Exact compares sxh itself, while Hundred rounds it down to a full hundred first: the value
    // 1200 finds 1200 to 1299.
    if (code == SiteCode::Exact)
        s += " and x.sxh=?";
    else if (code == SiteCode::Hundred)
        s += " and floor(x.sxh/100)*100=?";
    // The first placeholder comes with the bracket and the loop adds the rest, so 3 gives "in
    // (?,?,?)". A count of zero drops the clause, since an empty "in ()" is not valid SQL.
    if (listCount > 0) {
        s += " and x.xxh in (?";
        for (int i = 1; i < listCount; ++i)
            s += ",?";
        s += ")";
    }
    return s + " order by x.xxh";
}

} // namespace known

// The list is built at the first call and lives until the program ends, so the reference stays
// valid. Near-twins such as the two tkmzgcqk statements are separate entries because they differ
// in a space and a sort key.
const std::vector<std::string>& FixedStatements() {
    // Neighbouring literals join with nothing between them, so each piece carries its own spaces
    // and a comma ends a statement. Losing a comma would merge two statements into one text that
    // matches neither.
    static const std::vector<std::string> list = {
        // cut blocks, scanners, subjects, error types
        "select k.dth, k.kno, k.pageno, k.x1, k.y1, k.x2, k.y2, k.xlen, k.fntype from tkmzgcqk k, tkmzgcq d "
        "where k.testh=d.testh and k.kmh=d.kmh and k.dth=d.dth "
        "and d.cqtype in (0,4) "
        "and k.testh=? and k.kmh=? order by to_number(k.dth), k.pageno, k.kno",
        "select scanerid, xh, mc, cj from TScaner order by scanerid",
        "select kmh, mc, dtkface from tkm where testh=?",
        "select tyname from tsmsbcwty",
        "select kmh, mc, dtkface from tkm where testh=? order by kmh",
        "select k.dth, k.kno, k.pageno, k.x1, k.y1, k.x2, k.y2, k.xlen,k.fntype from tkmzgcqk k, tkmzgcq d "
        "where k.testh=d.testh and k.kmh=d.kmh and k.dth=d.dth "
        "and d.cqtype in (0,4) "
        "and k.testh=? and k.kmh=? order by to_number(k.dth), to_number(k.pageno), k.kno",
        // rooms
        "select isscaned,sjnum0 from VScanRange where userid=? and testh=? and kmh=? and ssh=?",
        "select t.kch,t.ssh,t.xxh,t.xxmc,t.sjnum0,t.isscaned,t.savetime,t.ssmc,t.sswz,t.status from "
        "(select s.testh,s.kmh,s.kch,t.ssh,s.xxh,x.mc as "
        "xxmc,s.sjnum0,s.isscaned,t.savetime,s.ssmc,s.sswz,t.status "
        "from ttmpscanss t,tsssm s,txx x "
        "where t.testh=s.testh and t.kmh=s.kmh and t.ssh=s.ssh and s.xxh=x.xxh "
        ") t, vscanrange r "
        "where t.testh=r.testh and t.kmh=r.kmh and t.ssh=r.ssh "
        "and r.userid=? and t.testh=? and t.kmh=? "
        "order by t.isscaned,t.xxh,t.ssh",
        // stashed scan data
        "select "
        "t.zwh,t.ksh,t.xm,t.ab,t.kgstr,t.qkflag,t.scanstatus,t.scanschedule,t.kgstr1248,t.msg,t.bh,j.ksh "
        "from TTmpScanData t, tkscj j, tkssj s "
        "where t.testh=to_char(s.testh) and t.kmh=s.kmh and t.ssh=to_char(s.ssh) and s.testh=j.testh and "
        "s.ksh=j.ksh and t.ksh=j.zkzh "
        "and t.testh=? and t.kmh=? and t.ssh=? order by to_number(t.zwh)",
        "select ksh,pageno,ty,note,fn,overfn from TTMPSCANABNORMITYLOG \t\twhere testh=? and kmh=? and ssh=?",
        "select ksh,omrstr from TTmpScanOmrData \t\twhere testh=? and kmh=? and ssh=?",
        // stored result strings
        "select s.ksh,s.omrstr from TScanOmrData s, tkssj k \t\twhere s.testh=k.testh and s.kmh=k.kmh and "
        "s.ksh=k.ksh and \t\tk.testh=? and k.kmh=? and k.ssh=?",
        "select s.omrstr from TScanOmrData s \t\twhere s.testh=? and s.kmh=? and s.ksh=?",
        // room and site of an examinee or seat
        "select m.ssh,m.isscaned,m.sjnum0,x.mc from tsssm m, tkssj k, tkscj c, txx x \t\twhere "
        "m.testh=k.testh and "
        "m.kmh=k.kmh and m.ssh=k.ssh and k.xxh=x.xxh \t\tand k.testh=c.testh and k.ksh=c.ksh \t\tand "
        "m.testh=? and "
        "m.kmh=? and c.zkzh=?",
        "select m.ssh,m.isscaned,m.sjnum0,x.mc from tsssm m, txx x \t\twhere m.xxh=x.xxh and m.testh=? and "
        "m.kmh=? "
        "and m.ssh=?",
        "select x.xxh,x.mc,x.jc,x.sxh from txx x,tkssj s, tkscj c \t\twhere s.testh=c.testh and s.ksh=c.ksh "
        "and "
        "s.kch=x.xxh \t\tand s.testh=? and s.kmh=? and c.zkzh=?",
        "select x.xxh,x.mc,x.jc,x.sxh from txx x,tkssj s \t\twhere s.kch=x.xxh and s.testh=? and s.kmh=? and "
        "s.ssh=? "
        "and s.zwh=?",
        // scan counts of a site
        "select count(1) as ksnum, sum(case when s.scanflag=1 then 1 else 0 end) as scannum from tkssj s "
        "\t\t\t\t\twhere s.testh=? and s.kmh=? and s.kch=?",
        "select s.ssh,count(1) as ksnum, \t\t\tsum(case when s.scanflag=1 then 1 else 0 end) as scannum, "
        "\t\t\tsum(case when s.scanflag=1 and s.qkflag=1 then 1 else 0 end) as qknum \t\t\tfrom tkssj s "
        "where "
        "s.testh=? and s.kmh=? and s.kch=? \t\t\tgroup by s.ssh \t\t\torder by s.ssh",
        // homework
        "select b.zwh,k.ksh,k.xm from tks k,tksbj b \t\twhere k.ksh=b.ksh and k.xxh=? and b.xdh=? and "
        "b.njh=? and "
        "b.bjh=? \t\torder by b.zwh,k.ksh",
        "select tth,mc,sts,lb,smzt,smsj from zy_zytt where xxh=? and xdh=? and njh=? and bjh=? and kmh=? "
        "order by "
        "tth desc",
        // start-up, room state, re-check, site results
        "select fitem,fvalue from tsysparam where fsysid='qy' and fsection='bm'",
        "select s.isscaned,nvl(b.status,0) as status,nvl(b.lockflag,0) as lockflag \t\t\t\tfrom tsssm s left "
        "join "
        "tbatchscanss b on b.testh=s.testh and b.kmh=s.kmh and b.ssh=s.ssh \t\t\t\twhere s.testh=? and "
        "s.kmh=? and "
        "s.ssh=?",
        "select nvl(c.zkzh,c.ksh) as zkzh,s.xm,nvl(m.omrflag,0) as omrflag,nvl(m.qkflag,1) as "
        "qkflag,m.abcard,m.da0,m.da,c.ksh,m.omrstr,m.errmsg \t\t\t\t\tfrom tkscj c, \t\t\t\t\ttkssj s left "
        "join "
        "tomrks m on s.testh=m.testh and s.kmh=m.kmh and s.ksh=m.ksh \t\t\t\t\twhere c.testh=s.testh and "
        "c.ksh=s.ksh \t\t\t\t\tand s.testh=? and s.kmh=? and s.kch=? \t\t\t\t\torder by nvl(c.zkzh,c.ksh)",
        "select jc from ttest where testh=?",
    };
    return list;
}

namespace {

// Builds 2 x 2 x 6 = 24 examinee lists, 8 searches and 2 each of the checked and room statements,
// 36 in all. A new ExamineeFilter value must be added to the loop by hand, or its texts stay
// unknown.
std::vector<std::string> ComposedStatements() {
    using known::ExamineeFilter;
    std::vector<std::string> out;
    for (bool site : {false, true})
        for (bool room : {false, true})
            for (auto f : {ExamineeFilter::None, ExamineeFilter::Scanned, ExamineeFilter::Unscanned,
                           ExamineeFilter::AbsentScanned, ExamineeFilter::NameLike, ExamineeFilter::Absent})
                out.push_back(known::ExamineeList(site, room, f));
    for (bool room : {false, true})
        for (bool seat : {false, true})
            for (bool site : {false, true})
                out.push_back(known::FindExaminee(room, seat, site));
    for (bool b : {false, true}) {
        out.push_back(known::CheckedExaminees(b));
        out.push_back(known::UserRooms(b));
    }
    return out;
}

bool IsSitesStatement(const std::string& sql) {
    using known::SiteCode;
    // The site list holds one placeholder per listed site, so its length varies.
    const auto placeholders = std::count(sql.begin(), sql.end(), '?');
    // A site text with n listed sites has at least n + 2 placeholders, so lengths up to the
    // placeholder count are enough. Exact with three sites has 6 and matches at n = 3.
    for (auto code : {SiteCode::None, SiteCode::Exact, SiteCode::Hundred})
        for (int n = 0; n <= placeholders; ++n)
            if (sql == known::Sites(code, n))
                return true;
    return false;
}

} // namespace

bool IsKnownStatement(const std::string& sql) {
    // Built once even if several request threads arrive together, since C++ guards the
    // initialisation of local statics.
    static const std::vector<std::string> composed = ComposedStatements();
    const auto& fixed = FixedStatements();
    // The site check comes last because it builds new strings on each call, which a match in
    // either list avoids.
    return std::find(fixed.begin(), fixed.end(), sql) != fixed.end() ||
           std::find(composed.begin(), composed.end(), sql) != composed.end() || IsSitesStatement(sql);
}

} // namespace peers
